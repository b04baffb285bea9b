// The two checks of imports and module directives that run among the compilation transformations
// of the canonical chains (not among the parsing validations, since they need the module manager).
#pragma once

#include "parser/phase/AstNodeTransformer.h"

namespace korvane::parser::phase {

// Every module that a script, module or do block imports exists and loads: each module name of the
// node's import directives, once per name in source order, is asked of the module manager. A name
// equal to the compilation's own records SelfImportingModule; a module that cannot be found records
// UnableToResolveModule (both at the module name); a found module's messages, errors and warnings,
// are merged into this compilation's collector, so a failing module fails its importers.
class ImportsValidation final : public AstNodeTransformer {
 public:
  ImportsValidation();
  static const ImportsValidation& instance();
  void transform(ast::AstNode* node, ParsingContext& ctx) const override;
};

// No input or output directive among a module's elements.
class ValidModuleDirectivesValidator final : public AstNodeTransformer {
 public:
  ValidModuleDirectivesValidator();
  static const ValidModuleDirectivesValidator& instance();
  void transform(ast::AstNode* node, ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase

// Enforces the access annotations of declarations that a compilation uses from other modules. Every
// variable reference, type reference, annotation and namespace prefix of the tree is resolved; when
// it names a declaration of another module, the annotations written in front of the declaring
// directive are read where that directive stands (so that `@Internal` means zr::Core::Internal only
// when the declaring module resolves it so):
//  - `@Internal(permits = ["zr::", ...])`: a unit whose name starts with none of the patterns may not
//    use the declaration (an error, `AccessViolation`); an empty list admits the declaring module
//    only, an empty pattern admits everyone, and without a list the declaration is not restricted;
//  - `@Experimental()` and `@Deprecated(since, replacement)`: warnings, in annotation order.
// Declarations of the unit itself are never examined. The phase reads the declaring trees of cached
// modules through their prepared navigators and never writes into them.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::ast {
class AnnotationNode;
class AstNode;
class NameIdentifier;
} // namespace korvane::parser::ast

namespace korvane::visibility {

class AccessCheckPhase final : public parser::phase::CompilationPhase<parser::phase::ScopeGraphResult,
                                                                      parser::phase::ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "AccessCheckPhase"; }

  // The visit of one node: checks the name of a reference node; true for every node, so that the
  // walk goes on below it.
  static bool checkNode(const parser::phase::ScopeGraphResult& input, parser::phase::ParsingContext& ctx,
                        const parser::ast::AstNode& node);
  // Resolves `name` and applies the annotations of the declaration it names, reporting at `node`.
  static void checkAccess(const parser::phase::ScopeGraphResult& input,
                          const parser::ast::NameIdentifier& name, parser::phase::ParsingContext& ctx,
                          const parser::ast::AstNode& node);
  // The permits rule of one `@Internal` annotation of a declaration of `moduleName`, for the unit
  // of `ctx`.
  static void validateInternalFunctionCall(const parser::ast::NameIdentifier& name,
                                           const parser::ast::AnnotationNode& annotation,
                                           parser::phase::ParsingContext& ctx,
                                           const parser::ast::AstNode& node,
                                           const parser::ast::NameIdentifier& moduleName);

 protected:
  parser::phase::PhaseResult<parser::phase::ScopeGraphResult>
  doCall(parser::phase::ScopeGraphResult& input, parser::phase::ParsingContext& ctx) const override;
};

} // namespace korvane::visibility

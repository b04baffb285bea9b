// What a compilation knows without the source saying it, turned into ordinary directives before any
// scope is built: the inputs the host provides (an `input` directive for each one the script does
// not declare), the modules every script and module sees (`import * from zr::Core`), and an output
// format the context may prescribe. The scope graph, the later phases and the translator then meet
// them exactly like written directives.
//
// The three are compilation transformations of the canonical chains. Each acts on the root alone (a
// script's DocumentNode, for imports also a ModuleNode) and leaves every other node, do blocks
// included, as it is. Nodes they add carry no location; the added directives (and the name of an
// added input) are marked injected. A frozen root (a published module's tree, which already went
// through these steps) is left as it is.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "parser/phase/AstNodeTransformer.h"
#include "utils/Text.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser::ast {
class DirectiveNode;
class ImportDirective;
} // namespace korvane::parser::ast

namespace korvane::parser::phase {

// The content type of an injected input directive: the input's format is not known.
inline constexpr char16_t INTERNAL_MIME_TYPE[] = u"internal/internal";

// Puts `output <mime>` first in a script's header when the context prescribes an output format
// and the script has no output directive.
class ImplicitOutputTransformer final : public AstNodeTransformer {
 public:
  ImplicitOutputTransformer();
  static const ImplicitOutputTransformer& instance();
  void transform(ast::AstNode* node, ParsingContext& ctx) const override;
  // The rewrite with the format given directly (`transform` passes the context's).
  static void addOutput(ast::AstNode* node, const std::optional<utils::Text>& mimeType, utils::Arena& arena);
};

// Puts `input <name> internal/internal` first in a script's header for every implicit input the
// script does not declare. An implicit input named like a var, ns or type directive is not added:
// each such directive gets the warning VariableNameClashedWithImplicitInputMessage instead.
class ImplicitInputsTransformer final : public AstNodeTransformer {
 public:
  using DirectivesByName = std::unordered_map<utils::Text, std::vector<ast::DirectiveNode*>>;

  ImplicitInputsTransformer();
  static const ImplicitInputsTransformer& instance();
  void transform(ast::AstNode* node, ParsingContext& ctx) const override;
  // The var, ns, type and input directives of the list, grouped by the name they declare, each
  // group in list order.
  static DirectivesByName groupVariablesByNames(ast::NodeSpan<ast::DirectiveNode> directives);
};

// Appends `import * from <module>` for every implicit import: to a script's header, and to a
// module's elements unless it names the module itself. A script that imports the module already
// still gets the injected import.
class ImplicitImportsTransformer final : public AstNodeTransformer {
 public:
  ImplicitImportsTransformer();
  static const ImplicitImportsTransformer& instance();
  void transform(ast::AstNode* node, ParsingContext& ctx) const override;
  // `import * from <moduleName>`: only the directive is marked injected, not its names.
  static ast::ImportDirective* createImportDirective(utils::Arena& arena, const utils::Text& moduleName);
};

} // namespace korvane::parser::phase

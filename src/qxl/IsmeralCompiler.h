// The QXL translator: the last step of a request. It walks the syntax tree of a script that the
// pipeline accepted and writes the equivalent QXL text, or fails with the message of the first
// construct QXL cannot express.
//
// QXL accepts only references to variables and inputs, calls of functions named in the mapping
// list, the comparison operators, `and`, `or`, `not`/`!`, `if`/`else`, `default`, field and index
// selection, arrays, and string, number, boolean, date, time and date-time literals. A header may
// hold only the version directive, imports, and input directives for the inputs the host provides.
//
// QXL text is a JSON array: "[" items separated by ", " "]", each array a quoted tag, the quoted
// location text of its node ("start-end" offsets in UTF-16 code units; "0-0" for a node without
// location), then its quoted literal or nested operand arrays. Only string literals are escaped
// (QxlEscaping.h); mapped QXL names are stored already escaped; everything else is inserted as the
// tree holds it.
//
// The walk keeps its own stack of pending nodes, so a tree of any depth translates without growing
// the machine stack. The text is written once, as UTF-8, into the block the host receives.
#pragma once

#include <vector>

#include "qxl/IsmeralCompilationResult.h"
#include "qxl/RequestParser.h"
#include "utils/Text.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser::ast {
class AstNode;
class DocumentNode;
} // namespace korvane::parser::ast
namespace korvane::scope {
class ScopeContext;
class ScopesNavigator;
} // namespace korvane::scope

namespace korvane::qxl {

// Stateless: the operator tables and the escape table are constants of the library. One compiler
// may serve any number of translations, on any thread.
class IsmeralCompiler {
 public:
  // The QXL text of `node` (as a rule the script's DocumentNode). A failure of the node itself, or
  // of a node reached from it through the rows that hand their child's result on unchanged (the
  // document, the selector wrappers, name nodes), is returned as a failure with one error whose
  // location is unknown. A failure anywhere below an operand, argument, element or branch is
  // thrown as CompilationException carrying that one message: the first failure of a depth-first
  // walk in translation order ends the whole translation, and no partial text is returned.
  //
  // `navigator` must cover the tree of `node`: calls are resolved through it, and the mapping list
  // is looked up by the fully qualified name it gives.
  IsmeralCompilationResult compile(const parser::ast::AstNode& node, const FunctionMappings& mappings,
                                   const std::vector<utils::Text>& inputs,
                                   const scope::ScopesNavigator& navigator) const;

  // The QXL text of a success; a failure is thrown as CompilationException with its message.
  utils::Text compileUnsafe(const parser::ast::AstNode& node, const FunctionMappings& mappings,
                            const std::vector<utils::Text>& inputs,
                            const scope::ScopesNavigator& navigator) const;

  // The location text of a node or directive: start index "-" end index, decimal.
  static utils::Text location(const parser::ast::AstNode& node);
  // The QXL operator of an allowed operator's display name ("Value Selector" and "Dynamic
  // Selector" give ".", "not" gives "!"); any other name is its own QXL operator.
  static utils::TextView qxlOperationId(utils::TextView name);
  // Whether QXL has the operator of this display name (exact, case-sensitive).
  static bool isAllowedOperation(utils::TextView name);
};

// The translation of an accepted script, as the compile driver runs it: a fresh scope tree is
// built over the document with the compilation's scope context (its module name and the module
// manager), allocated in the request arena, and the document is translated with a navigator over
// it. A CompilationException of the translation becomes a failure with its one message and the
// unknown location.
IsmeralCompilationResult translateScript(parser::ast::DocumentNode& document,
                                         const FunctionMappings& mappings,
                                         const std::vector<utils::Text>& inputs,
                                         const scope::ScopeContext& scopeContext, utils::Arena& requestArena);
// The same over the scope graph the pipeline already built for this document (the request's
// own graph): the phases after it add marks and messages but keep the tree's scopes, and the
// node-to-scope map is built on first use, over the tree as the translator sees it.
IsmeralCompilationResult translateScript(parser::ast::DocumentNode& document,
                                         const FunctionMappings& mappings,
                                         const std::vector<utils::Text>& inputs,
                                         const scope::ScopesNavigator& navigator);

} // namespace korvane::qxl

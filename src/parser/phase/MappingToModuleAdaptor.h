// A script read as a module: when a module source fails the module grammar but reads as a script,
// the script is rebuilt into a module. The module keeps the script's imports, namespace and type
// declarations, and gains two functions:
//   fun main(context) = using (input = context.input, ...) using (x = <value of x>, ...) <body>
//   fun bind(context) = using (...) using (...) { x: x, ..., main: () -> main(context) }
// The script's own nodes are reused, not copied, so several parents share them; the whole module
// is then given synthetic locations (numbered positions).
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser::ast {
class DocumentNode;
class FunctionDirectiveNode;
} // namespace korvane::parser::ast

namespace korvane::parser::phase {

namespace MappingToModuleAdaptor {

// Runs `scriptChain` (the script chain through its canonical phases) on the source under `ctx`;
// when it yields a tree, the module built from it (named `name`), with the same collector, even
// when that collector holds errors (the loader decides). Without a tree, no value.
PhaseResult<ParsingResult> mappingAsModuleNode(
    const ast::NameIdentifier& name, const TarnelResource& resource, ParsingContext& ctx,
    const CompilationPhase<ParsingContentInput, ParsingResultWithDummyScopeNavigator>& scriptChain);

ast::FunctionDirectiveNode* buildMainFunction(utils::Arena& arena, const ast::DocumentNode& doc);
ast::FunctionDirectiveNode* buildBindFunction(utils::Arena& arena, const ast::DocumentNode& doc);

} // namespace MappingToModuleAdaptor

} // namespace korvane::parser::phase

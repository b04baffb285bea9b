// Builds the scope tree of a script or module in one depth-first walk over its syntax tree: opens a
// child scope wherever the language starts a lexical scope, declares and records names in the
// scope current at that point, and attaches the scope graphs of imported modules. It makes no
// lookups and reports nothing; unresolved references are found later by the ScopesNavigator.
//
// The walk keeps its own stack of pending steps instead of recursing, so a tree of any depth is
// scoped without growing the machine stack. (Asking for an imported module's graph may build that
// module's scopes with another factory on the same thread; that nests once per import level.)
#pragma once

#include <utility>
#include <vector>

#include "utils/ArenaList.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
} // namespace korvane::parser::ast

namespace korvane::scope {

class ScopeContext;
class ScopesNavigator;
class VariableScope;

// The modules a build asked its context for, in asking order, each with the graph it got (null
// when the module could not be had); kept in the build's arena.
struct AskedModule {
  const parser::ast::NameIdentifier* first;
  const ScopesNavigator* second;
};
using AskedModules = utils::ArenaList<AskedModule>;

class ScopeFactory {
 public:
  // Scopes carry `context`; they are allocated in `arena`, which must live as long as they are used.
  ScopeFactory(const ScopeContext& context, utils::Arena& arena) : context_(context), arena_(arena) {}

  // The root scope of the tree. For a module node the root is named after the module and the
  // module's elements are visited in it; any other node (as a rule a document) is visited in an
  // unnamed root.
  VariableScope* create(parser::ast::AstNode* node) const;
  // The same, listing in `asked` every module the build asked for.
  VariableScope* create(parser::ast::AstNode* node, AskedModules* asked) const;

 private:
  const ScopeContext& context_;
  utils::Arena& arena_;
};

} // namespace korvane::scope

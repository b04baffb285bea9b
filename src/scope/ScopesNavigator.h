// The query side of one scope tree: the scope every syntax-tree node belongs to, name resolution
// from that scope, and the references of the whole tree that do not resolve.
//
// The node-to-scope map and the list of unresolved references are built once under std::call_once
// and read without a lock afterwards. A module's navigator is shared by every thread; the module
// manager calls prepare() before publishing it, so that nothing is built on a shared graph.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "parser/ast/ReferenceResolver.h"
#include "scope/Reference.h"
#include "utils/IdentityHashMap.h"

namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
class VariableReferenceNode;
}  // namespace korvane::parser::ast

namespace korvane::scope {

class VariableScope;

class ScopesNavigator {
 public:
  using NodeScopeMap = utils::IdentityHashMap<const parser::ast::AstNode*, const VariableScope*>;

  explicit ScopesNavigator(const VariableScope& rootScope);
  ~ScopesNavigator();
  ScopesNavigator(const ScopesNavigator&) = delete;
  ScopesNavigator& operator=(const ScopesNavigator&) = delete;

  const VariableScope& rootScope() const { return *rootScope_; }

  // The innermost scope opened by the node itself or by its nearest ancestor that opened one; null
  // for a node outside the tree.
  const VariableScope* scopeOf(const parser::ast::AstNode* node) const;
  // The name resolved from the scope it belongs to; none for a name outside the tree.
  std::optional<Reference> resolveVariable(const parser::ast::NameIdentifier& name) const;
  // The declaring name node of the reference's variable, or null.
  const parser::ast::NameIdentifier* resolveReference(const parser::ast::VariableReferenceNode& reference) const;
  // The unresolved references of the tree, computed once (the same list object on every call).
  const std::vector<parser::ast::NameIdentifier*>& invalidRefs() const;

  // The tree queries' view of this navigator (whether a call is native or recursive).
  const parser::ast::ReferenceResolver& asReferenceResolver() const { return resolver_; }

  // Builds everything computed on first use: the node-to-scope map, the unresolved references, and
  // the root scope's tree navigator and reverse index. Called before a module's graph is shared.
  void prepare() const;

  // The node-to-scope map of a scope tree (see the .cpp for the two walks).
  static NodeScopeMap resolveAstNodeToScope(const VariableScope& root);
  // The unresolved references of a scope and its descendants.
  static std::vector<parser::ast::NameIdentifier*> resolveInvalidReference(const VariableScope& scope);

 private:
  class Resolver final : public parser::ast::ReferenceResolver {
   public:
    explicit Resolver(const ScopesNavigator& navigator) : navigator_(navigator) {}
    const parser::ast::NameIdentifier* resolveReference(const parser::ast::VariableReferenceNode& reference) const override;
    const parser::ast::NameIdentifier* resolveVariable(const parser::ast::NameIdentifier& name) const override;

   private:
    const ScopesNavigator& navigator_;
  };

  const NodeScopeMap& astNodeToScope() const;

  const VariableScope* rootScope_;
  Resolver resolver_{*this};
  mutable std::once_flag mapOnce_;
  mutable std::unique_ptr<NodeScopeMap> astNodeToScope_;
  mutable std::once_flag invalidOnce_;
  mutable std::unique_ptr<std::vector<parser::ast::NameIdentifier*>> invalidRefs_;
};

}  // namespace korvane::scope

// The query side of one scope tree: the scope every syntax-tree node belongs to, name resolution
// from that scope, and the references of the whole tree that do not resolve.
//
// The node-to-scope map and the list of unresolved references are built once under utils::callOnce
// and read without a lock afterwards. A reference name needs no map: the scope that recorded it
// answers (see recordedScopeOf); the map is walked only when another node is asked for, and then
// stands for the tree as it was at the first query. A module's navigator is shared by every thread; the
// module manager calls prepare() before publishing it, so that nothing is built on a shared graph. A phase
// that adds nodes to the tree may drop the map (dropAstNodeToScope) so that its next use covers them; only
// before prepare(), while the navigator is private to one compilation.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "parser/ast/NodeTable.h"
#include "parser/ast/ReferenceResolver.h"
#include "scope/Reference.h"
#include "utils/OnceFlag.h"
#include "utils/PointerMap.h"

namespace korvane::parser::ast {
class AstNode;
class NameIdentifier;
class VariableReferenceNode;
} // namespace korvane::parser::ast

namespace korvane::scope {

class ModuleScopeProvider;
class VariableScope;

class ScopesNavigator {
 public:
  // The scope of every node of a tree: the table holds a number per node (one more than the
  // scope's place in `scopes`, 0 for none), 4 bytes where a pointer took 8; the scopes are listed
  // once.
  class NodeScopeMap {
   public:
    explicit NodeScopeMap(const parser::ast::AstNode* root) : numbers_(root) {}
    // The node's scope, or null.
    const VariableScope* get(const parser::ast::AstNode* node) const {
      const uint32_t number = numbers_.get(node);
      return number != 0 ? scopes_[number - 1] : nullptr;
    }
    bool contains(const parser::ast::AstNode* node) const { return numbers_.find(node) != nullptr; }
    // Lists a scope; its number is what insertOrAssign takes.
    uint32_t add(const VariableScope* scope) {
      scopes_.push_back(scope);
      return static_cast<uint32_t>(scopes_.size());
    }
    void insertOrAssign(const parser::ast::AstNode* node, uint32_t number) {
      numbers_.insertOrAssign(node, number);
    }
    const VariableScope* scopeNumbered(uint32_t number) const { return scopes_[number - 1]; }

   private:
    parser::ast::NodeTable<uint32_t> numbers_;
    std::vector<const VariableScope*> scopes_;
  };

  explicit ScopesNavigator(const VariableScope& rootScope);
  ~ScopesNavigator();
  ScopesNavigator(const ScopesNavigator&) = delete;
  ScopesNavigator& operator=(const ScopesNavigator&) = delete;

  const VariableScope& rootScope() const { return *rootScope_; }

  // The innermost scope opened by the node itself or by its nearest ancestor that opened one; null
  // for a node outside the tree. A name the builder recorded as a reference is answered from the
  // scopes' own lists (see recordedScopeOf), without the map over the whole tree.
  const VariableScope* scopeOf(const parser::ast::AstNode* node) const;
  // scopeOf for the name of one of the parameters of `function` (a function literal of the tree):
  // the scope the literal owns. While the node-to-scope map is not made and the nodes are the
  // tree's as the map would see them, the scope is found among the scopes' own nodes (a table of a
  // slot per scope), so that a phase asking for parameters only does not make the map (4 bytes per
  // node of the tree, and the child-to-parent index its walk makes, 8 more).
  const VariableScope* scopeOfParameter(const parser::ast::NameIdentifier* name,
                                        const parser::ast::AstNode& function) const;
  // The name resolved from the scope it belongs to; none for a name outside the tree.
  std::optional<Reference> resolveVariable(const parser::ast::NameIdentifier& name) const;
  // For a plain reference name that the unresolved-reference walk resolved from one scope alone,
  // while its outcomes answer (see knownName in the .cpp): that scope, as scopeOf gives it, in
  // `scope`, and what resolveVariableFrom gives from it in `resolved`. False, with both left alone,
  // for any other name.
  bool keptResolution(const parser::ast::NameIdentifier& name, const VariableScope*& scope,
                      std::optional<Reference>& resolved) const;
  // The name resolved from `scope`, the scope it belongs to (as scopeOf gives it).
  std::optional<Reference> resolveVariableFrom(const VariableScope& scope,
                                               const parser::ast::NameIdentifier& name) const;
  // The declaring name node of the reference's variable, or null.
  const parser::ast::NameIdentifier*
  resolveReference(const parser::ast::VariableReferenceNode& reference) const;
  // The unresolved references of the tree, computed once (the same list object on every call).
  const std::vector<parser::ast::NameIdentifier*>& invalidRefs() const;

  // The tree queries' view of this navigator (whether a call is native or recursive).
  const parser::ast::ReferenceResolver& asReferenceResolver() const { return resolver_; }

  // Builds everything computed on first use: the node-to-scope map, the unresolved references, and
  // the root scope's tree navigator and reverse index. Called before a module's graph is shared.
  void prepare() const;
  // Whether prepare() has run (the navigator may be shared).
  bool prepared() const { return prepared_.load(std::memory_order_relaxed); }

  // Forgets the node-to-scope map, so that the next scopeOf rebuilds it over the tree as it then
  // stands (nodes added since are found, in the scope of their nearest ancestor that opened one).
  // Not thread-safe: allowed only before prepare(), on a navigator no other thread can reach (a
  // script's, or a module's during its own scope phases).
  void dropAstNodeToScope() const;

  // Lets go of what only the phases ask for, before the translation, which asks for the scopes of
  // names only: the tree navigator's child-to-parent and kind indexes and the resolutions the
  // unresolved-reference walk kept for the reverse index. Asked for again, they are built again.
  // Not thread-safe: allowed only before prepare(), on a navigator no other thread can reach.
  void dropPhaseIndexes() const;

  // Lets go of what only the variable markers ask for, once they have run over a script: the
  // parameters' scope table, the reverse index and the tree navigator's child-to-parent index (the
  // phases after them find declaring nodes without it). Asked for again, they are built again.
  // Not thread-safe: allowed only before prepare(), on a navigator no other thread can reach.
  void dropMarkerIndexes() const;

  // Makes the graph ask `modules` for other modules' graphs from now on (the graph's context
  // keeps its module name). Not thread-safe: allowed only before prepare(), on a navigator no
  // other thread can reach.
  void moveTo(ModuleScopeProvider* modules) const;

  // Resolves the references of the tree that name a variable by a qualified name, in the order
  // invalidRefs() does, keeping nothing: the modules they name are asked for now, through the
  // graph's context, as a first invalidRefs() would ask for them.
  void resolveQualifiedReferences() const;

  // The node-to-scope map of a scope tree (see the .cpp for the two walks).
  static NodeScopeMap resolveAstNodeToScope(const VariableScope& root);
  // The unresolved references of a scope and its descendants.
  static std::vector<parser::ast::NameIdentifier*> resolveInvalidReference(const VariableScope& scope);

 private:
  // resolveAstNodeToScope's walks; the second also records, when `parents` is given, the parent of
  // every node it reaches but the root, as the tree navigator's child-to-parent index would. With
  // `pinned` (not 0), the nodes the tree's arena numbered above it are left out (see the .cpp).
  static NodeScopeMap walkTree(const VariableScope& root,
                               parser::ast::NodeTable<parser::ast::AstNode*>* parents, uint32_t pinned);
  // What the walk for the unresolved references of the whole tree resolved, name by name (see
  // ResolvedNames below); filled by `unresolved` when given.
  struct ResolvedNames;
  // The same, looking only at qualified names when `qualifiedOnly`; the plain names it resolves are
  // noted in `resolvedNames` when given. `references`, when not 0, is the number of references the
  // scopes recorded.
  static std::vector<parser::ast::NameIdentifier*> unresolved(const VariableScope& scope, bool qualifiedOnly,
                                                              ResolvedNames* resolvedNames = nullptr,
                                                              size_t references = 0);
  // What the unresolved-reference walk found for the name resolved from `scope`, or null when it
  // did not resolve that name from that scope (or has not run).
  struct ResolvedName;
  // The same for a node asked about on its own, answered only while the recorded scopes answer
  // scopeOf (see knownName in the .cpp).
  const ResolvedName* knownName(const parser::ast::AstNode* node) const;
  const ResolvedName* resolvedName(const VariableScope& scope, const parser::ast::NameIdentifier& name) const;

 public:
 private:
  class Resolver final : public parser::ast::ReferenceResolver {
   public:
    explicit Resolver(const ScopesNavigator& navigator) : navigator_(navigator) {}
    const parser::ast::NameIdentifier*
    resolveReference(const parser::ast::VariableReferenceNode& reference) const override;
    const parser::ast::NameIdentifier*
    resolveVariable(const parser::ast::NameIdentifier& name) const override;

   private:
    const ScopesNavigator& navigator_;
  };

  const NodeScopeMap& astNodeToScope() const;
  // Notes, at the first query after the map was made or dropped, how many nodes the tree's arena
  // has made: the map stands for the tree as it was then, whenever it is built.
  void pin() const;
  // The scope a reference name was recorded in, when the navigator is the graph's root and not yet
  // prepared; null for any other node, or for a name recorded in two different scopes.
  const VariableScope* recordedScopeOf(const parser::ast::AstNode* node) const;

  const VariableScope* rootScope_;
  Resolver resolver_{*this};
  // The map and its once flags, reset together in place when the map is dropped.
  struct MapSlot {
    utils::OnceFlag once;
    std::unique_ptr<NodeScopeMap> map;
    utils::OnceFlag pinOnce;
    uint32_t pinned = 0;
  };
  mutable MapSlot astNodeToScope_;
  mutable std::atomic<bool> prepared_{false};
  // The recorded references' scopes, built on the first query of a name. The names only the root
  // recorded are a set (a bit per node of the tree: most names of a script are the root's); the
  // others have one more than their scope's place in `scopes` (4 bytes, in a table with a slot for
  // them only), or kRecordedTwice for a name recorded in two different scopes, which is left to
  // the map.
  static constexpr uint32_t kRecordedTwice = UINT32_MAX;
  struct RecordedScopes {
    explicit RecordedScopes(const parser::ast::AstNode* root) : rootNames(root), scopeOfName(root) {}
    parser::ast::NodeSet rootNames;
    parser::ast::SparseNodeTable<uint32_t> scopeOfName;
    std::vector<const VariableScope*> scopes;
  };
  mutable utils::OnceFlag recordedOnce_;
  mutable std::optional<RecordedScopes> recorded_;
  // The deepest scope each function literal owns (as the map's walk gives them), made on the first
  // scopeOfParameter that needs it.
  mutable utils::OnceFlag ownersOnce_;
  mutable std::unique_ptr<utils::PointerMap<const parser::ast::AstNode*, const VariableScope*>> owners_;
  mutable utils::OnceFlag invalidOnce_;
  mutable std::vector<parser::ast::NameIdentifier*> invalidRefs_; // empty for most trees: no allocation

  // One outcome of resolving a plain (unqualified) reference name from the scope that recorded
  // it: the declaration (null when none), the scope holding it and the module it came through.
  struct ResolvedName {
    const VariableScope* from;
    const parser::ast::NameIdentifier* declaration;
    const VariableScope* scope;
    const parser::ast::NameIdentifier* module;
  };
  // The outcomes of a root graph's walk for the unresolved references, so that the phases after it
  // (forward references, access, the translation) ask for a reference name's resolution without
  // resolving it again: a slot per plain reference name (a quarter of a byte per node of the tree
  // and 4 bytes per name) with one more than the place of its outcome in `outcomes`, where the
  // names that resolve alike from one scope share one outcome. Resolving a plain name reads only
  // the scopes' declarations and the imported modules' scopes, which the graph never changes once
  // built. A name recorded by two scopes is marked kTwice and resolved when asked.
  struct ResolvedNames {
    explicit ResolvedNames(const parser::ast::AstNode* root) : slots(root) {}
    static constexpr uint32_t kTwice = UINT32_MAX;
    parser::ast::SparseNodeTable<uint32_t> slots;
    std::vector<ResolvedName> outcomes;
  };
  // Made in place with the unresolved references of a root graph; read once invalidOnce_ is done.
  mutable std::optional<ResolvedNames> resolvedNames_;
};

} // namespace korvane::scope

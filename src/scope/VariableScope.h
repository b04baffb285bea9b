// One lexical scope of a syntax tree: the names declared and referenced in it, the module scopes
// its imports bring in, its parent and its children. A tree's scopes form one tree, built in one
// walk by the ScopeFactory and read-only afterwards; scopes of imported modules are shared by every
// request and thread.
//
// Name resolution, in order, the first step with a hit wins:
//   1. the declarations of this scope, then of each ancestor up to the root (nearest wins);
//   2. this scope's imports;
//   3. the root scope's imports (imports of intermediate ancestors are not consulted);
//   4. a module-qualified name M::x: the compilation's own module, or module M's root scope.
//
// Thread safety: everything a query reads is either filled by the builder before the first query
// or computed once under utils::callOnce (the tree navigator, the scopes navigator, the reverse
// index). No per-name memo is kept: local lookups go through an index of the declarations that the
// builder maintains, so shared module scopes never grow with the misses of requests.
//
// Memory: a scope lives in the arena of its tree and is trivially destructible (a tree has a scope
// for every function, pattern and block). Its lists are arena lists; what only some scopes have (a
// name, imports, names listed in imports, the index of many declarations, the root's indexes) is in
// a side record made in the same arena when first needed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "scope/Reference.h"
#include "utils/ArenaList.h"
#include "utils/FunctionRef.h"
#include "utils/OnceFlag.h"
#include "utils/Text.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {
class AstNode;
class ImportDirective;
class NameIdentifier;
} // namespace korvane::parser::ast

namespace korvane::scope {

class AstNavigator;
class ScopeContext;
class ScopesNavigator;

// What the type layer keeps once per tree on the root scope (the tree's type reference resolver):
// the scope graph owns it and ends it with the scopes without knowing its type, so the graph
// does not depend on the type system built over it.
class RootScopeAttachment {
 public:
  virtual ~RootScopeAttachment() = default;
};

class VariableScope {
 public:
  // An import directive and the root scope of the module it imports (a plain pair, kept in the
  // scope's arena).
  struct ImportedModule {
    parser::ast::ImportDirective* first;
    const VariableScope* second;
  };

  // Made by its arena (`arena.make<VariableScope>(...)`), which keeps its lists.
  using TakesItsArena = void;
  VariableScope(utils::Arena& arena, const ScopeContext& parsingContext, VariableScope* parentScope,
                std::optional<utils::Text> name, parser::ast::AstNode* astNode, int32_t index);
  VariableScope(const VariableScope&) = delete;
  VariableScope& operator=(const VariableScope&) = delete;

  // --- construction (the builder) ---
  // A child over the node (and with a module name), with this scope's context and index + 1,
  // appended to the children.
  VariableScope* createChild(utils::Arena& arena, parser::ast::AstNode* node);
  VariableScope* createChild(utils::Arena& arena, utils::Text name, parser::ast::AstNode* node);
  VariableScope* addImportedModule(parser::ast::ImportDirective* directive,
                                   const VariableScope* moduleRootScope);
  void addDeclaration(parser::ast::NameIdentifier* name);
  // `listedInImport`: the name is one an import lists (its parent is an imported element).
  void addReference(parser::ast::NameIdentifier* name, bool listedInImport = false);

  // --- fields ---
  const ScopeContext& parsingContext() const { return *parsingContext_; }
  const VariableScope* parentScope() const { return parentScope_; }
  const std::optional<utils::Text>& name() const;
  parser::ast::AstNode* astNode() const { return astNode_; }
  int32_t index() const { return index_; }
  const utils::ArenaList<VariableScope*>& children() const { return children_; }
  const utils::ArenaList<parser::ast::NameIdentifier*>& references() const { return references_; }
  // Whether references()[i] is a name an import lists.
  bool isListedInImport(size_t i) const;
  const utils::ArenaList<parser::ast::NameIdentifier*>& declarations() const { return declarations_; }
  std::span<const ImportedModule> importedModules() const;

  // --- queries ---
  const VariableScope& rootScope() const { return *root_; }
  // The child-to-parent navigator of the whole tree (kept on the root scope).
  const AstNavigator& astNavigator() const;
  // A scopes navigator whose root is this scope.
  const ScopesNavigator& scopesNavigator() const;

  // The root scope's attachment, made by `make` on the first call from any thread; later calls
  // answer it and do not call `make`. Its one user is the type layer (ts::referenceResolverOf).
  RootScopeAttachment& rootAttachment(utils::FunctionRef<std::unique_ptr<RootScopeAttachment>()> make) const;

  std::optional<Reference> resolveVariable(const parser::ast::NameIdentifier& name) const;
  // The steps of resolveVariable.
  std::optional<Reference> resolveLocalVariable(const parser::ast::NameIdentifier& name) const;
  std::optional<Reference> resolveContextLocalVariable(const parser::ast::NameIdentifier& name) const;
  std::optional<Reference> resolveImportedVariable(const parser::ast::NameIdentifier& name) const;
  std::optional<Reference> resolveLocalRefInImports(const parser::ast::NameIdentifier& name,
                                                    const parser::ast::ImportDirective& directive,
                                                    const VariableScope& moduleScope) const;
  std::optional<Reference> resolveRefWithModuleName(const parser::ast::NameIdentifier& name,
                                                    const parser::ast::ImportDirective& directive,
                                                    const VariableScope& moduleScope) const;
  std::optional<Reference> resolveFQNVariable(const parser::ast::NameIdentifier& name) const;
  // The declaration of this scope alone whose text is the given text (the first recorded).
  std::optional<Reference> resolveLocalVariable(utils::TextView text) const;

  // Every recorded reference of this scope and its descendants (this scope's first, in recording
  // order, then each child's in creation order) that resolves to that very declaration node; each
  // result holds the referencing name node and the scope that recorded it.
  std::vector<Reference> resolveReferenceTo(const parser::ast::NameIdentifier& declaration) const;
  // The same, with this scope's own references resolved through the local chain only.
  std::vector<Reference> resolveLocalReferenceTo(const parser::ast::NameIdentifier& declaration) const;

  // Computes the members of the whole tree that are otherwise computed on first use (tree
  // navigator, reverse index); called on the root before a module's scopes are published.
  void prepare() const;
  // Lets go of the tree navigator's indexes (each built again when asked; the navigator stays) and
  // of the resolutions kept for the reverse index. Not thread-safe: only while the
  // tree is private to one compilation, never after prepare().
  void dropTreeIndexes() const;
  // Lets go of the indexes only the variable markers read: the tree navigator's child-to-parent
  // index and the reverse index (each built again when asked). Not thread-safe, as dropTreeIndexes.
  void dropMarkerIndexes() const;

  // What the walk for the unresolved references of the whole tree found, to be read by the
  // reverse index so that each reference is resolved once: for every reference in pre-order of the
  // scopes (recording order within one), the declaration it resolves to, unresolvedMark(), or null
  // where the walk did not resolve it (a name an import lists). The walk fills the list the root
  // gives it; the root gives none once its reverse index exists (a published graph's has), so the
  // list is only written while the tree is private to one compilation.
  using SharedResolutions = std::vector<const parser::ast::NameIdentifier*>;
  SharedResolutions* resolutionsToShare() const;
  static const parser::ast::NameIdentifier* unresolvedMark();

  // "VariableScope(" node kind "," index ["," name] ")".
  utils::Text toString() const;

 private:
  struct ReverseIndex;
  struct Side;

  std::optional<Reference> resolve(utils::TextView text, const std::optional<utils::Text>& loader) const;
  std::optional<Reference> resolveContextLocal(utils::TextView text) const;
  std::optional<Reference> resolveImported(utils::TextView text,
                                           const std::optional<utils::Text>& loader) const;
  std::optional<Reference> resolveInImports(utils::TextView text,
                                            const parser::ast::ImportDirective& directive,
                                            const VariableScope& moduleScope) const;
  std::optional<Reference> resolveWithModuleName(utils::TextView text,
                                                 const std::optional<utils::Text>& loader,
                                                 const parser::ast::ImportDirective& directive,
                                                 const VariableScope& moduleScope) const;
  std::optional<Reference> resolveFQN(utils::TextView text, const std::optional<utils::Text>& loader) const;
  const ReverseIndex& reverseIndex() const;
  // The side record, made in the scope's arena at the first call (by the builder, before any
  // query; the root's with the root).
  Side& side();

  const ScopeContext* parsingContext_;
  VariableScope* parentScope_;
  const VariableScope* root_;
  parser::ast::AstNode* astNode_;
  utils::ArenaList<VariableScope*> children_;
  utils::ArenaList<parser::ast::NameIdentifier*> references_;
  utils::ArenaList<parser::ast::NameIdentifier*> declarations_;
  Side* side_ = nullptr;
  // Declared text -> first declaration of that text, made (in the side record) once a scope has
  // more declarations than a scan reads quickly (most scopes declare a handful).
  class DeclarationIndex;
  static constexpr size_t kScannedDeclarations = 8;
  int32_t index_;
  // This scope's number in pre-order and the end of its subtree's numbers, set with the root's
  // reverse index.
  mutable uint32_t order_ = 0;
  mutable uint32_t orderEnd_ = 0;
  // The scopes navigator whose root is this scope, made at the first scopesNavigator() (on any
  // thread: a shared module's scopes are asked too) and owned by the root's side record.
  mutable utils::OnceFlag scopesNavigatorOnce_;
  mutable const ScopesNavigator* scopesNavigator_ = nullptr;
};

} // namespace korvane::scope

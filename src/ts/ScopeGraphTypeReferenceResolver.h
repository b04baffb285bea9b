// Named types resolved through the scope graph of one syntax tree.
//
// The resolver finds the declaration a name leads to, converts the declared type expression once
// (TarnelType::apply) and keeps the value per type-expression node, so every reference through the
// same resolver to the same declaration sees one value. Type arguments are applied by
// substitution. Each declared type parameter has one abstract value (as declared) and one concrete
// copy (numbered by the process-wide instance counter); a name of a type parameter resolves to the
// concrete copy.
//
// Two flavours, chosen by who makes the resolver:
//   script - converts into the store that is current when a value is first asked for (the
//            request's); fills its maps under a lock of its own.
//   module - owns a shared store and converts there; fills its maps under the module manager's one
//            lock (a lock per resolver could deadlock when two modules' types name each other). The
//            module manager makes it before the module is published.
// Made entries are read under a shared lock only. A resolution with type arguments is built in the
// current store (the asking reference's) and memoised there per declaration and argument values.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "scope/VariableScope.h"
#include "ts/ReferenceTypes.h"
#include "ts/TarnelType.h"
#include "ts/TypeResolutionLock.h"
#include "ts/TypeStore.h"

namespace korvane::parser::ast {
class TarnelTypeNode;
class TypeParameterNode;
class FunctionNode;
} // namespace korvane::parser::ast
namespace korvane::parser::phase {
class DeclaringNodes;
} // namespace korvane::parser::phase
namespace korvane::scope {
class Reference;
class ScopesNavigator;
} // namespace korvane::scope

namespace korvane::ts {

class TypeParameter;

class ScopeGraphTypeReferenceResolver final : public TarnelTypeReferenceResolver,
                                              public scope::RootScopeAttachment {
 public:
  // A script's resolver.
  explicit ScopeGraphTypeReferenceResolver(const scope::ScopesNavigator& navigator);
  // A module's resolver: a shared store of its own, entries computed under `sharedLock`.
  ScopeGraphTypeReferenceResolver(const scope::ScopesNavigator& navigator, TypeResolutionLock& sharedLock);
  ~ScopeGraphTypeReferenceResolver();
  ScopeGraphTypeReferenceResolver(const ScopeGraphTypeReferenceResolver&) = delete;
  ScopeGraphTypeReferenceResolver& operator=(const ScopeGraphTypeReferenceResolver&) = delete;

  // ---- TarnelTypeReferenceResolver ----
  // The name resolved in the scope graph, then resolveReference; null when it does not resolve.
  TarnelType* resolveType(const parser::ast::NameIdentifier& name, const TypeList* typeArguments) override;
  // The URI of the namespace directive of the prefix in the tree that declares the prefix.
  std::optional<utils::Text> resolveNamespace(const parser::ast::NamespaceNode& prefix) override;
  const scope::ScopesNavigator* scopesNavigator() const override { return &navigator_; }

  // The type a resolved name stands for; null when the declaration is no type or the arguments do
  // not fit its parameters. Without arguments the cached value of the declaration itself; with
  // arguments the declaration with the arguments substituted, labelled "Name<Arg, ...>".
  TarnelType* resolveReference(const scope::Reference& reference, const TypeList* typeArguments);
  // The node that declares the resolved name (its parent). In the tree of this resolver's
  // navigator, while that navigator is not prepared for sharing, a header directive's name, a type
  // parameter or a function parameter is found without the tree's child-to-parent index, which
  // the phases after the variable markers then need not build again.
  const parser::ast::AstNode* declaringNodeOf(const scope::Reference& reference);
  // The cached conversion of the node; the first call's label and documentation stay with it. A
  // type parameter node's entry is the abstract parameter.
  TarnelType* resolveType(const parser::ast::TarnelTypeNode& node, std::optional<utils::TextView> label,
                          const std::optional<utils::Text>& documentation);
  // The concrete copy of the declared parameter (the node's value unchanged when it is none).
  TarnelType* resolveTypeParameter(const parser::ast::TypeParameterNode& node);
  TarnelType* resolveAbstractTypeParameter(const parser::ast::TypeParameterNode& node);
  // The one concrete copy of an abstract parameter (a concrete copy of this resolver is its own).
  TypeParameter* getConcreteTypeOf(TypeParameter* abstract);
  // The type with every concrete parameter of this resolver replaced by its abstract parameter.
  TarnelType* toAbstractType(TarnelType* type);
  // The type with every type parameter replaced by its concrete copy.
  TarnelType* toConcreteTypeParam(TarnelType* type);

  // A namespace directive declaring exactly this prefix text.
  static bool isNamespaceWithPrefix(const parser::ast::AstNode* node, utils::TextView prefix);
  // The next id of the process-wide counter of concrete type parameters (the first is 1).
  static int32_t nextInstanceId();

  bool isModuleResolver() const { return ownStore_ != nullptr; }
  // The shared store a module's resolver converts into; null for a script's.
  TypeStore* moduleStore() const { return ownStore_.get(); }

 private:
  TarnelType* findEntry(const void* key) const;
  TarnelType* storeEntry(const void* key, TarnelType* value);
  TarnelType* computeEntry(const parser::ast::TarnelTypeNode& node, std::optional<utils::TextView> label,
                           const std::optional<utils::Text>& documentation);
  TypeParameter* findConcrete(const TypeParameter* abstract) const;
  TarnelType* instantiate(const parser::ast::AstNode& directive, const utils::Text& name,
                          TarnelType* declared,
                          const std::vector<const parser::ast::TypeParameterNode*>& parameters,
                          const TypeList& arguments);

  const scope::ScopesNavigator& navigator_;
  std::unique_ptr<TypeStore> ownStore_; // module resolvers only
  TypeResolutionLock ownLock_;
  TypeResolutionLock& computeLock_;

  mutable std::shared_mutex mapsLock_; // guards the three maps below, never held while computing
  std::unordered_map<const void*, TarnelType*> resolvedTypes_;                  // by node
  std::unordered_map<const TypeParameter*, TypeParameter*> abstractToConcrete_; // by abstract value
  std::unordered_map<const TypeParameter*, TypeParameter*> concreteToAbstract_; // the reverse

  // Under computeLock_: type parameter nodes whose entry is being computed, each with the
  // placeholder reference a re-entry gets (its target is the entry, once made), and abstract
  // parameters whose concrete copy is being made.
  std::unordered_map<const void*, TarnelType*> inProgress_;
  std::vector<const TypeParameter*> concreteInProgress_;

  // The declaring nodes of the navigator's tree, made at the first declaringNodeOf that reads it.
  std::mutex declaringLock_;
  std::unique_ptr<parser::phase::DeclaringNodes> declaring_;
};

// The type reference resolver of the scope's tree, over the root scope's scopes navigator, kept on
// the root scope: made once, on first use, unless the module manager made it first
// (prepareModuleReferenceResolver).
ScopeGraphTypeReferenceResolver& referenceResolverOf(const scope::VariableScope& scope);
ScopeGraphTypeReferenceResolver& referenceResolverOf(const scope::ScopesNavigator& navigator);
// Makes the root's resolver a module's: values in a store of its own, entries computed under the
// module manager's lock. Before the module is published; no effect once the resolver exists.
void prepareModuleReferenceResolver(const scope::VariableScope& scope, TypeResolutionLock& lock);

namespace FunctionTypeHelper {
// The declared return type of the function literal, converted with the type reference resolver of
// the navigator's tree (in the current store); null when none is written or it is "?".
TarnelType* resolveReturnType(const parser::ast::FunctionNode& functionNode,
                              const scope::ScopesNavigator& navigator);
} // namespace FunctionTypeHelper

} // namespace korvane::ts

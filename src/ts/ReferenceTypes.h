// Named types and type-level property selections: reference values that find their target on
// first use and keep it, so a type may mention itself (every cycle among types runs through a
// reference, and a reference answers the very same target object every time).
//
//   SimpleReferenceType  a named type with optional type arguments (`Pair<String, Number>`);
//                        its TypeRef is normally a DefaultTypeReference.
//   TypeSelectorType     the type of one property of a referenced type (`Person.ns#name`); its
//                        TypeRef is a TypeSelectorReference.
//
// The TypeRef finds and caches the target; every clone of a reference shares it. Its cache is one
// atomic pointer: the target is computed without any lock (the resolver takes its own locks and
// may resolve other references meanwhile), allocated in the TypeRef's own store (so a module's
// reference caches a value of the module's store), and published by compare-and-swap; every
// caller on every thread gets the winner. Making, comparing and hashing a reference never
// resolves it.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"
#include "ts/TarnelTypePair.h"

namespace korvane::parser::ast {
class NamespaceNode;
}
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::ts {

// The first type along the chain of references from `type` that is no reference itself (the type
// itself when it is none); null when the chain comes back to a reference it passed, which is an
// alias cycle (`type A = B` with `type B = A`, or `type A = A`). Code that follows references
// again and again until it meets something else goes through here, so an alias cycle ends it.
TarnelType* resolveReferenceChain(TarnelType* type);

// How references reach the declarations of named types and namespace prefixes.
class TarnelTypeReferenceResolver {
 public:
  // The declared type of the name with the arguments applied; null when the name declares no type.
  // typeArguments is null when the name was written without angle brackets.
  virtual TarnelType* resolveType(const parser::ast::NameIdentifier& name, const TypeList* typeArguments) = 0;
  // The namespace URI declared for the prefix, if any.
  virtual std::optional<utils::Text> resolveNamespace(const parser::ast::NamespaceNode& prefix) = 0;
  // The scope graph through which variable references in schema values resolve; null when the
  // resolver has none.
  virtual const scope::ScopesNavigator* scopesNavigator() const { return nullptr; }

 protected:
  ~TarnelTypeReferenceResolver() = default;
};

// The target finder of a reference value.
class TypeRef {
 public:
  TypeRef(const TypeRef&) = delete;
  TypeRef& operator=(const TypeRef&) = delete;

  virtual TarnelType* ref() const = 0;
  // The resolver through which a reference over this TypeRef can be resolved again (with other
  // type arguments); null when there is none.
  virtual TarnelTypeReferenceResolver* refResolver() const { return nullptr; }
  // The store the TypeRef was made in; its computed target lives there too.
  TypeStore& store() const { return *store_; }

 protected:
  TypeRef(); // in the current store
  ~TypeRef() = default;

 private:
  TypeStore* store_;
};

// A TypeRef whose target is computed once and then only read.
class CachedTypeRef : public TypeRef {
 public:
  TarnelType* ref() const final;
  // The target when it is computed already; null before.
  TarnelType* cachedTarget() const { return target_.load(std::memory_order_acquire); }

 protected:
  CachedTypeRef() = default;
  ~CachedTypeRef() = default;
  // Runs with the TypeRef's store open.
  virtual TarnelType* computeTarget() const = 0;

 private:
  mutable std::atomic<TarnelType*> target_{nullptr};
};

// The target of a named type: the resolver's answer copied to the name's location, else a new Any.
class DefaultTypeReference final : public CachedTypeRef {
 public:
  static DefaultTypeReference* create(const parser::ast::NameIdentifier* refName,
                                      const TypeList* maybeTypeArguments,
                                      TarnelTypeReferenceResolver* referenceResolver);
  DefaultTypeReference(const parser::ast::NameIdentifier* refName, const TypeList* maybeTypeArguments,
                       TarnelTypeReferenceResolver* referenceResolver)
      : refName(refName), maybeTypeArguments(maybeTypeArguments), referenceResolver(referenceResolver) {}
  TarnelTypeReferenceResolver* refResolver() const override { return referenceResolver; }

  const parser::ast::NameIdentifier* const refName;
  const TypeList* const maybeTypeArguments; // the reference's own list object; null: none written
  TarnelTypeReferenceResolver* const referenceResolver;

 protected:
  TarnelType* computeTarget() const override;
};

// The target of a selection: the matching properties' values of the referenced type. None gives
// a new Any, one a copy at the selector's location, several (a repeated key) a union of the values
// in declaration order.
//
// The name is not copied: it is the text of the selector's node (or another text that lives as long
// as the store), like the prefix node. The selector's location is read from its node only when the
// copy is asked for it, so a chain of selections makes no location object per step.
class TypeSelectorReference final : public CachedTypeRef {
 public:
  static TypeSelectorReference* create(const parser::ast::NamespaceNode* nsPrefix, utils::TextView refName,
                                       ReferenceType* referencedType, const parser::ast::AstNode* refNode,
                                       TarnelTypeReferenceResolver* referenceResolver);
  TypeSelectorReference(const parser::ast::NamespaceNode* nsPrefix, utils::TextView refName,
                        ReferenceType* referencedType, const parser::ast::AstNode* refNode,
                        TarnelTypeReferenceResolver* referenceResolver)
      : nsPrefix(nsPrefix), refName(refName), referencedType(referencedType), refNode(refNode),
        referenceResolver(referenceResolver) {}

  // The values of the properties named `refName` that the selection of `from` finds, in
  // declaration order: a key without namespace where no prefix is written, else a key in the
  // namespace the prefix declares (asked of `resolver`, once).
  static TypeList selectedValues(TarnelType* from, const parser::ast::NamespaceNode* nsPrefix,
                                 utils::TextView refName, TarnelTypeReferenceResolver& resolver);

  const parser::ast::NamespaceNode* const nsPrefix; // null: no prefix written
  const utils::TextView refName;
  ReferenceType* const referencedType;
  const parser::ast::AstNode* const refNode; // whose location a single selected value takes; null: none
  TarnelTypeReferenceResolver* const referenceResolver; // for the prefix

 protected:
  TarnelType* computeTarget() const override;
};

// The TypeRef of a placeholder reference that closes a cycle in a rebuilt type. It is a slot that
// the recursion guard fills with the result of the key (the type, or pair of types, under
// computation) when that computation ends, so nothing of the guard stays alive with it. Reading
// it before then is a TypeInternalError "Unable to find result for : " and the key's text.
class PlaceholderTypeReference final : public TypeRef, public ResultSlot<TarnelType*> {
 public:
  // `key` as a DeferredResult names it: a null right side stands for a key of one type.
  static PlaceholderTypeReference* create(const TarnelTypePair& key);
  explicit PlaceholderTypeReference(const TarnelTypePair& key) : key_(key) {}
  TarnelType* ref() const override;
  void fill(TarnelType* const& result) override { target_.store(result, std::memory_order_release); }
  bool isFilled() const { return target_.load(std::memory_order_acquire) != nullptr; }

 private:
  std::atomic<TarnelType*> target_{nullptr};
  const TarnelTypePair key_;
};

class SimpleReferenceType final : public ReferenceType {
 public:
  KORVANE_TYPE_CLASS(SimpleReferenceType)
  static SimpleReferenceType* create(const parser::ast::NameIdentifier* refName, const TypeList* typeParams,
                                     TypeRef* typeRef);
  SimpleReferenceType(const parser::ast::NameIdentifier* refName, const TypeList* typeParams,
                      TypeRef* typeRef);

  // Shares the name, the argument list and the TypeRef, so the clone resolves to the same target.
  TarnelType* cloneType() const override;
  // referenceTypeName().
  std::optional<utils::TextView> defaultLabel() const override { return utils::TextView(typeName()); }
  int productArity() const override { return 3; }
  ProductElement productElement(int index) const override;

  const parser::ast::NameIdentifier* nameIdentifier() const override { return refName; }
  // The loader and "!" when the name has one, then referenceTypeName().
  utils::Text referenceName() const override;
  // The name without loader, then the arguments in angle brackets joined by ", " when a list is
  // present ("<>" for an empty one), each printed as the default text with labels preferred.
  // Computed on first use and kept.
  utils::Text referenceTypeName() const override { return typeName(); }
  TarnelType* resolveType() const override { return typeRef->ref(); }

  const parser::ast::NameIdentifier* const refName;
  const TypeList* const typeParams; // null: written without angle brackets
  TypeRef* const typeRef;           // compared by identity

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;

 private:
  const utils::Text& typeName() const;
  mutable std::atomic<const utils::Text*> typeName_{nullptr};
};

// A value of this class holds nothing that needs destroying (its name is a view, its names made on
// first use live in its store), so the store keeps no destructor record for it.
class TypeSelectorType final : public ReferenceType {
 public:
  KORVANE_TYPE_CLASS(TypeSelectorType)
  static TypeSelectorType* create(const parser::ast::NamespaceNode* refPrefix, utils::TextView refName,
                                  ReferenceType* referencedType, TypeRef* referenceResolver);
  TypeSelectorType(const parser::ast::NamespaceNode* refPrefix, utils::TextView refName,
                   ReferenceType* referencedType, TypeRef* referenceResolver);

  TarnelType* cloneType() const override;
  // referenceTypeName(), made on first use: a selection of a selection of ... names its whole
  // path, so a chain that made every step's name at once would hold text quadratic in its length.
  std::optional<utils::TextView> defaultLabel() const override { return utils::TextView(typeName()); }
  int productArity() const override { return 4; }
  ProductElement productElement(int index) const override;

  // The name of referenceName() as a name node; made on first use and kept.
  const parser::ast::NameIdentifier* nameIdentifier() const override;
  // The referenced type's referenceName() (loader included), ".", the prefix and "#" when one is
  // written, then the property name.
  utils::Text referenceName() const override;
  // The referenced type's referenceTypeName(), ".", the prefix and "#" when written, the name.
  utils::Text referenceTypeName() const override { return typeName(); }
  TarnelType* resolveType() const override { return referenceResolver->ref(); }

  const parser::ast::NamespaceNode* const refPrefix; // null: none written
  const utils::TextView refName;                     // not copied: lives as long as the store
  ReferenceType* const referencedType;
  TypeRef* const referenceResolver; // a TypeSelectorReference; compared by identity

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;

 private:
  // referenceTypeName(), kept in the value's store once made.
  const utils::Text& typeName() const;
  // This selection's own step: ".", the prefix and "#" when written, the name.
  utils::Text stepText() const;

  mutable std::atomic<const parser::ast::NameIdentifier*> nameIdentifier_{nullptr};
  mutable std::atomic<const utils::Text*> typeName_{nullptr};
};

} // namespace korvane::ts

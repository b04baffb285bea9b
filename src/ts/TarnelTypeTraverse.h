// The generic walks over type trees: the copy-on-change rebuild (treeMap), the leaf walk
// (flatMapLeaf, shallowCollectAll) and the existence queries (exists, treeExists,
// containsTypeParameter). Stateless; everything a walk keeps lives in the guard its caller passes,
// which also makes walks over recursive types terminate: the guard is asked at every reference a
// walk follows. Every level enters TypeDepthGuard, so a deep type or a long chain of references
// ends with TypeNestingTooDeep instead of exhausting the stack.
//
// Which children each kind has differs per walk (see the .cpp tables): none of them looks into
// metadata, labels, locations, the optional flag or parent keys, nor into the bounds of a type
// parameter (the rebuild maps the bounds of a function type's own type parameters only).
#pragma once

#include <optional>
#include <vector>

#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/RecursionDetector.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelType.h"
#include "ts/TypeLimits.h"
#include "utils/FunctionRef.h"

namespace korvane::ts::TarnelTypeTraverse {

// A partial function over types: null where it is not defined.
using TypeMapping = utils::FunctionRef<TarnelType*(TarnelType*)>;
using TypePredicate = utils::FunctionRef<bool(const TarnelType*)>;
// A partial function to a truth value: none where it is not defined.
using TypeQuery = utils::FunctionRef<std::optional<bool>(const TarnelType*)>;

// ---- rebuild ----
// The type with every node the callback answers replaced by the answer (whose inside is not
// visited) and every other node rebuilt from its rebuilt children. Copy-on-change judged by
// identity: a node whose children all come back identical is returned itself; function and
// dynamic return types are always rebuilt. A result that is not the node itself receives the
// node's parent key (when it has none), optional flag, location and metadata; a result that may
// not be written (a published shared value) receives them on a copy, which is then the result (a
// type parameter, its own copy, is then left as it is). References are not followed, except one
// whose target is a type parameter: it is replaced by that parameter's mapping.
TarnelType* internalTreeMap(TarnelType* type, TypeMapping callback, RecursionDetector<TarnelType*>& guard);
// The same; the guard defaults to a fresh TypeBuilders::createRecursionDetector().
TarnelType* treeMap(TarnelType* type, TypeMapping callback);
TarnelType* treeMap(TarnelType* type, TypeMapping callback, RecursionDetector<TarnelType*>& guard);
// The reference rebuilt: a selector over the rebuilt referenced type; a named reference with type
// arguments over its rebuilt arguments (a new, unresolved target on the same resolver when one
// changed); any other named reference itself, or, when it names a type parameter, that
// parameter's mapping.
TarnelType* mapReferenceType(ReferenceType* reference, RecursionDetector<TarnelType*>& guard,
                             TypeMapping callback);

// ---- leaf walk ----
namespace detail {
template <class V, class F>
void flatMapLeafInto(TarnelType* type, F& function, RecursionDetector<std::vector<V>>& guard,
                     std::vector<V>& out);
}

// The concatenation, in walk order, of the function's answers over the leaves of the type. A named
// reference without type arguments is a leaf: the function receives the type it resolves to
// (through the guard), whose inside is not walked; one with type arguments contributes the lists
// of its arguments. Nothing is removed: a value found twice is listed twice.
template <class V, class F>
std::vector<V> flatMapLeaf(TarnelType* type, F&& function, RecursionDetector<std::vector<V>>& guard) {
  std::vector<V> out;
  detail::flatMapLeafInto<V>(type, function, guard, out);
  return out;
}

// flatMapLeaf with a fresh guard whose short-circuit answers the empty list.
template <class V, class F> std::vector<V> shallowCollectAll(TarnelType* type, F&& function) {
  RecursionDetector<std::vector<V>> guard(
      [](const parser::ast::NameIdentifier*, DeferredResult<std::vector<V>>) { return std::vector<V>(); });
  return flatMapLeaf<V>(type, function, guard);
}

// ---- queries ----
// True when the predicate holds at a visited node: the node itself first, then its children, the
// first true ending the search. References are followed through the guard; a function type with
// overloads is searched in its overloads only; a dynamic return type in its parameters' types.
bool exists(const TarnelType* type, TypePredicate predicate, RecursionDetector<bool>& guard);
// True when the callback answers true at a node it is offered; where it answers, the node's
// inside is not visited. Overloads and dynamic return types are not walked into.
bool treeExists(const TarnelType* type, TypeQuery callback, RecursionDetector<bool>& guard);
// True when a type parameter occurs in the type, references followed.
bool containsTypeParameter(const TarnelType* type);
// A guard for the queries whose short-circuit answers `value`.
RecursionDetector<bool> createQueryGuard(bool value);

// ---- comparison in order ----
// Whether the two types are equal member by member in order: unions and object properties in
// their order, two type parameters by their lower bounds, intersections resolved first; a left
// reference is replaced by its target, a right one followed through the guard (a pair met again
// answers the guard's short-circuit). Metadata, labels, locations and the optional flag take no
// part. A cycle of left references ends with TypeNestingTooDeep.
bool equalsWith(TarnelType* left, TarnelType* right, RecursionDetector<bool>& guard);
// Same length and equalsWith position by position.
bool compareSeq(const TypeList& left, const TypeList& right, RecursionDetector<bool>& guard);

// ---- the leaf walk's table ----
namespace detail {
template <class V, class F>
void flatMapLeafInto(TarnelType* type, F& function, RecursionDetector<std::vector<V>>& guard,
                     std::vector<V>& out) {
  TypeDepthGuard depth;
  const auto walk = [&](TarnelType* child) { flatMapLeafInto<V>(child, function, guard, out); };
  const auto leaf = [&](TarnelType* t) {
    std::vector<V> found = function(t);
    out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  };
  switch (type->kind()) {
  case TypeKind::ObjectType:
    for (KeyValuePairType* p : cast<ObjectType>(type)->properties)
      walk(p);
    return;
  case TypeKind::KeyValuePairType:
    walk(cast<KeyValuePairType>(type)->key);
    walk(cast<KeyValuePairType>(type)->value);
    return;
  case TypeKind::SimpleReferenceType: {
    auto* reference = cast<SimpleReferenceType>(type);
    if (reference->typeParams != nullptr) {
      for (TarnelType* argument : *reference->typeParams)
        walk(argument);
      return;
    }
    std::vector<V> found = guard.resolve(reference, [&](TarnelType* resolved) { return function(resolved); });
    out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return;
  }
  case TypeKind::TypeSelectorType:
    walk(cast<TypeSelectorType>(type)->referencedType);
    return;
  case TypeKind::KeyType:
    walk(cast<KeyType>(type)->name);
    for (NameValuePairType* a : cast<KeyType>(type)->attrs)
      walk(a);
    return;
  case TypeKind::NameValuePairType:
    walk(cast<NameValuePairType>(type)->name);
    walk(cast<NameValuePairType>(type)->value);
    return;
  case TypeKind::TypeType:
    walk(cast<TypeType>(type)->t);
    return;
  case TypeKind::ArrayType:
    walk(cast<ArrayType>(type)->of);
    return;
  case TypeKind::UnionType:
  case TypeKind::IntersectionType:
    for (TarnelType* member : cast<CombinationType>(type)->of)
      walk(member);
    return;
  case TypeKind::FunctionType: {
    const auto* fn = cast<FunctionType>(type);
    if (!fn->overloads.empty()) {
      for (FunctionType* overload : fn->overloads)
        walk(overload);
      return;
    }
    for (const FunctionTypeParameter* p : fn->params)
      walk(p->wtype);
    walk(fn->returnType);
    return;
  }
  default:
    leaf(type);
    return;
  }
}
} // namespace detail

} // namespace korvane::ts::TarnelTypeTraverse

namespace korvane::ts::FunctionTypeHelper {
// Whether a DynamicReturnType (a NothingType) occurs where TarnelTypeTraverse::exists looks:
// references followed, a reference met again inside its own walk counting as not containing it;
// the bounds of type parameters are never looked into.
bool hasDynamicReturn(const TarnelType* type);
bool hasNothingType(const TarnelType* type);
} // namespace korvane::ts::FunctionTypeHelper

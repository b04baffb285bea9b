/*
 * Rebuilds and searches type trees by recursion, with one table of children for rebuilding and one
 * for searching. A rebuild runs through internalTreeMap, which asks the callback and, on null,
 * lets rebuild send the children back into internalTreeMap before deciding whether a new node is
 * needed. A search asks its question of a node first, then hands its own recursion to
 * anyQueryChild for the children. One guard is passed down the whole walk, since it can recognise
 * a reference met again only if it saw the earlier one.
 */
#include "ts/TarnelTypeTraverse.h"

#include <type_traits>

#include "parser/ast/NameIdentifier.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeBuilders.h"
#include "ts/TypeStore.h"

namespace korvane::ts::TarnelTypeTraverse {

namespace {

using Guard = RecursionDetector<TarnelType*>;

// Maps the members of a list; `kept` stays empty (no allocation) while every member comes back
// identical and of the wanted kind, else it holds the kept mapped members. Returns whether the
// list changed.
template <class T, class List>
bool mapList(const List& members, TypeMapping callback, Guard& guard, std::vector<T*>& kept) {
  // Copying starts at the first difference. For members A, B, C where B maps to X, A passes
  // without a copy, B makes kept take the prefix A and then X, and C is pushed even if it came
  // back identical, because changed is already set.
  bool changed = false;
  for (size_t i = 0; i < members.size(); ++i) {
    TarnelType* mapped = internalTreeMap(members[i], callback, guard);
    T* asKind;
    if constexpr (std::is_same_v<T, TarnelType>) {
      asKind = mapped;
    } else {
      // A member that maps to another kind becomes null here, which counts as a change and leaves
      // it out, so a list of properties can shrink.
      asKind = dyn_cast<T>(mapped);
    }
    if (!changed && asKind == members[i])
      continue;
    if (!changed) {
      changed = true;
      kept.reserve(members.size());
      kept.assign(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (asKind != nullptr)
      kept.push_back(asKind);
  }
  return changed;
}

// Null means an absent bound or expected return type and stays null, as internalTreeMap needs a
// real node to read the kind of.
TarnelType* mapOptional(TarnelType* type, TypeMapping callback, Guard& guard) {
  return type != nullptr ? internalTreeMap(type, callback, guard) : nullptr;
}

TarnelType* withLabelOf(TarnelType* rebuilt, const TarnelType* node) {
  return rebuilt->label(node->label());
}

// A function parameter over its mapped type; the default value type is kept as it is.
FunctionTypeParameterList mapParameters(const FunctionTypeParameterList& params, TypeMapping callback,
                                        Guard& guard) {
  FunctionTypeParameterList out;
  out.reserve(params.size());
  for (const FunctionTypeParameter* p : params)
    out.push_back(FunctionTypeParameter::create(p->name, internalTreeMap(p->wtype, callback, guard),
                                                p->optional, p->defaultValueType));
  return out;
}

TarnelType* rebuildFunction(FunctionType* node, TypeMapping callback, Guard& guard) {
  // With overloads, only these are mapped and the outer signature is passed on as it is. An
  // overload that maps to something other than a function type is dropped by mapList.
  if (!node->overloads.empty()) {
    FunctionTypeList kept;
    FunctionTypeList overloads =
        mapList<FunctionType>(node->overloads, callback, guard, kept) ? std::move(kept) : node->overloads;
    return withLabelOf(FunctionType::create(node->typeParams, node->params, node->returnType,
                                            std::move(overloads), node->name, node->customReturnTypeResolver),
                       node);
  }
  // The type parameters themselves are not offered to the callback, only their bounds are. Each
  // new one keeps the name and instance id of the old.
  TypeParameterList typeParams;
  typeParams.reserve(node->typeParams.size());
  for (const TypeParameter* tp : node->typeParams)
    typeParams.push_back(TypeParameter::create(tp->name, mapOptional(tp->top, callback, guard),
                                               mapOptional(tp->bottom, callback, guard), tp->instanceId,
                                               tp->noImplicitBounds()));
  FunctionTypeParameterList params = mapParameters(node->params, callback, guard);
  TarnelType* returnType = internalTreeMap(node->returnType, callback, guard);
  return withLabelOf(FunctionType::create(std::move(typeParams), std::move(params), returnType,
                                          FunctionTypeList(), node->name, node->customReturnTypeResolver),
                     node);
}

// Reached only when the callback gave no answer for the type itself. Unchanged children are reused
// by pointer, so the result can share subtrees with the input, and writing into one may alter the
// other.
TarnelType* rebuild(TarnelType* type, TypeMapping callback, Guard& guard) {
  switch (type->kind()) {
  case TypeKind::ObjectType: {
    auto* node = cast<ObjectType>(type);
    PropertyList kept;
    if (!mapList<KeyValuePairType>(node->properties, callback, guard, kept))
      return node;
    return withLabelOf(ObjectType::create(std::move(kept), node->close, node->ordered), node);
  }
  case TypeKind::KeyValuePairType: {
    auto* node = cast<KeyValuePairType>(type);
    TarnelType* key = internalTreeMap(node->key, callback, guard);
    TarnelType* value = internalTreeMap(node->value, callback, guard);
    if (key == node->key && value == node->value)
      return node;
    return KeyValuePairType::create(key, value, node->optional, node->repeated);
  }
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType:
    return mapReferenceType(cast<ReferenceType>(type), guard, callback);
  case TypeKind::KeyType: {
    auto* node = cast<KeyType>(type);
    TarnelType* name = internalTreeMap(node->name, callback, guard);
    AttributeList kept;
    const bool attrsChanged = mapList<NameValuePairType>(node->attrs, callback, guard, kept);
    if (name == node->name && !attrsChanged)
      return node;
    // When only the name changed, kept is empty, so the attributes must come from the node.
    return KeyType::create(name, attrsChanged ? std::move(kept) : node->attrs);
  }
  case TypeKind::NameValuePairType: {
    auto* node = cast<NameValuePairType>(type);
    TarnelType* name = internalTreeMap(node->name, callback, guard);
    TarnelType* value = internalTreeMap(node->value, callback, guard);
    if (name == node->name && value == node->value)
      return node;
    return NameValuePairType::create(name, value, node->optional);
  }
  case TypeKind::TypeType: {
    auto* node = cast<TypeType>(type);
    TarnelType* t = internalTreeMap(node->t, callback, guard);
    return t == node->t ? node : withLabelOf(TypeType::create(t), node);
  }
  case TypeKind::ArrayType: {
    auto* node = cast<ArrayType>(type);
    TarnelType* of = internalTreeMap(node->of, callback, guard);
    return of == node->of ? node : withLabelOf(ArrayType::create(of), node);
  }
  case TypeKind::UnionType: {
    auto* node = cast<UnionType>(type);
    TypeList mapped;
    if (!mapList<TarnelType>(node->of, callback, guard, mapped))
      return node;
    return withLabelOf(UnionType::create(std::move(mapped)), node);
  }
  case TypeKind::IntersectionType: {
    auto* node = cast<IntersectionType>(type);
    TypeList mapped;
    if (!mapList<TarnelType>(node->of, callback, guard, mapped))
      return node;
    // Folding with intersec merges in a member that maps to an intersection. For A and B, with B
    // mapped to the intersection of C and A, the joined list A, C, A becomes A, C. The list can't
    // be empty here, since a change needs at least one member.
    return TypeBuilders::intersec(mapped);
  }
  case TypeKind::FunctionType:
    return rebuildFunction(cast<FunctionType>(type), callback, guard);
  case TypeKind::DynamicReturnType: {
    auto* node = cast<DynamicReturnType>(type);
    FunctionTypeParameterList params = mapParameters(node->typeParameters, callback, guard);
    TarnelType* expected = mapOptional(node->expectedReturnType, callback, guard);
    return DynamicReturnType::create(std::move(params), node->node, node->typeGraph, node->scope, node->name,
                                     expected, node->resolver);
  }
  default:
    return type;
  }
}

// The node's attributes onto the result that replaces it. A result this thread may not write (a
// published value of a shared store, a table entry) takes them on a copy, which becomes the
// result; a type parameter, its own copy, is then answered as it is.
TarnelType* carryAttributes(const TarnelType* node, TarnelType* result) {
  // Applies to answers of the callback as well as to rebuilt nodes. A writable result is written
  // in place, so one writable object answered for several nodes is written once for each of them.
  if (!isWritable(result)) {
    TarnelType* copy = TarnelTypeCloneHelper::clone(result, result->location());
    if (copy == result)
      return result;
    result = copy;
  }
  TarnelTypeCloneHelper::copyAdditionalTypeInformation(node, result);
  return result;
}

// The two query tables differ in two kinds: `exists` asks a function type with overloads in its
// overloads only and a dynamic return type in its parameters' types; `treeExists` asks neither.
enum class QueryTable { Exists, TreeExists };

// True at the first child of the type, in table order, that `ask` answers true for. A reference's
// child is its resolved type, asked through the guard, whose answer is the answer.
template <class Ask>
bool anyQueryChild(const TarnelType* type, QueryTable table, RecursionDetector<bool>& guard, Ask&& ask) {
  const auto anyOf = [&ask](const auto& members) {
    for (const TarnelType* member : members)
      if (ask(member))
        return true;
    return false;
  };
  const auto anyParameter = [&ask](const FunctionTypeParameterList& params) {
    for (const FunctionTypeParameter* p : params)
      if (ask(p->wtype))
        return true;
    return false;
  };
  switch (type->kind()) {
  case TypeKind::ObjectType:
    return anyOf(cast<ObjectType>(type)->properties);
  case TypeKind::KeyValuePairType:
    return ask(cast<KeyValuePairType>(type)->key) || ask(cast<KeyValuePairType>(type)->value);
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType:
    // The target is asked only when this reference is not already being walked. Otherwise the
    // guard's short-circuit value is the answer, which ends the walk over a recursive type.
    return guard.resolve(cast<ReferenceType>(type),
                         [&ask](const TarnelType* resolved) { return ask(resolved); });
  case TypeKind::KeyType:
    return ask(cast<KeyType>(type)->name) || anyOf(cast<KeyType>(type)->attrs);
  case TypeKind::NameValuePairType:
    return ask(cast<NameValuePairType>(type)->name) || ask(cast<NameValuePairType>(type)->value);
  case TypeKind::TypeType:
    return ask(cast<TypeType>(type)->t);
  case TypeKind::DynamicReturnType:
    return table == QueryTable::Exists && anyParameter(cast<DynamicReturnType>(type)->typeParameters);
  case TypeKind::ArrayType:
    return ask(cast<ArrayType>(type)->of);
  case TypeKind::UnionType:
  case TypeKind::IntersectionType:
    return anyOf(cast<CombinationType>(type)->of);
  case TypeKind::FunctionType: {
    const auto* node = cast<FunctionType>(type);
    // For Exists, the overloads stand in for the outer signature. For TreeExists, the outer
    // parameters and return type are asked even when overloads are present.
    if (table == QueryTable::Exists && !node->overloads.empty())
      return anyOf(node->overloads);
    return anyParameter(node->params) || ask(node->returnType);
  }
  default:
    return false;
  }
}

} // namespace

TarnelType* internalTreeMap(TarnelType* type, TypeMapping callback, Guard& guard) {
  TypeDepthGuard depth;
  // The callback comes before the children, so its answer also decides whether the inside is
  // walked. Answering the type itself keeps the whole subtree and skips carryAttributes, while
  // null asks for a rebuild. If it answers X for A and null otherwise, an array of A becomes a new
  // array of X, and an array of B comes back as the same object.
  TarnelType* result = callback(type);
  if (result == nullptr)
    result = rebuild(type, callback, guard);
  return result == type ? result : carryAttributes(type, result);
}

TarnelType* treeMap(TarnelType* type, TypeMapping callback) {
  Guard guard = TypeBuilders::createRecursionDetector();
  return internalTreeMap(type, callback, guard);
}

TarnelType* treeMap(TarnelType* type, TypeMapping callback, Guard& guard) {
  return internalTreeMap(type, callback, guard);
}

TarnelType* mapReferenceType(ReferenceType* reference, Guard& guard, TypeMapping callback) {
  if (auto* selector = dyn_cast<TypeSelectorType>(reference)) {
    TarnelType* mapped = internalTreeMap(selector->referencedType, callback, guard);
    auto* mappedReference = dyn_cast<ReferenceType>(mapped);
    // A selection needs a reference to select from: one that maps to anything else stays as it is.
    if (mapped == selector->referencedType || mappedReference == nullptr)
      return selector;
    return TypeSelectorType::create(selector->refPrefix, selector->refName, mappedReference,
                                    selector->referenceResolver);
  }
  auto* named = cast<SimpleReferenceType>(reference);
  TarnelTypeReferenceResolver* resolver = named->typeRef->refResolver();
  // Type arguments are mapped without resolving the reference. One that has arguments but no
  // resolver can't be given a new target, so it goes on to the guard below.
  if (named->typeParams != nullptr && resolver != nullptr) {
    TypeList mapped;
    if (!mapList<TarnelType>(*named->typeParams, callback, guard, mapped))
      return named;
    // The list is made in the type store because the new reference and its new target are both
    // given a pointer to it, which must stay valid after this call.
    auto* arguments = TypeStoreScope::currentStore().make<TypeList>(std::move(mapped));
    return SimpleReferenceType::create(named->refName, arguments,
                                       DefaultTypeReference::create(named->refName, arguments, resolver));
  }
  // Only a reference to a type parameter is followed. Every other reference is answered as
  // itself, never as a reference to the same declaration met earlier in the walk (null stands
  // for "the reference being mapped" in the guard's results).
  TarnelType* result = guard.resolve(named, [&](TarnelType* resolved) -> TarnelType* {
    // Under a callback that answers X for type parameter T, a reference to T ends as X, while a
    // reference to an object type gives null here and is returned unchanged.
    return isa<TypeParameter>(resolved) ? internalTreeMap(resolved, callback, guard) : nullptr;
  });
  return result != nullptr ? result : named;
}

bool exists(const TarnelType* type, TypePredicate predicate, RecursionDetector<bool>& guard) {
  TypeDepthGuard depth;
  if (predicate(type))
    return true;
  return anyQueryChild(type, QueryTable::Exists, guard,
                       [&](const TarnelType* child) { return exists(child, predicate, guard); });
}

bool treeExists(const TarnelType* type, TypeQuery callback, RecursionDetector<bool>& guard) {
  TypeDepthGuard depth;
  // An answer of false closes only this subtree. In a union of A and B, false at A still leaves B
  // to be asked, and true there makes the whole answer true.
  if (const std::optional<bool> answer = callback(type))
    return *answer;
  return anyQueryChild(type, QueryTable::TreeExists, guard,
                       [&](const TarnelType* child) { return treeExists(child, callback, guard); });
}

// The value is captured by copy because the guard outlives this call. With false, a repeated
// reference adds nothing and the other parts of the type decide; with true, a single repeat would
// make the whole search true.
RecursionDetector<bool> createQueryGuard(bool value) {
  return RecursionDetector<bool>(
      [value](const parser::ast::NameIdentifier*, DeferredResult<bool>) { return value; });
}

// Each call makes its own guard, so no state passes from one query to the next. A bare type
// parameter answers true at once.
bool containsTypeParameter(const TarnelType* type) {
  RecursionDetector<bool> guard = createQueryGuard(false);
  return exists(
      type, [](const TarnelType* t) { return isa<TypeParameter>(t); }, guard);
}

} // namespace korvane::ts::TarnelTypeTraverse

namespace korvane::ts::FunctionTypeHelper {

bool hasDynamicReturn(const TarnelType* type) {
  RecursionDetector<bool> guard = TarnelTypeTraverse::createQueryGuard(false);
  return TarnelTypeTraverse::exists(
      type, [](const TarnelType* t) { return isa<DynamicReturnType>(t); }, guard);
}

// The search ends at the first match, which may lie deep in a parameter or property and not just
// in the return type.
bool hasNothingType(const TarnelType* type) {
  RecursionDetector<bool> guard = TarnelTypeTraverse::createQueryGuard(false);
  return TarnelTypeTraverse::exists(
      type, [](const TarnelType* t) { return isa<NothingType>(t); }, guard);
}

} // namespace korvane::ts::FunctionTypeHelper

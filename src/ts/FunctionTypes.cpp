/*
 * Defines how function types, their parameters, type parameters and results computed per call are
 * built, compared, hashed and read field by field. The create functions place each object in the
 * current type store, and the type constructors pass every type they hold to checkField. For each
 * class, equality, hash and productElement cover the same fields, and they have to change
 * together: values that compare equal must also hash equal. Parameters are not types themselves,
 * so they carry their own equals and hashCode, which the function types call for their lists. The
 * helper at the end makes placeholder type parameters and requests the typed body of a function
 * literal.
 */
#include "ts/FunctionTypes.h"

#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "scope/ScopesNavigator.h"
#include "ts/PlainTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

namespace {

using hashing::identityHash;
// An absent value and a present 0 both hash to 0. That is only a collision, because equality
// compares the optionals themselves.
uint32_t optionalIntHash(const std::optional<int32_t>& v) {
  return v ? static_cast<uint32_t>(*v) : 0u;
}
// Turns a null pointer into the empty element, so that a reader of the fields sees "none" and not
// a null type.
ProductElement optionalType(TarnelType* t) {
  return t ? ProductElement(t) : ProductElement(std::monostate{});
}

// Order counts: [A, B] differs from [B, A]. The size test comes first so that b[i] stays in range.
template <class List, class Eq> bool listEquals(const List& a, const List& b, Eq&& eq) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!eq(a[i], b[i]))
      return false;
  return true;
}
bool typeEq(const TarnelType* a, const TarnelType* b) {
  return optionalTypeEquals(a, b);
}
// Two nulls are equal. A null on the right only is left to equals, which answers false for it.
bool paramEq(const FunctionTypeParameter* a, const FunctionTypeParameter* b) {
  return a == nullptr ? b == nullptr : a->equals(b);
}
uint32_t typeHash(const TarnelType* t) {
  return optionalTypeHash(t);
}
// Null hashes to 0, in step with paramEq, which treats two nulls as equal.
uint32_t paramHash(const FunctionTypeParameter* p) {
  return p ? static_cast<uint32_t>(p->hashCode()) : 0u;
}

} // namespace

// ---- parameters ----

const FunctionTypeParameter* FunctionTypeParameter::create(utils::TextView name, TarnelType* wtype,
                                                           bool optional, TarnelType* defaultValueType) {
  return TypeStoreScope::currentStore().make<FunctionTypeParameter>(name, wtype, optional, defaultValueType);
}

// The name takes part, so `(x: A)` and `(y: A)` are different parameters even though they accept
// the same values.
bool FunctionTypeParameter::equals(const FunctionTypeParameter* other) const {
  if (other == this)
    return true;
  if (other == nullptr)
    return false;
  // Placed after the cheap exits, since only the comparisons below can recurse: a parameter whose
  // type is a function type comes back here for that function's parameters.
  TypeDepthGuard guard;
  return name == other->name && typeEq(wtype, other->wtype) && optional == other->optional &&
         typeEq(defaultValueType, other->defaultValueType);
}

// Computed anew on every call, descending into both types; the guard covers that recursion just as
// in equals.
int32_t FunctionTypeParameter::hashCode() const {
  TypeDepthGuard guard;
  return hashing::ProductHasher()
      .add(hashing::textHash(name))
      .add(typeHash(wtype))
      .add(hashing::boolHash(optional))
      .add(typeHash(defaultValueType))
      .finish();
}

// Valid indexes are 0 to 3. The type is handed out as it is, while a missing default becomes the
// empty element.
ProductElement FunctionTypeParameter::productElement(int index) const {
  switch (index) {
  case 0:
    return name;
  case 1:
    return wtype;
  case 2:
    return optional;
  case 3:
    return optionalType(defaultValueType);
  default:
    throwProductIndex(index);
  }
}

// A required parameter `x` with neither type nor default prints as
// `FunctionTypeParameter(x,null,false,None)`.
utils::Text FunctionTypeParameter::toString() const {
  utils::Text s = u"FunctionTypeParameter(" + name + u"," +
                  (wtype ? wtype->toString() : utils::Text(u"null")) + u"," +
                  (optional ? u"true" : u"false") + u",";
  s += defaultValueType ? u"Some(" + defaultValueType->toString() + u")" : utils::Text(u"None");
  return s + u")";
}

// ---- function types ----

FunctionType::FunctionType(TypeParameterList typeParams, FunctionTypeParameterList params,
                           TarnelType* returnType, FunctionTypeList overloads,
                           std::optional<utils::Text> name,
                           const CustomTypeResolver* customReturnTypeResolver)
    : TarnelType(KIND), typeParams(std::move(typeParams)), params(std::move(params)), returnType(returnType),
      overloads(std::move(overloads)), name(std::move(name)),
      customReturnTypeResolver(customReturnTypeResolver) {
  // `this->` matters here: the constructor's arguments have the same names as the members and have
  // already been moved from, so a loop over the bare name would not see the stored elements.
  for (const TarnelType* t : this->typeParams)
    checkField(t);
  // A parameter is not a type, so its two types are checked one by one. Entries are dereferenced
  // without a test, so the list must hold no null parameter.
  for (const FunctionTypeParameter* p : this->params) {
    checkField(p->wtype);
    checkField(p->defaultValueType);
  }
  checkField(returnType);
  for (const TarnelType* t : this->overloads)
    checkField(t);
}

// The lists and the name are taken by value and moved on, so a caller that passes temporaries pays
// for no copy.
FunctionType* FunctionType::create(TypeParameterList typeParams, FunctionTypeParameterList params,
                                   TarnelType* returnType, FunctionTypeList overloads,
                                   std::optional<utils::Text> name,
                                   const CustomTypeResolver* customReturnTypeResolver) {
  return TypeStoreScope::currentStore().make<FunctionType>(std::move(typeParams), std::move(params),
                                                           returnType, std::move(overloads), std::move(name),
                                                           customReturnTypeResolver);
}

// The copy gets lists of its own, but the types and parameters in them are the same objects as in
// the original.
TarnelType* FunctionType::cloneType() const {
  return create(typeParams, params, returnType, overloads, name, customReturnTypeResolver);
}

ProductElement FunctionType::productElement(int index) const {
  switch (index) {
  case 0:
    // The lists are given by address, so the element is usable only while this type lives.
    return &typeParams;
  case 1:
    return &params;
  case 2:
    return returnType;
  case 3:
    return &overloads;
  case 4:
    return optionalText(name);
  case 5:
    return customReturnTypeResolver ? ProductElement(static_cast<const void*>(customReturnTypeResolver))
                                    : ProductElement(std::monostate{});
  default:
    throwProductIndex(index);
  }
}

// The cast is unchecked: the caller must already know that `other` is a function type too.
bool FunctionType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const FunctionType&>(other);
  // Overloads are compared in order, and the resolver by address, so two types alike in all else
  // differ if their resolvers are different objects.
  return listEquals(typeParams, o.typeParams, typeEq) && listEquals(params, o.params, paramEq) &&
         typeEq(returnType, o.returnType) && listEquals(overloads, o.overloads, typeEq) && name == o.name &&
         customReturnTypeResolver == o.customReturnTypeResolver;
}

int32_t FunctionType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(hashing::listHash(typeParams, typeHash))
      .add(hashing::listHash(params, paramHash))
      .add(typeHash(returnType))
      .add(hashing::listHash(overloads, typeHash))
      .add(hashing::optionalTextHash(name))
      .add(customReturnTypeResolver ? identityHash(customReturnTypeResolver) : 0u)
      .finish();
}

// ---- type parameters ----

TypeParameter::TypeParameter(utils::TextView name, TarnelType* top, TarnelType* bottom,
                             std::optional<int32_t> instanceId, bool noImplicitBounds)
    : TarnelType(KIND), name(name), top(top), bottom(bottom), instanceId(instanceId),
      noImplicitBounds_(noImplicitBounds) {
  // setNoImplicitBounds can change a field that takes part in the hash after construction, so a
  // remembered hash could go stale.
  disableHashCache();
  checkField(top);
  checkField(bottom);
}

TypeParameter* TypeParameter::create(utils::TextView name, TarnelType* top, TarnelType* bottom,
                                     std::optional<int32_t> instanceId, bool noImplicitBounds) {
  return TypeStoreScope::currentStore().make<TypeParameter>(name, top, bottom, instanceId, noImplicitBounds);
}

// A type parameter is never copied by cloning.
TarnelType* TypeParameter::cloneType() const {
  // The caller receives the shared object itself, so a later setNoImplicitBounds on the "clone"
  // shows everywhere this parameter is used.
  return const_cast<TypeParameter*>(this);
}

// Changes both equality and hash, so a parameter used as a key in a hashed container must not be
// altered while it is there.
void TypeParameter::setNoImplicitBounds(bool value) {
  checkWritable();
  // Relaxed order makes the flag itself free of data races but publishes no other writes to a
  // thread that reads it.
  noImplicitBounds_.store(value, std::memory_order_relaxed);
}

ProductElement TypeParameter::productElement(int index) const {
  switch (index) {
  case 0:
    return name;
  case 1:
    return optionalType(top);
  case 2:
    return optionalType(bottom);
  case 3:
    // Unlike in the hash, an instance id of 0 and a missing id stay distinct here.
    return instanceId ? ProductElement(*instanceId) : ProductElement(std::monostate{});
  case 4:
    return noImplicitBounds();
  default:
    throwProductIndex(index);
  }
}

// The instance id separates parameters of the same name: `T` with id 1 is not equal to `T` with id
// 2, nor to a `T` without an id.
bool TypeParameter::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const TypeParameter&>(other);
  return name == o.name && typeEq(top, o.top) && typeEq(bottom, o.bottom) && instanceId == o.instanceId &&
         noImplicitBounds() == o.noImplicitBounds();
}

// Reads the flag at the time of the call, so the result can differ before and after
// setNoImplicitBounds.
int32_t TypeParameter::fieldsHash() const {
  return hashing::ProductHasher()
      .add(hashing::textHash(name))
      .add(typeHash(top))
      .add(typeHash(bottom))
      .add(optionalIntHash(instanceId))
      .add(hashing::boolHash(noImplicitBounds()))
      .finish();
}

// ---- dynamic result types ----

DynamicReturnType::DynamicReturnType(FunctionTypeParameterList typeParameters,
                                     const parser::ast::FunctionNode* node, const TypeGraph* typeGraph,
                                     const scope::ScopesNavigator* scope, std::optional<utils::Text> name,
                                     TarnelType* expectedReturnType, const ReferenceResolver* resolver)
    : TarnelType(KIND), typeParameters(std::move(typeParameters)), node(node), typeGraph(typeGraph),
      scope(scope), name(std::move(name)), expectedReturnType(expectedReturnType), resolver(resolver) {
  // As in FunctionType, this walks the member and not the moved-from argument, and expects no null
  // parameter.
  for (const FunctionTypeParameter* p : this->typeParameters) {
    checkField(p->wtype);
    checkField(p->defaultValueType);
  }
  checkField(expectedReturnType);
}

// Node, graph, navigator and resolver are kept as plain pointers; they must stay alive for as long
// as a body may still be requested through this type.
DynamicReturnType* DynamicReturnType::create(FunctionTypeParameterList typeParameters,
                                             const parser::ast::FunctionNode* node,
                                             const TypeGraph* typeGraph, const scope::ScopesNavigator* scope,
                                             std::optional<utils::Text> name, TarnelType* expectedReturnType,
                                             const ReferenceResolver* resolver) {
  return TypeStoreScope::currentStore().make<DynamicReturnType>(
      std::move(typeParameters), node, typeGraph, scope, std::move(name), expectedReturnType, resolver);
}

// The clone keeps the same literal and graph, which are part of the key in FunctionSubGraphs, so
// for equal parameter types it finds the sub-graph already made for the original.
TarnelType* DynamicReturnType::cloneType() const {
  return create(typeParameters, node, typeGraph, scope, name, expectedReturnType, resolver);
}

ProductElement DynamicReturnType::productElement(int index) const {
  switch (index) {
  case 0:
    return &typeParameters;
  case 1:
    // A missing node becomes the empty element, whereas a missing graph, navigator or resolver is
    // handed out as a null address.
    return node ? ProductElement(static_cast<const parser::ast::AstNode*>(node))
                : ProductElement(std::monostate{});
  case 2:
    return static_cast<const void*>(typeGraph);
  case 3:
    return static_cast<const void*>(scope);
  case 4:
    return optionalText(name);
  case 5:
    return optionalType(expectedReturnType);
  case 6:
    return static_cast<const void*>(resolver);
  default:
    throwProductIndex(index);
  }
}

// The node is compared by its own equals, but graph, navigator and resolver by address: the same
// function text typed in two graphs gives two unequal types.
bool DynamicReturnType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const DynamicReturnType&>(other);
  const auto* a = static_cast<const parser::ast::AstNode*>(node);
  const auto* b = static_cast<const parser::ast::AstNode*>(o.node);
  return listEquals(typeParameters, o.typeParameters, paramEq) &&
         (a == nullptr ? b == nullptr : a->equals(b)) && typeGraph == o.typeGraph && scope == o.scope &&
         name == o.name && typeEq(expectedReturnType, o.expectedReturnType) && resolver == o.resolver;
}

int32_t DynamicReturnType::fieldsHash() const {
  const auto* n = static_cast<const parser::ast::AstNode*>(node);
  return hashing::ProductHasher()
      .add(hashing::listHash(typeParameters, paramHash))
      .add(n ? hashing::fold(n->hash()) : 0u)
      .add(identityHash(typeGraph))
      .add(identityHash(scope))
      .add(hashing::optionalTextHash(name))
      .add(typeHash(expectedReturnType))
      .add(identityHash(resolver))
      .finish();
}

// ---- helper ----

TypeParameter* FunctionTypeHelper::createDynamicParameter(int32_t index) {
  // Index 2 gives `Undefined2`, without bounds or instance id. A second call with the same index
  // makes another object that compares equal to the first.
  return TypeParameter::create(u"Undefined" + utils::toText(index), nullptr, nullptr, std::nullopt, false);
}

bool FunctionTypeHelper::isDynamicTypeParameter(const TarnelType* type) {
  const auto* p = dyn_cast<TypeParameter>(type);
  // The name prefix is the only mark of a placeholder, so it must stay the same text as in
  // createDynamicParameter.
  return p != nullptr && p->name.starts_with(u"Undefined");
}

// Types the body for the declared parameter types, not for the arguments of a call: `(a: A, b: B)`
// requests it for [A, B]. The result can be null, for instance when FunctionSubGraphs has reached
// its nesting cap, so callers must test it.
const TypeGraph* FunctionTypeHelper::getFunctionSubGraphFor(const DynamicReturnType& dynamicReturnType,
                                                            TarnelTypeResolutionContext& context) {
  TypeList parameterTypes;
  parameterTypes.reserve(dynamicReturnType.typeParameters.size());
  for (const FunctionTypeParameter* p : dynamicReturnType.typeParameters)
    parameterTypes.push_back(p->wtype);
  return context.functionSubGraphFor(dynamicReturnType, parameterTypes);
}

} // namespace korvane::ts

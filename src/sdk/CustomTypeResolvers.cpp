/*
 * Computes result types that depend on the argument types of a call: mapping or reducing with a
 * callback, removing keys from an object, negating a boolean and picking a property by position.
 * Each resolver is a constant singleton whose resolve looks through references before it inspects
 * a type. Key removal runs in layers: the "--" resolver splits unions of objects and hands the
 * element type of the key array to the object-minus-key resolver, which gathers the names to
 * remove, and removeAll then filters the properties in one pass. An open object without properties
 * is the common answer when nothing is known about the properties.
 */
#include "sdk/CustomTypeResolvers.h"

#include <unordered_map>

#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"

namespace korvane::sdk {

using namespace ts;

namespace {

ObjectType* emptyOpenObject() {
  return ObjectType::create({}, false, false);
}

// The type at the end of its chain of references; null for an alias cycle.
TarnelType* followed(TarnelType* type) {
  return resolveReferenceChain(type);
}

// A copy of the property (same key, value and optional flag, never repeated) in a closed object of
// its own. The value keeps its parent key: it is copied when it sits under another key.
ObjectType* onePropertyObject(const KeyValuePairType* property) {
  TarnelType* value = property->value;
  // A key that is not a KeyType counts as no parent key, so a value that still carries a parent
  // key is copied in that case too.
  const TarnelType* key = isa<KeyType>(property->key) ? property->key : nullptr;
  if (value->parentKey() != key)
    value = copyWithAttributes(value);
  return ObjectType::create({KeyValuePairType::create(property->key, value, property->optional, false)}, true,
                            false);
}

} // namespace

// ---- mapObject ----

const MapObjectCustomTypeResolver& MapObjectCustomTypeResolver::instance() {
  static constexpr MapObjectCustomTypeResolver one;
  return one;
}

// Accepts any parameters; whether the arguments have a usable shape is decided in resolve, which
// can still answer null.
bool MapObjectCustomTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                            TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

// A callback result that is null, an alias cycle or not an object gives an empty list, so that
// property adds nothing to the joined answer and the others still count.
PropertyList MapObjectCustomTypeResolver::getObjectProps(TarnelType* result) {
  if (result == nullptr)
    return {};
  const auto* object = dyn_cast<ObjectType>(followed(result));
  return object != nullptr ? object->properties : PropertyList{};
}

TarnelType* MapObjectCustomTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& node,
                                                 TarnelTypeResolutionContext& ctx) const {
  // Null means no answer: too few arguments, or a second one that is not a function. A first
  // argument that is not an object still gives an open object, since the callback is known but the
  // properties to map are not.
  if (argumentTypes.size() < 2)
    return nullptr;
  auto* callback = dyn_cast<FunctionType>(followed(argumentTypes[1]));
  if (callback == nullptr)
    return nullptr;
  const auto* object = dyn_cast<ObjectType>(followed(argumentTypes[0]));
  if (object == nullptr)
    return emptyOpenObject();
  // The per-property objects are open and unordered; their properties joined in property order
  // make the answer.
  PropertyList joined;
  for (const KeyValuePairType* property : object->properties) {
    // The callback is resolved once per property, with the value first, the key second and a
    // number for the position. For {a: String, b: Number} and a callback that swaps in a new key,
    // two calls give two one-property objects, joined into one object with two properties. Equal
    // keys are not merged here.
    TarnelType* result = resolvers::FunctionCallNodeResolver::resolveReturnType(
        callback, {property->value, property->key, NumberType::create()}, {}, node, ctx);
    const PropertyList props = getObjectProps(result);
    joined.insert(joined.end(), props.begin(), props.end());
  }
  return ObjectType::create(std::move(joined), false, false);
}

// ---- reduce ----

const ReduceCustomTypeResolver& ReduceCustomTypeResolver::instance() {
  static constexpr ReduceCustomTypeResolver one;
  return one;
}

bool ReduceCustomTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                         TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

TarnelType* ReduceCustomTypeResolver::combine(TarnelType* initial, TarnelType* candidate) {
  return TypeHelper::instance().unify({initial, candidate});
}

// The accumulator's starting type comes from the default value of the callback's second parameter,
// not from an argument of the call. A callback with one parameter, or without that default, gives
// null.
TarnelType* ReduceCustomTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& node,
                                              TarnelTypeResolutionContext& ctx) const {
  if (argumentTypes.size() < 2)
    return nullptr;
  auto* callback = dyn_cast<FunctionType>(followed(argumentTypes[1]));
  if (callback == nullptr || callback->params.size() < 2)
    return nullptr;
  TarnelType* initial = callback->params[1]->defaultValueType;
  if (initial == nullptr)
    return nullptr;
  // Without an element type for the first argument the callback is still resolved, with Any as its
  // item, so its result can contribute to the answer.
  TarnelType* element = TypeHelper::instance().getArrayType(argumentTypes[0]);
  if (element == nullptr)
    element = AnyType::create();
  // The callback is resolved a single time, with the accumulator at its initial type; the combined
  // type is not fed back into it. With a Number default and a callback that returns String, the
  // answer is Number and String unified.
  TarnelType* candidate =
      resolvers::FunctionCallNodeResolver::resolveReturnType(callback, {element, initial}, {}, node, ctx);
  return candidate != nullptr ? combine(initial, candidate) : nullptr;
}

// ---- object -- keys ----

const RemoveKeysObjectCustomTypeResolver& RemoveKeysObjectCustomTypeResolver::instance() {
  static constexpr RemoveKeysObjectCustomTypeResolver one;
  return one;
}

// Applies to exactly two parameters: the first assignable to an open object, the second to an
// array of name keys or, failing that, an array of strings. These are the declared parameter
// types, which lets one overload of "--" be told from another.
bool RemoveKeysObjectCustomTypeResolver::appliesTo(const FunctionTypeParameterList& parameters,
                                                   TarnelTypeResolutionContext& ctx) const {
  if (parameters.size() != 2)
    return false;
  const TypeHelper& helper = TypeHelper::instance();
  // Each probe has its own collector, dropped on return, so messages gathered while a candidate is
  // tried out don't reach the caller.
  const auto assignable = [&](TarnelType* source, TarnelType* target) {
    parser::MessageCollector collector;
    return helper.canBeAssignedTo(source, target, &ctx, false, collector);
  };
  if (!assignable(parameters[0]->wtype, emptyOpenObject()))
    return false;
  if (assignable(parameters[1]->wtype, ArrayType::create(KeyType::create(NameType::create(), {}))))
    return true;
  return assignable(parameters[1]->wtype, ArrayType::create(StringType::create()));
}

TarnelType* RemoveKeysObjectCustomTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& /*node*/,
                                                        TarnelTypeResolutionContext& ctx) const {
  if (argumentTypes.size() < 2)
    return nullptr;
  return resolve(argumentTypes[0], argumentTypes[1], ctx);
}

// Splits a union of objects and subtracts the keys from each member, so the members stay distinct:
// {a, b} | {a, c} without "a" is unified from {b} and {c}. A member that is neither object nor
// union contributes an empty open object.
TarnelType* RemoveKeysObjectCustomTypeResolver::resolve(TarnelType* objectType, TarnelType* keysType,
                                                        TarnelTypeResolutionContext& ctx) const {
  TypeDepthGuard depth;
  TarnelType* object = followed(objectType);
  if (object == nullptr)
    return emptyOpenObject();
  if (isa<ObjectType>(object)) {
    const auto* keys = dyn_cast<ArrayType>(keysType);
    if (keys == nullptr)
      return emptyOpenObject();
    // The element type stands for all keys in the array at once. For an array of "a" | "b" it is a
    // union, and both names are removed.
    return ObjectSubtractionTypeResolver::instance().resolve(object, keys->of, ctx);
  }
  if (const auto* alternatives = dyn_cast<UnionType>(object)) {
    TypeList answers;
    // Members without an answer are left out, which happens when the subtraction can't turn the
    // key type into names.
    for (TarnelType* member : alternatives->of)
      if (TarnelType* answer = resolve(member, keysType, ctx))
        answers.push_back(answer);
    return TypeHelper::instance().unify(answers);
  }
  return emptyOpenObject();
}

// ---- object - key ----

namespace {

// A name to remove: its local name and its namespace (null: none, which selects any namespace).
struct RemovedName {
  utils::TextView local;
  const std::optional<utils::Text>* ns;
};
using RemovedNameList = std::vector<RemovedName>;

// The entry borrows from the name: the local part is a view and the namespace a pointer into it.
// The QName must therefore outlive every list and map built from the entry.
RemovedName removedName(const parser::ast::QName& name) {
  return {name.name, name.ns ? &name.ns : nullptr};
}

// The names a coerced key type removes: a name's literal, a union's members' names (members
// coerced again, as a fold over them would). `answered` tells whether some part names a name at
// all (with or without literal), which is when the fold changes the object.
void collectRemovedNames(TarnelType* coerced, TarnelTypeResolutionContext& ctx, RemovedNameList& names,
                         bool& answered) {
  TypeDepthGuard depth;
  if (const auto* name = dyn_cast<NameType>(coerced)) {
    // Set even when the name has no literal. A union of the name "a" and a name without a literal
    // leaves one entry in the list; a lone name without a literal leaves none, yet still counts as
    // answered.
    answered = true;
    if (name->value != nullptr)
      names.push_back(removedName(*name->value));
    return;
  }
  if (const auto* alternatives = dyn_cast<UnionType>(coerced)) {
    for (TarnelType* member : alternatives->of) {
      // A member that can't be coerced to a name is skipped and the rest of the union still
      // counts. The recursion handles a member whose coercion is again a union.
      TarnelType* memberName = TypeCoercer::coerce(NameType::create(), member, &ctx);
      if (memberName != nullptr)
        collectRemovedNames(memberName, ctx, names, answered);
    }
  }
}

// The names by local name, for one lookup per property.
// For one local name: whether it is removed in every namespace, else the namespaces it is removed in.
struct RemovedLocalName {
  bool anyNamespace = false;
  std::vector<const std::optional<utils::Text>*> namespaces;
};
using RemovedNames = std::unordered_map<utils::TextView, RemovedLocalName>;

bool removed(const KeyValuePairType* property, const RemovedNames& names) {
  // A property whose key has no literal name can't be matched against a list of names, so it is
  // kept.
  const parser::ast::QName* name = literalKeyName(property);
  if (name == nullptr)
    return false;
  auto it = names.find(utils::TextView(name->name));
  if (it == names.end())
    return false;
  // As QName::selectedBy: a name without namespace selects on the local name alone.
  if (it->second.anyNamespace)
    return true;
  // Listed namespaces are present and compared by value. Removing "a" in namespace n1 drops that
  // property but keeps an "a" in n2 and an "a" without a namespace.
  for (const std::optional<utils::Text>* ns : it->second.namespaces)
    if (name->ns == *ns)
      return true;
  return false;
}

// The object without every property some name selects, in one pass over its properties.
TarnelType* removeAll(TarnelType* objectType, const RemovedNameList& names) {
  TarnelType* type = objectType;
  // Unwraps until the type is neither a type parameter nor a reference, since one can lead to the
  // other. A parameter is read as its upper bound, else its lower bound, else Any, which ends as
  // an empty open object below. The depth guard belongs to the loop body, so it is released on
  // every pass.
  for (;;) {
    TypeDepthGuard depth;
    if (const auto* parameter = dyn_cast<TypeParameter>(type)) {
      type = parameter->top != nullptr      ? parameter->top
             : parameter->bottom != nullptr ? parameter->bottom
                                            : AnyType::create();
      continue;
    }
    if (isa<ReferenceType>(type)) {
      type = followed(type);
      if (type == nullptr)
        return emptyOpenObject();
      continue;
    }
    break;
  }
  const auto* object = dyn_cast<ObjectType>(type);
  if (object == nullptr)
    return emptyOpenObject();
  RemovedNames byLocalName;
  byLocalName.reserve(names.size());
  for (const RemovedName& name : names) {
    // Names with the same local part share one entry. If "a" is listed both without a namespace
    // and in n1, the entry holds both facts, and the first one decides in removed().
    RemovedLocalName& entry = byLocalName[name.local];
    if (name.ns == nullptr)
      entry.anyNamespace = true;
    else
      entry.namespaces.push_back(name.ns);
  }
  PropertyList remaining;
  remaining.reserve(object->properties.size());
  for (KeyValuePairType* property : object->properties)
    if (!removed(property, byLocalName))
      remaining.push_back(property);
  // The remaining properties are the same nodes in their old order, and the result is closed
  // exactly when the source was. Removing "a" and "c" from a closed {a, b, c} gives a closed {b};
  // an empty list of names gives an equal set of properties.
  return ObjectType::create(std::move(remaining), object->close, false);
}

} // namespace

const ObjectSubtractionTypeResolver& ObjectSubtractionTypeResolver::instance() {
  static constexpr ObjectSubtractionTypeResolver one;
  return one;
}

bool ObjectSubtractionTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                              TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

TarnelType* ObjectSubtractionTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& /*node*/,
                                                   TarnelTypeResolutionContext& ctx) const {
  if (argumentTypes.size() < 2)
    return nullptr;
  return resolve(argumentTypes[0], argumentTypes[1], ctx);
}

// The union test looks through references and comes before any coercion, so an alias of a union
// also takes the member-by-member path. A single key is coerced whole, and null is returned if the
// outcome is neither a name nor a union.
TarnelType* ObjectSubtractionTypeResolver::resolve(TarnelType* objectType, TarnelType* keyType,
                                                   TarnelTypeResolutionContext& ctx) const {
  TypeDepthGuard depth;
  TarnelType* key = followed(keyType);
  if (const auto* alternatives = dyn_cast<UnionType>(key))
    return removeUnionOfKeys(objectType, *alternatives, ctx);
  TarnelType* coerced = TypeCoercer::coerce(NameType::create(), keyType, &ctx);
  if (coerced == nullptr)
    return nullptr;
  if (const auto* name = dyn_cast<NameType>(coerced))
    return doResolve(objectType, name, ctx);
  if (!isa<UnionType>(coerced))
    return nullptr;
  // Reached when the key was not a union itself but its coercion produced one.
  return removeAllCoerced(objectType, coerced, ctx);
}

// Folding member by member would rebuild the object once per member; the names are gathered
// first and removed together, which gives the same object.
TarnelType* ObjectSubtractionTypeResolver::removeAllCoerced(TarnelType* objectType, TarnelType* coerced,
                                                            TarnelTypeResolutionContext& ctx) const {
  RemovedNameList names;
  bool answered = false;
  collectRemovedNames(coerced, ctx, names, answered);
  // With no name found the object is handed back as it is, whereas removeUnionOfKeys answers null
  // in the same situation.
  return answered ? removeAll(objectType, names) : objectType;
}

// A union of keys is coerced to names member by member: coercing it whole would bring it into its
// normal form, which compares every pair of names, and only drops repeated names. Strings and
// numbers coerce to the name of their literal (any name without one, which removes nothing),
// names stay as they are, other members go through the coercion.
TarnelType* ObjectSubtractionTypeResolver::removeUnionOfKeys(TarnelType* objectType, const UnionType& keys,
                                                             TarnelTypeResolutionContext& ctx) const {
  RemovedNameList names;
  bool answered = false;
  for (TarnelType* member : keys.of) {
    // A literal goes in without a namespace, so it removes that local name in any namespace. For
    // "a" | String the list holds just "a": the plain String marks the union as answered and
    // removes nothing. A UriType is kept out of this shortcut and goes through the coercion.
    if (const auto* text = dyn_cast<LiteralTextType>(member); text != nullptr && !isa<UriType>(member)) {
      answered = true;
      if (text->value)
        names.push_back({*text->value, nullptr});
      continue;
    }
    TarnelType* coerced =
        isa<NameType>(member) ? member : TypeCoercer::coerce(NameType::create(), member, &ctx);
    if (coerced != nullptr)
      collectRemovedNames(coerced, ctx, names, answered);
  }
  return answered ? removeAll(objectType, names) : nullptr;
}

// A name without a literal could be any key, so no particular property can be dropped: the list
// stays empty and the result keeps all properties.
TarnelType* ObjectSubtractionTypeResolver::doResolve(TarnelType* objectType, const NameType* nameType,
                                                     TarnelTypeResolutionContext& /*ctx*/) const {
  RemovedNameList names;
  if (nameType->value != nullptr)
    names.push_back(removedName(*nameType->value));
  return removeAll(objectType, names);
}

// ---- not ----

const NotTypeResolver& NotTypeResolver::instance() {
  static constexpr NotTypeResolver one;
  return one;
}

bool NotTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

TarnelType* NotTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& /*node*/,
                                     TarnelTypeResolutionContext& /*ctx*/) const {
  // A missing or non-boolean operand still gives a Boolean, with no known value and no
  // constraints.
  const auto* boolean = argumentTypes.empty() ? nullptr : dyn_cast<BooleanType>(followed(argumentTypes[0]));
  if (boolean == nullptr)
    return BooleanType::create(std::nullopt, VariableConstraints::createEmpty());
  // A known value is flipped, so a literal true gives a literal false; an unknown one stays
  // unknown.
  std::optional<bool> negated;
  if (boolean->value)
    negated = !*boolean->value;
  const VariableConstraints* constraints = boolean->constraints;
  // The two constraint sets trade places, because what follows when the operand is false is what
  // follows when its negation is true.
  return BooleanType::create(
      negated, VariableConstraints::create(constraints->negConstraints, constraints->posConstraints));
}

// ---- object[&index] ----

const ObjectKeyValuePairIndexSelector& ObjectKeyValuePairIndexSelector::instance() {
  static constexpr ObjectKeyValuePairIndexSelector one;
  return one;
}

bool ObjectKeyValuePairIndexSelector::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                                TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

// Reads an optional sign followed by decimal digits alone. An empty text, a bare sign, "1.5" and
// "1e3" give nothing, as does a number outside the 32-bit range; "+2" gives 2.
std::optional<int32_t> ObjectKeyValuePairIndexSelector::readIndex(utils::TextView text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    negative = text[at] == u'-';
    ++at;
  }
  if (at == text.size())
    return std::nullopt;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c < u'0' || c > u'9')
      return std::nullopt;
    value = value * 10 + (c - u'0');
    // Checking after each digit keeps the value at 2^31 or less before the next multiplication, so
    // the 64-bit arithmetic can't overflow however long the text is. 2^31 itself must pass here:
    // it is rejected below when positive but is valid as -2147483648.
    if (value > int64_t{1} << 31)
      return std::nullopt;
  }
  if (negative)
    value = -value;
  if (value > INT32_MAX || value < INT32_MIN)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

TarnelType* ObjectKeyValuePairIndexSelector::resolve(const TypeList& argumentTypes, TypeNode& /*node*/,
                                                     TarnelTypeResolutionContext& /*ctx*/) const {
  if (argumentTypes.size() < 2)
    return nullptr;
  // Without a literal, or with one that is not a 32-bit integer, control falls through to the
  // selection that works without knowing the index.
  if (const auto* number = dyn_cast<NumberType>(argumentTypes[1]); number != nullptr && number->value) {
    if (std::optional<int32_t> index = readIndex(*number->value))
      return resolveSelection(argumentTypes[0], *index);
  }
  return resolveOnePropertySelection(argumentTypes[0]);
}

TarnelType* ObjectKeyValuePairIndexSelector::resolveSelection(TarnelType* type, int32_t index) const {
  const TypeHelper& helper = TypeHelper::instance();
  for (;;) {
    TypeDepthGuard depth;
    switch (type->kind()) {
    case TypeKind::IntersectionType: {
      const TypeList& members = cast<IntersectionType>(type)->of;
      if (members.empty())
        return emptyOpenObject();
      // The members are merged into one type and the loop looks at that. If it is still an
      // intersection the search stops, since another pass would arrive at this case again.
      type = helper.resolveIntersection(members);
      if (isa<IntersectionType>(type))
        return emptyOpenObject();
      continue;
    }
    case TypeKind::UnionType: {
      // The index is applied to each alternative on its own: index 0 on {a} | {b} is unified from
      // {a} and {b}.
      TypeList answers;
      for (TarnelType* member : cast<UnionType>(type)->of)
        if (TarnelType* answer = resolveSelection(member, index))
          answers.push_back(answer);
      return answers.empty() ? emptyOpenObject() : helper.unify(answers);
    }
    case TypeKind::SimpleReferenceType:
    case TypeKind::TypeSelectorType:
      type = followed(type);
      if (type == nullptr)
        return emptyOpenObject();
      continue;
    case TypeKind::ObjectType: {
      const PropertyList& properties = cast<ObjectType>(type)->properties;
      const int64_t size = static_cast<int64_t>(properties.size());
      // A negative index counts from the end: with three properties -1 becomes 2, the last one,
      // while -4 becomes -1 and is out of range. The sum is made in 64 bits, so it can't overflow.
      const int64_t position = index < 0 ? int64_t{index} + size : int64_t{index};
      if (position < 0 || position >= size)
        return emptyOpenObject();
      return onePropertyObject(properties[static_cast<size_t>(position)]);
    }
    default:
      return emptyOpenObject();
    }
  }
}

// Used when the index is unknown. It walks the type as resolveSelection does, but an object gives
// a property only if it has exactly one, because then the choice doesn't depend on the index.
TarnelType* ObjectKeyValuePairIndexSelector::resolveOnePropertySelection(TarnelType* type) const {
  const TypeHelper& helper = TypeHelper::instance();
  for (;;) {
    TypeDepthGuard depth;
    switch (type->kind()) {
    case TypeKind::ObjectType: {
      const PropertyList& properties = cast<ObjectType>(type)->properties;
      // {a} gives {a}; {a, b} gives an empty open object, since either property could be meant,
      // and so does an object without properties.
      return properties.size() == 1 ? onePropertyObject(properties.front()) : emptyOpenObject();
    }
    case TypeKind::SimpleReferenceType:
    case TypeKind::TypeSelectorType:
      type = followed(type);
      if (type == nullptr)
        return emptyOpenObject();
      continue;
    case TypeKind::IntersectionType: {
      const TypeList& members = cast<IntersectionType>(type)->of;
      if (members.empty())
        return emptyOpenObject();
      type = helper.resolveIntersection(members);
      if (isa<IntersectionType>(type))
        return emptyOpenObject();
      continue;
    }
    case TypeKind::UnionType: {
      TypeList answers;
      for (TarnelType* member : cast<UnionType>(type)->of)
        if (TarnelType* answer = resolveOnePropertySelection(member))
          answers.push_back(answer);
      return answers.empty() ? emptyOpenObject() : helper.unify(answers);
    }
    default:
      return emptyOpenObject();
    }
  }
}

} // namespace korvane::sdk

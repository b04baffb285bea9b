/*
 * Types the cases of `match`: every resolver here answers for one pattern node, from the types on
 * its incoming edges or, for the regex and empty-value cases, from nothing at all. The
 * deconstructing cases work in two steps. First resolveReturnType reduces the matched value to its
 * arrays or objects, then the static functions derive each bound name's type from that answer
 * alone, without node or context. Null stands for an input not typed yet, while Nothing is a
 * settled answer that no value fits, so the two must not be swapped.
 */
#include "ts/resolvers/PatternResolvers.h"

#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/EdgeLabels.h"
#include "ts/TypeHelper.h"
#include "ts/resolvers/ResolverSupport.h"
#include "ts/resolvers/ValueShapes.h"

namespace korvane::ts::resolvers {

namespace {

TarnelType* patternMatchedValue(const TypeNode& node) {
  // The matched value is found by label, which leaves operand 0 to the pattern's own input, the
  // type expression or the literal.
  return labelledType(node, EdgeLabels::PATTERN_EXPRESSION);
}

TarnelType* unionOfPartsOrNothing(const TypeList& types) {
  // The empty list is answered here and does not reach unify. A closed object without properties
  // gives no keys, for example, and so ends as Nothing instead of null, which would read as not
  // yet typed.
  return types.empty() ? NothingType::create() : TypeHelper::instance().unify(types);
}

} // namespace

// ---- tests with one binding ----

TypePatternTypeResolver& TypePatternTypeResolver::instance() {
  static TypePatternTypeResolver resolver;
  return resolver;
}
TarnelType* TypePatternTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  TarnelType* matched = patternMatchedValue(node);
  const auto* pattern = dyn_cast<TypeType>(operandType(node, 0));
  if (matched == nullptr || pattern == nullptr)
    return nullptr;
  // The operand is a type of a type, so its inner `t` is what values are compared with;
  // intersecting with the wrapper would compare a value with a type expression.
  return typeHelperOf(context).resolveIntersection(matched, pattern->t);
}

RegexPatternTypeResolver& RegexPatternTypeResolver::instance() {
  static RegexPatternTypeResolver resolver;
  return resolver;
}
TarnelType* RegexPatternTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  return StringType::create();
}

LiteralPatternTypeResolver& LiteralPatternTypeResolver::instance() {
  static LiteralPatternTypeResolver resolver;
  return resolver;
}
TarnelType* LiteralPatternTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  // The matched value is not consulted, so the name gets the literal's type even where the matched
  // value is wider.
  return operandType(node, 0);
}

ExpressionPatternTypeResolver& ExpressionPatternTypeResolver::instance() {
  static ExpressionPatternTypeResolver resolver;
  return resolver;
}
TarnelType* ExpressionPatternTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  // The condition does not narrow the type here: the name gets exactly what was matched.
  return patternMatchedValue(node);
}

DefaultPatternTypeResolver& DefaultPatternTypeResolver::instance() {
  static DefaultPatternTypeResolver resolver;
  return resolver;
}
TarnelType* DefaultPatternTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  return patternMatchedValue(node);
}

// ---- empty values ----

EmptyArrayPatternTypeResolver& EmptyArrayPatternTypeResolver::instance() {
  static EmptyArrayPatternTypeResolver resolver;
  return resolver;
}
TarnelType* EmptyArrayPatternTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  return ArrayType::create(NothingType::create());
}

EmptyObjectPatternTypeResolver& EmptyObjectPatternTypeResolver::instance() {
  static EmptyObjectPatternTypeResolver resolver;
  return resolver;
}
TarnelType* EmptyObjectPatternTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  // The second argument is the close flag. Were it false, headKey and headValue would add an
  // any-key and an Any part for such an object.
  return ObjectType::create({}, true, false);
}

// ---- deconstruction ----

DeconstructArrayPatternTypeResolver& DeconstructArrayPatternTypeResolver::instance() {
  static DeconstructArrayPatternTypeResolver resolver;
  return resolver;
}
TarnelType* DeconstructArrayPatternTypeResolver::resolveReturnType(TypeNode& node,
                                                                   TarnelTypeResolutionContext& context) {
  TarnelType* matched = patternMatchedValue(node);
  if (matched == nullptr)
    return nullptr;
  // A null from here differs from the null above: the matched value is known but can be no array,
  // so the answer is Nothing and not none.
  TarnelType* element = shapes::elementsOf(matched, typeHelperOf(context));
  return element != nullptr ? static_cast<TarnelType*>(ArrayType::create(element)) : NothingType::create();
}
// Undoes the wrapping of resolveReturnType: for the answer Array<Number> the head is Number and
// the tail is Array<Number> again.
TarnelType* DeconstructArrayPatternTypeResolver::head(TarnelType* answer) {
  TarnelType* element = TypeHelper::instance().getArrayType(answer);
  return element != nullptr ? element : NothingType::create();
}
TarnelType* DeconstructArrayPatternTypeResolver::tail(TarnelType* answer) {
  // The answer itself is returned, not a copy. That one element has been taken off does not show
  // in an array type.
  return TypeHelper::instance().getArrayType(answer) != nullptr ? answer : NothingType::create();
}

DeconstructObjectPatternTypeResolver& DeconstructObjectPatternTypeResolver::instance() {
  static DeconstructObjectPatternTypeResolver resolver;
  return resolver;
}
TarnelType* DeconstructObjectPatternTypeResolver::resolveReturnType(TypeNode& node,
                                                                    TarnelTypeResolutionContext& context) {
  TarnelType* matched = patternMatchedValue(node);
  if (matched == nullptr)
    return nullptr;
  TarnelType* objects = shapes::objectsOf(matched, typeHelperOf(context));
  // As for arrays, a known value that can be no object becomes Nothing, while an untyped one has
  // already left as null.
  return objects != nullptr ? objects : NothingType::create();
}
TarnelType* DeconstructObjectPatternTypeResolver::headKey(TarnelType* answer) {
  TypeList keys;
  for (const ObjectType* object : shapes::objectMembers(answer)) {
    for (const KeyValuePairType* property : object->properties)
      keys.push_back(property->key);
    // An open object may hold properties it does not list, so its first key may be one that no
    // listed property names.
    if (!object->close)
      keys.push_back(KeyType::create(NameType::create(), {}));
  }
  return unionOfPartsOrNothing(keys);
}
// Runs over the same objects as headKey, but the two unions are independent: {a: Number, b:
// String} gives the keys a and b and the values Number and String, and which value belongs to
// which key is lost.
TarnelType* DeconstructObjectPatternTypeResolver::headValue(TarnelType* answer) {
  TypeList values;
  for (const ObjectType* object : shapes::objectMembers(answer)) {
    for (const KeyValuePairType* property : object->properties)
      values.push_back(property->value);
    if (!object->close)
      values.push_back(AnyType::create());
  }
  return unionOfPartsOrNothing(values);
}
TarnelType* DeconstructObjectPatternTypeResolver::tail(TarnelType* answer) {
  // Which property the head takes is not known, so each one may be absent from the rest: {a:
  // Number, b: String} leaves both a and b optional. Objects of a union are rebuilt one by one, so
  // their properties do not mix.
  TypeList tails;
  for (const ObjectType* object : shapes::objectMembers(answer)) {
    PropertyList properties;
    properties.reserve(object->properties.size());
    for (KeyValuePairType* property : object->properties) {
      // The value goes into the new property on a copy: a property points its value at its key.
      properties.push_back(property->optional ? property
                                              : KeyValuePairType::create(
                                                    property->key, sdk::copyWithAttributes(property->value),
                                                    true, property->repeated));
    }
    // Added for every object, even one without properties, so a closed empty object has a closed
    // empty tail although its head key and value are Nothing.
    tails.push_back(ObjectType::create(std::move(properties), object->close, false));
  }
  return unionOfPartsOrNothing(tails);
}

} // namespace korvane::ts::resolvers

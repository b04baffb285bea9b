/*
 * Works out the type of a selection from the types of its operands. The object selectors share one
 * shape: they require an ObjectType, go through its properties in order, and answer with a
 * SelectionResult whose closed flag repeats the object's own on a miss. The named selectors differ
 * in direction: firstSelectedBy asks the key's name whether the selector selects it, while
 * nameMatches asks the selector's name about the key, so one cannot replace the other. The date
 * and time resolver stands apart and maps a field name straight to a type. No state is kept
 * between calls.
 */
#include "sdk/selectors/ValueSelectors.h"

#include <array>

#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"

namespace korvane::sdk {

using namespace ts;

namespace {

// The first property whose literal key name is selected by `selector`; large objects are searched
// through their name index.
const KeyValuePairType* firstSelectedBy(const ObjectType& object, const parser::ast::QName& selector) {
  const auto selects = [&](const KeyValuePairType* property) {
    const parser::ast::QName* name = literalKeyName(property);
    return name != nullptr && name->selectedBy(selector);
  };
  // The index narrows by local name only, so each position still goes through the full check,
  // which also sees the namespace. Both branches agree on which property is first only while the
  // positions come in property order.
  if (object.properties.size() >= ObjectType::INDEXED_FROM) {
    for (uint32_t position : object.positionsNamed(selector.name))
      if (selects(object.properties[position]))
        return object.properties[position];
    return nullptr;
  }
  for (const KeyValuePairType* property : object.properties)
    if (selects(property))
      return property;
  return nullptr;
}

// Serves both as the fallback value of a named selection and as the test whether an open object
// still says something about its keys.
const KeyValuePairType* firstPatternProperty(const PropertyList& properties) {
  for (const KeyValuePairType* property : properties)
    if (isPatternProperty(property))
      return property;
  return nullptr;
}

// The properties' own optional flags are lost here, so callers mark the unified type optional
// themselves.
TypeList valuesOf(const PropertyList& properties) {
  TypeList values;
  values.reserve(properties.size());
  for (const KeyValuePairType* property : properties)
    values.push_back(property->value);
  return values;
}

} // namespace

// A key that is not a KeyType is a miss, which is what keeps pattern properties out of `.*a`.
bool keyNameMatches(const KeyValuePairType* property, const NameType& selector,
                    TarnelTypeResolutionContext& ctx) {
  const auto* key = dyn_cast<KeyType>(property->key);
  if (key == nullptr)
    return false;
  return nameMatches(key->name, selector, ctx);
}

// The selector must carry a name when the candidate does, because its value is dereferenced
// unchecked; select tests this before it searches.
bool nameMatches(TarnelType* candidate, const NameType& selector, TarnelTypeResolutionContext& ctx) {
  if (const auto* name = dyn_cast<NameType>(candidate))
    return name->value != nullptr && selector.value->selectedBy(*name->value);
  // Candidates such as references or unions go through assignability, which ends in the same
  // selectedBy direction as above. For a union, each member has to fit. The mismatch messages are
  // discarded because a key that does not match is no error.
  parser::MessageCollector dropped;
  return TypeHelper::instance().canBeAssignedTo(candidate, const_cast<NameType*>(&selector), &ctx, false,
                                                dropped);
}

// ---- `.a` ----

const ValueSelectorCustomTypeResolver& ValueSelectorCustomTypeResolver::instance() {
  // Constant-initialized, so there is no construction at first use and every caller gets the same
  // object.
  static constexpr ValueSelectorCustomTypeResolver one;
  return one;
}

SelectionResult ValueSelectorCustomTypeResolver::select(TarnelType* valueType, TarnelType* selectorType,
                                                        TarnelTypeResolutionContext& ctx,
                                                        const TypeNode& node, bool /*overArray*/) const {
  const NameType* selectorName = getSelectorNameType(selectorType);
  if (selectorName == nullptr)
    return SelectionResult::unknown();
  const auto* object = dyn_cast<ObjectType>(valueType);
  if (object == nullptr)
    return SelectionResult::unknown();
  const PropertyList& properties = object->properties;
  if (selectorName->value != nullptr) {
    const parser::ast::QName& name = *selectorName->value;
    const KeyValuePairType* property = firstSelectedBy(*object, name);
    // Tried only after the literal search fails, so a literal key wins even when a pattern
    // property stands before it.
    if (property == nullptr)
      property = firstPatternProperty(properties);
    if (property != nullptr)
      return SelectionResult::matched(withOptionalOnCopy(property->value, property->optional));
    if (!object->close)
      return SelectionResult::noMatch(false);
    // Reached only for a closed object, where the missing key is certain; an open object has
    // already returned without a message.
    warnPropertyNotDefined(name, properties, ctx, node);
    return SelectionResult::noMatch(true);
  }
  // Leaves early so that unify is not handed an empty list. Unlike a named miss, this records no
  // warning even when the object is closed.
  if (properties.empty())
    return SelectionResult::noMatch(object->close);
  // Optional because the unknown name may hit none of the keys.
  if (object->close || firstPatternProperty(properties) != nullptr)
    return SelectionResult::matched(
        withOptionalOnCopy(TypeHelper::instance().unify(valuesOf(properties)), true));
  return SelectionResult::noMatch(false);
}

// ---- `.*a` ----

const MultiValueSelectorCustomTypeResolver& MultiValueSelectorCustomTypeResolver::instance() {
  static constexpr MultiValueSelectorCustomTypeResolver one;
  return one;
}

SelectionResult MultiValueSelectorCustomTypeResolver::resolveSelectionOverArray(
    TarnelType* selectorType, TarnelTypeResolutionContext& ctx, const TypeNode& node,
    TarnelType* elementType) const {
  const SelectionResult r = resolveElement(selectorType, ctx, node, elementType);
  // An open miss on the element becomes an optional array of Any, since elements may still hold
  // the key at run time. A closed miss, a match and Unknown pass through unchanged.
  if (r.isNoMatch() && !r.closed())
    return SelectionResult::matched(ArrayType::create(AnyType::create())->markOptional());
  return r;
}

SelectionResult MultiValueSelectorCustomTypeResolver::select(TarnelType* valueType, TarnelType* selectorType,
                                                             TarnelTypeResolutionContext& ctx,
                                                             const TypeNode& /*node*/,
                                                             bool /*overArray*/) const {
  const NameType* selectorName = getSelectorNameType(selectorType);
  if (selectorName == nullptr)
    return SelectionResult::unknown();
  const auto* object = dyn_cast<ObjectType>(valueType);
  if (object == nullptr)
    return SelectionResult::unknown();
  const PropertyList& properties = object->properties;
  if (selectorName->value != nullptr) {
    // The property's optional flag goes onto the new array, not onto its element type.
    for (const KeyValuePairType* property : properties)
      if (keyNameMatches(property, *selectorName, ctx))
        return SelectionResult::matched(ArrayType::create(property->value)->withOptional(property->optional));
    return SelectionResult::noMatch(object->close);
  }
  if (properties.size() == 1)
    return SelectionResult::matched(ArrayType::create(withOptionalOnCopy(properties.front()->value, true)));
  return SelectionResult::matched(
      withOptionalOnCopy(TypeHelper::instance().unify(valuesOf(properties)), true));
}

// ---- index on an object ----

const ObjectIndexSelectorCustomTypeResolver& ObjectIndexSelectorCustomTypeResolver::instance() {
  static constexpr ObjectIndexSelectorCustomTypeResolver one;
  return one;
}

// The selector is ignored: which property an index reaches is not tracked, so [0] and [5] give the
// same result.
SelectionResult ObjectIndexSelectorCustomTypeResolver::select(TarnelType* valueType,
                                                              TarnelType* /*selectorType*/,
                                                              TarnelTypeResolutionContext& /*ctx*/,
                                                              const TypeNode& /*node*/,
                                                              bool /*overArray*/) const {
  const auto* object = dyn_cast<ObjectType>(valueType);
  if (object == nullptr)
    return SelectionResult::unknown();
  const PropertyList& properties = object->properties;
  if (properties.empty() && object->close)
    return SelectionResult::noMatch(true);
  if ((object->close && !properties.empty()) || firstPatternProperty(properties) != nullptr) {
    TarnelType* unified = TypeHelper::instance().unify(valuesOf(properties));
    // A union is widened to Any here, whereas `.a` with an unknown name keeps the unified type as
    // it is.
    if (isa<UnionType>(unified))
      return SelectionResult::matched(AnyType::create());
    return SelectionResult::matched(withOptionalOnCopy(unified, true));
  }
  return SelectionResult::noMatch(false);
}

// ---- fields of dates and times ----

const ZonedInstantValueSelectorTypeResolver& ZonedInstantValueSelectorTypeResolver::instance() {
  static constexpr ZonedInstantValueSelectorTypeResolver one;
  return one;
}

// Accepts any parameters; unsuitable arguments are answered by resolve with Any.
bool ZonedInstantValueSelectorTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                                      TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

TarnelType* ZonedInstantValueSelectorTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& /*node*/,
                                                           TarnelTypeResolutionContext& /*ctx*/) const {
  // The array size must equal the number of names: a larger one would leave null pointers at the
  // end, which the loop below would turn into text views.
  static constexpr std::array<const char16_t*, 12> numericFields = {
      u"year",         u"month",       u"day",       u"hour",      u"minutes", u"seconds",
      u"milliseconds", u"nanoseconds", u"dayOfWeek", u"dayOfYear", u"quarter", u"offsetSeconds"};
  if (argumentTypes.size() < 2)
    return AnyType::create();
  const std::optional<utils::Text>* literal = nullptr;
  if (const auto* text = dyn_cast<StringType>(argumentTypes[1]))
    literal = &text->value;
  const parser::ast::QName* name = nullptr;
  if (const auto* nameType = dyn_cast<NameType>(argumentTypes[1]))
    name = nameType->value;
  // Only a view: the text stays owned by the argument's type or name. A name with a namespace does
  // not count as a field, so the string "year" gives Number but a namespaced year gives Any.
  utils::TextView field;
  if (literal != nullptr && literal->has_value())
    field = **literal;
  else if (name != nullptr && !name->ns)
    field = name->name;
  else
    return AnyType::create();
  // The whole text has to be equal, so "minutes" gives Number while "minute" falls through to Any.
  for (const char16_t* numeric : numericFields)
    if (field == utils::TextView(numeric))
      return NumberType::create();
  if (field == utils::TextView(u"timezone"))
    return TimeZoneType::create();
  return AnyType::create();
}

} // namespace korvane::sdk

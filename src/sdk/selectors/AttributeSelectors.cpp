/*
 * Works out the result types of the attribute, key-value and descendants selectors. Three of the
 * resolvers supply a `select` that the inherited walk calls once arrays, unions, intersections,
 * type parameters and references are taken apart; it answers with a match, an open or closed miss,
 * or Unknown, and the base class turns that into a type. The resolvers for `.@` and `..` skip that
 * walk and work on argument 0 directly. Attributes are read through a value's parent key, and
 * optional flags go on new types, since the types read are shared with their declarations.
 */
#include "sdk/selectors/AttributeSelectors.h"

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"

namespace korvane::sdk {

using namespace ts;

namespace {

// The attributes of the type's parent key; null when there is no parent key or it is no KeyType.
const AttributeList* parentKeyAttributes(const TarnelType* type) {
  const auto* key = dyn_cast<KeyType>(type->parentKey());
  return key != nullptr ? &key->attrs : nullptr;
}

// A new value of the type's kind over the same fields, every attribute initial (a type parameter,
// which is its own clone, gets an equal new parameter).
TarnelType* freshCopy(const TarnelType* type) {
  // Unlike copyWithAttributes, this carries over no label, parent key or optional flag, so the
  // caller sets the flag it wants on the result.
  if (const auto* parameter = dyn_cast<TypeParameter>(type))
    return TypeParameter::create(parameter->name, parameter->top, parameter->bottom, parameter->instanceId,
                                 parameter->noImplicitBounds());
  return type->cloneType();
}

} // namespace

// ---- `.@id` ----

const AttributeSelectorCustomTypeResolver& AttributeSelectorCustomTypeResolver::instance() {
  // A function-local constexpr object is built at compile time, so there is no start-up order to
  // respect and every call returns the same address.
  static constexpr AttributeSelectorCustomTypeResolver one;
  return one;
}

SelectionResult AttributeSelectorCustomTypeResolver::select(TarnelType* valueType, TarnelType* selectorType,
                                                            TarnelTypeResolutionContext& ctx,
                                                            const TypeNode& /*node*/,
                                                            bool /*overArray*/) const {
  // The operand may be a String, a Name or a type parameter; a null answer means it names no key,
  // which is Unknown rather than a miss.
  const NameType* selectorName = getSelectorNameType(selectorType);
  if (selectorName == nullptr)
    return SelectionResult::unknown();
  const AttributeList* attributes = parentKeyAttributes(valueType);
  if (attributes == nullptr)
    return SelectionResult::unknown();
  // A name without value is the any-name and is handled below; here the operand names one
  // attribute.
  if (selectorName->value != nullptr) {
    // Order matters: the first match ends the search, so with `id: String, id?: Number` the result
    // is a String that is not optional. The flag comes from the attribute, not from its value,
    // hence the fresh copy to write it on.
    for (const NameValuePairType* attribute : *attributes)
      if (nameMatches(attribute->name, *selectorName, ctx))
        return SelectionResult::matched(freshCopy(attribute->value)->withOptional(attribute->optional));
    return SelectionResult::noMatch(false);
  }
  // Without this check unify would be given an empty list.
  if (attributes->empty())
    return SelectionResult::noMatch(false);
  TypeList values;
  values.reserve(attributes->size());
  // The list holds the attributes' own values, not copies. The flag is therefore set through
  // withOptionalOnCopy, which leaves a declared type unwritten should unify hand one back.
  for (const NameValuePairType* attribute : *attributes)
    values.push_back(attribute->value);
  return SelectionResult::matched(withOptionalOnCopy(TypeHelper::instance().unify(values), true));
}

// ---- `.*@id` ----

const MultiAttributeSelectorCustomTypeResolver& MultiAttributeSelectorCustomTypeResolver::instance() {
  static constexpr MultiAttributeSelectorCustomTypeResolver one;
  return one;
}

SelectionResult MultiAttributeSelectorCustomTypeResolver::resolveSelectionOverArray(
    TarnelType* selectorType, TarnelTypeResolutionContext& ctx, const TypeNode& node,
    TarnelType* elementType) const {
  // The element's match is already an array built by `select`, so wrapping it as the base class
  // does would nest it: over `Array<Array<T>>` the result is still one array. An open miss can
  // reach this point from the intersection and union steps of the walk, as `select` below reports
  // its misses as closed.
  const SelectionResult r = resolveElement(selectorType, ctx, node, elementType);
  if (r.isNoMatch() && !r.closed())
    return SelectionResult::matched(ArrayType::create(AnyType::create())->markOptional());
  return r;
}

SelectionResult MultiAttributeSelectorCustomTypeResolver::select(TarnelType* valueType,
                                                                 TarnelType* selectorType,
                                                                 TarnelTypeResolutionContext& ctx,
                                                                 const TypeNode& /*node*/,
                                                                 bool /*overArray*/) const {
  const NameType* selectorName = getSelectorNameType(selectorType);
  if (selectorName == nullptr)
    return SelectionResult::unknown();
  const AttributeList* attributes = parentKeyAttributes(valueType);
  if (attributes == nullptr)
    return SelectionResult::unknown();
  TypeList values;
  // Every match is gathered, not just the first, and the attributes' own optional flags are not
  // read: two matching attributes of types String and Number give an array over the unified pair.
  if (selectorName->value != nullptr) {
    for (const NameValuePairType* attribute : *attributes)
      if (nameMatches(attribute->name, *selectorName, ctx))
        values.push_back(attribute->value);
    if (values.empty())
      return SelectionResult::noMatch(true);
    return SelectionResult::matched(ArrayType::create(TypeHelper::instance().unify(values)));
  }
  if (attributes->empty())
    return SelectionResult::noMatch(true);
  // The any-name takes the base type of each value, where the named branch above takes the value
  // itself.
  for (NameValuePairType* attribute : *attributes)
    values.push_back(attribute->value->baseType());
  // The optional flag sits on the element type, not on the array around it.
  return SelectionResult::matched(
      ArrayType::create(withOptionalOnCopy(TypeHelper::instance().unify(values), true)));
}

// ---- `.&a` ----

const ObjectKeyValueSelectorTypeResolver& ObjectKeyValueSelectorTypeResolver::instance() {
  static constexpr ObjectKeyValueSelectorTypeResolver one;
  return one;
}

SelectionResult ObjectKeyValueSelectorTypeResolver::select(TarnelType* valueType, TarnelType* selectorType,
                                                           TarnelTypeResolutionContext& ctx,
                                                           const TypeNode& node, bool /*overArray*/) const {
  const NameType* selectorName = getSelectorNameType(selectorType);
  if (selectorName == nullptr)
    return SelectionResult::unknown();
  // Scalars and other kinds are Unknown rather than a miss, so no warning is recorded for them.
  const auto* object = dyn_cast<ObjectType>(valueType);
  if (object == nullptr)
    return SelectionResult::unknown();
  // The properties are not looked at for the any-name, so a closed object gives the same optional
  // empty object as an open one. Returning here also makes the later read of
  // `*selectorName->value` valid.
  if (selectorName->value == nullptr)
    return SelectionResult::matched(ObjectType::create({}, false, false)->markOptional());
  // Whole pairs are collected, so key, value and flags stay as declared; repeated keys are all
  // kept, in property order.
  PropertyList found;
  for (KeyValuePairType* property : object->properties)
    if (keyNameMatches(property, *selectorName, ctx))
      found.push_back(property);
  if (!found.empty())
    return SelectionResult::matched(ObjectType::create(std::move(found), false, false));
  // Reached when nothing matched. A closed object with keys `a` and `b` asked for `c` warns with
  // `a` and `b` as options and misses; an open one may still hold the key, so it falls through to
  // the optional empty object.
  if (object->close) {
    warnPropertyNotDefined(*selectorName->value, object->properties, ctx, node);
    return SelectionResult::noMatch(true);
  }
  return SelectionResult::matched(ObjectType::create({}, false, false)->markOptional());
}

// ---- `.@` ----

const AllAttributesSelectorCustomTypeResolver& AllAttributesSelectorCustomTypeResolver::instance() {
  static constexpr AllAttributesSelectorCustomTypeResolver one;
  return one;
}

// The parameters are not examined; `resolve` copes with any operand by falling back to Any.
bool AllAttributesSelectorCustomTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                                        TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

KeyValuePairType*
AllAttributesSelectorCustomTypeResolver::attributeAsProperty(const NameValuePairType* attribute) {
  // The value takes the new key as its parent key: a copy does, so the attribute's own value
  // keeps its attributes.
  TarnelType* value = copyWithAttributes(attribute->value);
  // The new key has an empty attribute list, so applying `.@` again to such a property's value
  // finds nothing and gives Any.
  return KeyValuePairType::create(KeyType::create(attribute->name, {}), value, false, false);
}

ObjectType* AllAttributesSelectorCustomTypeResolver::attributesObject(const TarnelType* type) {
  const AttributeList* attributes = parentKeyAttributes(type);
  // An empty list is treated like a missing one, so callers have a single null to test and don't
  // receive an object without properties.
  if (attributes == nullptr || attributes->empty())
    return nullptr;
  PropertyList properties;
  properties.reserve(attributes->size());
  for (const NameValuePairType* attribute : *attributes)
    properties.push_back(attributeAsProperty(attribute));
  return ObjectType::create(std::move(properties), false, false);
}

TarnelType* AllAttributesSelectorCustomTypeResolver::resolve(const TypeList& argumentTypes,
                                                             TypeNode& /*node*/,
                                                             TarnelTypeResolutionContext& /*ctx*/) const {
  // Null means there is no operand to resolve, as opposed to Any, which stands for an operand
  // without attributes.
  if (argumentTypes.empty())
    return nullptr;
  if (ObjectType* attributes = attributesObject(argumentTypes[0]))
    return attributes;
  return AnyType::create();
}

// ---- `..` ----

const DescendantsSelectorTypeResolver& DescendantsSelectorTypeResolver::instance() {
  static constexpr DescendantsSelectorTypeResolver one;
  return one;
}

bool DescendantsSelectorTypeResolver::appliesTo(const FunctionTypeParameterList& /*parameters*/,
                                                TarnelTypeResolutionContext& /*ctx*/) const {
  return true;
}

std::unique_ptr<DescendantsSelectorTypeResolver::Detector> DescendantsSelectorTypeResolver::newDetector() {
  // The callback supplies the answer for a reference met inside its own walk; an empty list ends
  // the recursion without adding a type.
  return std::make_unique<Detector>(
      [](const parser::ast::NameIdentifier*, const Detector::Deferred&) { return TypeList{}; });
}

TarnelType* DescendantsSelectorTypeResolver::resolve(const TypeList& argumentTypes, TypeNode& /*node*/,
                                                     TarnelTypeResolutionContext& /*ctx*/) const {
  if (argumentTypes.empty())
    return nullptr;
  // One detector serves the whole walk, so it sees every reference on the path from the operand
  // down.
  std::unique_ptr<Detector> detector = newDetector();
  return ArrayType::create(TypeHelper::instance().unify(descendants(argumentTypes[0], *detector)));
}

TypeList DescendantsSelectorTypeResolver::descendants(TarnelType* type, Detector& detector) {
  TypeList out;
  appendDescendants(type, detector, out);
  return out;
}

// Written into one list: each kind's own children first, then their descendants in order, which
// is the order of the concatenations without copying a nested list at every level.
void DescendantsSelectorTypeResolver::appendDescendants(TarnelType* type, Detector& detector, TypeList& out) {
  // Held until this call returns, so each nested level of the recursion has its own guard.
  TypeDepthGuard depth;
  switch (type->kind()) {
  case TypeKind::ObjectType: {
    const PropertyList& properties = cast<ObjectType>(type)->properties;
    // Two passes keep siblings ahead of deeper types: `{a: {b: String}, c: Number}` gives `{b:
    // String}`, Number, then String.
    for (const KeyValuePairType* property : properties)
      out.push_back(property->value);
    for (const KeyValuePairType* property : properties)
      appendDescendants(property->value, detector, out);
    return;
  }
  case TypeKind::SimpleReferenceType:
  case TypeKind::TypeSelectorType: {
    // The target's descendants go into a list of their own, because the detector deals in whole
    // results per target; writing straight to `out` would leave it nothing to return. The target
    // itself is not added, only what lies below it.
    const TypeList found = detector.resolve(cast<ReferenceType>(type), [&](TarnelType* target) {
      TypeList below;
      appendDescendants(target, detector, below);
      return below;
    });
    out.insert(out.end(), found.begin(), found.end());
    return;
  }
  case TypeKind::IntersectionType: {
    const TypeList& members = cast<IntersectionType>(type)->of;
    if (members.empty())
      return;
    TarnelType* resolved = TypeHelper::instance().resolveIntersection(members);
    // Descending into the remaining intersection itself would arrive at this same case again, so
    // the walk goes on through the members.
    if (const auto* remaining = dyn_cast<IntersectionType>(resolved)) {
      out.insert(out.end(), remaining->of.begin(), remaining->of.end());
      for (TarnelType* member : members)
        appendDescendants(member, detector, out);
      return;
    }
    // The merged type is walked but not added, just as the operand itself is not.
    appendDescendants(resolved, detector, out);
    return;
  }
  case TypeKind::ArrayType: {
    // `Array<Array<String>>` gives `Array<String>`, then String.
    TarnelType* element = cast<ArrayType>(type)->of;
    out.push_back(element);
    appendDescendants(element, detector, out);
    return;
  }
  case TypeKind::UnionType: {
    const TypeList& members = cast<UnionType>(type)->of;
    out.insert(out.end(), members.begin(), members.end());
    for (TarnelType* member : members)
      appendDescendants(member, detector, out);
    return;
  }
  // Scalars end the walk here. Type parameters do too: their bounds are not followed, unlike in
  // the walk of the base selector.
  default:
    return;
  }
}

} // namespace korvane::sdk

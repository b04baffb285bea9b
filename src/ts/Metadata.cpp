/*
 * Builds, compares, hashes and prints the metadata attached to types. Metadata values form a tree
 * under one base class whose methods switch on kind_ and cast to the matching class, so a field
 * added to one kind has to be added in each of those switches. Children are reached through the
 * null-tolerant helpers at the top. The create functions allocate in the store that is current at
 * the call, which is why the documentation writer at the end switches stores first.
 */
#include "ts/Metadata.h"

#include <stdexcept>

#include "parser/location/TarnelLocation.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/TarnelTypeMetadataEmitter.h"

namespace korvane::ts {

namespace {

uint32_t locationHash(const parser::location::TarnelLocation& l) {
  return hashing::fold(l.hash());
}
// Null hashes to 0, matching valueEquals, where two nulls are equal.
uint32_t valueHash(const MetadataValue* v) {
  return v == nullptr ? 0u : static_cast<uint32_t>(v->hashCode());
}
// Null equals only null. When only b is null, the call goes on to MetadataValue::equals, which
// rejects a null argument.
bool valueEquals(const MetadataValue* a, const MetadataValue* b) {
  return a == nullptr ? b == nullptr : a->equals(b);
}

// Order counts: the same elements in another order are unequal, and this holds for the properties
// of an object value too.
template <class List> bool listEquals(const List& a, const List& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!valueEquals(a[i], b[i]))
      return false;
  return true;
}
template <class List> uint32_t listHash(const List& list) {
  return hashing::listHash(list, [](const MetadataValue* v) { return valueHash(v); });
}
// Two elements printing as a and b give `List(a, b)`, and an empty list gives `List()`. Elements
// are separated by a comma and a space, while the fields of a value are separated by a bare comma.
template <class List> utils::Text listText(const List& list) {
  utils::Text s = u"List(";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0)
      s += u", ";
    s += list[i] == nullptr ? utils::Text(u"null") : list[i]->toString();
  }
  return s + u")";
}

} // namespace

// ---- Metadata and constraints ----

const Metadata* Metadata::create(utils::TextView name, const MetadataValue* value) {
  return TypeStoreScope::currentStore().make<Metadata>(name, value);
}

// Identity is tried first, which spares walking the value tree when both sides are the same
// object.
bool Metadata::equals(const Metadata* other) const {
  return other == this || (other != nullptr && name == other->name && valueEquals(value, other->value));
}

// Feeds the same two fields that equals compares; a field added to one must be added to the other,
// or equal entries could hash differently.
int32_t Metadata::hashCode() const {
  return hashing::ProductHasher().add(hashing::textHash(name)).add(valueHash(value)).finish();
}

// Any index other than 0 and 1, negative ones included, ends in throwProductIndex.
ProductElement Metadata::productElement(int index) const {
  if (index == 0)
    return name;
  if (index == 1)
    return value;
  throwProductIndex(index);
}

const MetadataConstraint* MetadataConstraint::create(utils::TextView name, utils::TextView value) {
  return TypeStoreScope::currentStore().make<MetadataConstraint>(name, value);
}

bool MetadataConstraint::equals(const MetadataConstraint* other) const {
  return other == this || (other != nullptr && name == other->name && value == other->value);
}

int32_t MetadataConstraint::hashCode() const {
  return hashing::ProductHasher().add(hashing::textHash(name)).add(hashing::textHash(value)).finish();
}

// The text comes from the metadata emitter, not from the product form that MetadataConstraint and
// the metadata values print.
utils::Text Metadata::toString() const {
  return utils::TarnelTypeMetadataEmitter(utils::TarnelTypeMetadataEmitterConfig::apply(true))
      .toString(*this);
}

// Name a and value b print as `MetadataConstraint(a,b)`.
utils::Text MetadataConstraint::toString() const {
  return u"MetadataConstraint(" + name + u"," + value + u")";
}

ProductElement MetadataConstraint::productElement(int index) const {
  if (index == 0)
    return name;
  if (index == 1)
    return value;
  throwProductIndex(index);
}

// ---- metadata values ----

const LiteralMetadataValue* LiteralMetadataValue::create(utils::Text value, TarnelType* tarnelType,
                                                         const parser::location::TarnelLocation& location) {
  // tarnelType may be null: equality, hash, text and product access each handle a literal without
  // a type.
  return TypeStoreScope::currentStore().make<LiteralMetadataValue>(std::move(value), tarnelType, location);
}
const ArrayMetadataValue* ArrayMetadataValue::create(MetadataValueList elements,
                                                     const parser::location::TarnelLocation& location) {
  return TypeStoreScope::currentStore().make<ArrayMetadataValue>(std::move(elements), location);
}
const KeyValuePairMetadataValue*
KeyValuePairMetadataValue::create(utils::Text key, const MetadataValue* value,
                                  const parser::location::TarnelLocation& location) {
  return TypeStoreScope::currentStore().make<KeyValuePairMetadataValue>(std::move(key), value, location);
}
const ObjectMetadataValue* ObjectMetadataValue::create(KeyValuePairMetadataValueList properties,
                                                       const parser::location::TarnelLocation& location) {
  return TypeStoreScope::currentStore().make<ObjectMetadataValue>(std::move(properties), location);
}
const VariableReferenceMetadataValue*
VariableReferenceMetadataValue::create(utils::Text fullQualifiedName,
                                       const parser::location::TarnelLocation& location) {
  return TypeStoreScope::currentStore().make<VariableReferenceMetadataValue>(std::move(fullQualifiedName),
                                                                             location);
}
const UnknownMetadataValue* UnknownMetadataValue::create(const parser::location::TarnelLocation& location) {
  return TypeStoreScope::currentStore().make<UnknownMetadataValue>(location);
}

utils::TextView MetadataValue::productPrefix() const {
  switch (kind_) {
  case Kind::Literal:
    return u"LiteralMetadataValue";
  case Kind::Array:
    return u"ArrayMetadataValue";
  case Kind::Object:
    return u"ObjectMetadataValue";
  case Kind::KeyValuePair:
    return u"KeyValuePairMetadataValue";
  case Kind::VariableReference:
    return u"VariableReferenceMetadataValue";
  case Kind::Unknown:
    return u"UnknownMetadataValue";
  }
  return u"";
}

// The count includes the location, which each kind has as its last element: a literal has its
// value, its type and the location, hence 3. productElement relies on this to find the location.
int MetadataValue::productArity() const {
  switch (kind_) {
  case Kind::Literal:
  case Kind::KeyValuePair:
    return 3;
  case Kind::Array:
  case Kind::Object:
  case Kind::VariableReference:
    return 2;
  case Kind::Unknown:
    return 1;
  }
  return 0;
}

ProductElement MetadataValue::productElement(int index) const {
  const int arity = productArity();
  if (index < 0 || index >= arity)
    throwProductIndex(index);
  // Answered ahead of the switch for each kind. For a literal (arity 3) this is index 2, for an
  // array (arity 2) index 1. An unknown value has arity 1, so its only valid index, 0, is taken
  // here and never reaches its case below.
  if (index == arity - 1)
    return location_;
  switch (kind_) {
  case Kind::Literal: {
    const auto* v = static_cast<const LiteralMetadataValue*>(this);
    if (index == 0)
      return v->value;
    // A missing type becomes the empty alternative of ProductElement rather than a null type
    // pointer.
    return v->tarnelType != nullptr ? ProductElement(v->tarnelType) : ProductElement(std::monostate{});
  }
  case Kind::Array:
    // Points at the list inside this value, so the returned element is usable only while the value
    // lives.
    return &static_cast<const ArrayMetadataValue*>(this)->elements;
  case Kind::Object:
    return &static_cast<const ObjectMetadataValue*>(this)->properties;
  case Kind::KeyValuePair: {
    const auto* v = static_cast<const KeyValuePairMetadataValue*>(this);
    if (index == 0)
      return v->key;
    return v->value;
  }
  case Kind::VariableReference:
    return static_cast<const VariableReferenceMetadataValue*>(this)->fullQualifiedName;
  case Kind::Unknown:
    break;
  }
  throwProductIndex(index);
}

bool MetadataValue::equals(const MetadataValue* other) const {
  if (other == this)
    return true;
  // The kind check is what makes the casts of `other` below valid. Locations are compared by
  // content, so the same literal written at two different places gives two unequal values.
  if (other == nullptr || other->kind_ != kind_ || !(*location_ == *other->location_))
    return false;
  // Taken only after the quick exits, since only the comparisons below can descend into children.
  TypeDepthGuard guard;
  switch (kind_) {
  case Kind::Literal: {
    const auto* a = static_cast<const LiteralMetadataValue*>(this);
    const auto* b = static_cast<const LiteralMetadataValue*>(other);
    return a->value == b->value && optionalTypeEquals(a->tarnelType, b->tarnelType);
  }
  case Kind::Array:
    return listEquals(static_cast<const ArrayMetadataValue*>(this)->elements,
                      static_cast<const ArrayMetadataValue*>(other)->elements);
  case Kind::Object:
    return listEquals(static_cast<const ObjectMetadataValue*>(this)->properties,
                      static_cast<const ObjectMetadataValue*>(other)->properties);
  case Kind::KeyValuePair: {
    const auto* a = static_cast<const KeyValuePairMetadataValue*>(this);
    const auto* b = static_cast<const KeyValuePairMetadataValue*>(other);
    return a->key == b->key && valueEquals(a->value, b->value);
  }
  case Kind::VariableReference:
    return static_cast<const VariableReferenceMetadataValue*>(this)->fullQualifiedName ==
           static_cast<const VariableReferenceMetadataValue*>(other)->fullQualifiedName;
  case Kind::Unknown:
    // An unknown value has no field besides the location, which has already matched.
    return true;
  }
  return false;
}

// The kind is not mixed in, so an empty array and an empty object at the same location hash alike.
// That is allowed: equals tells them apart by kind.
int32_t MetadataValue::hashCode() const {
  TypeDepthGuard guard;
  hashing::ProductHasher h;
  switch (kind_) {
  case Kind::Literal: {
    const auto* v = static_cast<const LiteralMetadataValue*>(this);
    h.add(hashing::textHash(v->value)).add(optionalTypeHash(v->tarnelType));
    break;
  }
  case Kind::Array:
    h.add(listHash(static_cast<const ArrayMetadataValue*>(this)->elements));
    break;
  case Kind::Object:
    h.add(listHash(static_cast<const ObjectMetadataValue*>(this)->properties));
    break;
  case Kind::KeyValuePair: {
    const auto* v = static_cast<const KeyValuePairMetadataValue*>(this);
    h.add(hashing::textHash(v->key)).add(valueHash(v->value));
    break;
  }
  case Kind::VariableReference:
    h.add(hashing::textHash(static_cast<const VariableReferenceMetadataValue*>(this)->fullQualifiedName));
    break;
  case Kind::Unknown:
    break;
  }
  // Added for each kind because equals compares the location for each kind.
  return h.add(locationHash(*location_)).finish();
}

// A literal x without a type at a location printing as L gives `LiteralMetadataValue(x,None,L)`.
// Each case ends its fields with a comma, so the location can follow directly; an unknown value
// adds none and gives `UnknownMetadataValue(L)`.
utils::Text MetadataValue::toString() const {
  TypeDepthGuard guard;
  utils::Text s(productPrefix());
  s += u"(";
  switch (kind_) {
  case Kind::Literal: {
    const auto* v = static_cast<const LiteralMetadataValue*>(this);
    s += v->value + u"," + (v->tarnelType != nullptr ? v->tarnelType->toString() : utils::Text(u"None")) +
         u",";
    break;
  }
  case Kind::Array:
    s += listText(static_cast<const ArrayMetadataValue*>(this)->elements) + u",";
    break;
  case Kind::Object:
    s += listText(static_cast<const ObjectMetadataValue*>(this)->properties) + u",";
    break;
  case Kind::KeyValuePair: {
    const auto* v = static_cast<const KeyValuePairMetadataValue*>(this);
    // A missing pair value prints as null, whereas a missing literal type prints as None.
    s += v->key + u"," + (v->value != nullptr ? v->value->toString() : utils::Text(u"null")) + u",";
    break;
  }
  case Kind::VariableReference:
    s += static_cast<const VariableReferenceMetadataValue*>(this)->fullQualifiedName + u",";
    break;
  case Kind::Unknown:
    break;
  }
  return s + location_->toString() + u")";
}

// A type's documentation is one of its metadata entries, so the type writes it through here.
TarnelType* TarnelType::withDocumentation(utils::TextView text,
                                          const parser::location::TarnelLocation& location) {
  // Comes first, so a receiver that fails the check has nothing allocated in its store.
  checkWritable();
  // The entry lives where the receiver lives.
  TypeStoreScope scope(*store_);
  // Both create calls below allocate in the current store, so they must run while the scope above
  // is active; otherwise the receiver could point to an entry in a store with a different
  // lifetime.
  const auto* value = LiteralMetadataValue::create(utils::Text(text), StringType::create(), location);
  return withMetadata(Metadata::create(Metadata::DOCUMENTATION_ANNOTATION, value));
}

TarnelType* TarnelType::withDocumentation(const std::optional<utils::Text>& text,
                                          const parser::location::TarnelLocation& location) {
  // Without a text the receiver comes back unchanged and its writability is not checked. An empty
  // but present text is still written as an entry.
  return text ? withDocumentation(utils::TextView(*text), location) : this;
}

} // namespace korvane::ts

// The annotations a type value carries beside its fields: metadata entries (a name and a
// structured value, from type schemas and documentation comments) and metadata constraints (a
// name and a text, from a schema written right after a type expression). All records are
// immutable, compare structurally (a metadata value's location included) and hash by the product
// scheme of type values. They are allocated in a type store like the types that hold them.
#pragma once

#include <cstdint>

#include "ts/TarnelType.h"

namespace korvane::ts {

class Metadata {
 public:
  static constexpr char16_t DOCUMENTATION_ANNOTATION[] = u"Documentation";

  static const Metadata* create(utils::TextView name, const MetadataValue* value);
  Metadata(utils::TextView name, const MetadataValue* value) : name(name), value(value) {}

  bool equals(const Metadata* other) const;
  int32_t hashCode() const;
  static utils::TextView productPrefix() { return u"Metadata"; }
  int productArity() const { return 2; }
  ProductElement productElement(int index) const;
  // The quoted name, ": " and the value in literal notation, objects broken one property a line.
  utils::Text toString() const;

  const utils::Text name;
  const MetadataValue* const value;
};

// The value is held as text: every producer stores text and every reader uses its text form.
class MetadataConstraint {
 public:
  static const MetadataConstraint* create(utils::TextView name, utils::TextView value);
  MetadataConstraint(utils::TextView name, utils::TextView value) : name(name), value(value) {}

  bool equals(const MetadataConstraint* other) const;
  int32_t hashCode() const;
  // MetadataConstraint(name,value)
  utils::Text toString() const;
  static utils::TextView productPrefix() { return u"MetadataConstraint"; }
  int productArity() const { return 2; }
  ProductElement productElement(int index) const;

  const utils::Text name;
  const utils::Text value;
};

// The closed family of metadata values; each carries the location of the node it was built from
// as its last field.
class MetadataValue {
 public:
  enum class Kind : uint8_t { Literal, Array, Object, KeyValuePair, VariableReference, Unknown };

  MetadataValue(const MetadataValue&) = delete;
  MetadataValue& operator=(const MetadataValue&) = delete;

  Kind kind() const { return kind_; }
  const parser::location::TarnelLocation& location() const { return *location_; }

  bool equals(const MetadataValue* other) const;
  int32_t hashCode() const;
  utils::TextView productPrefix() const;
  int productArity() const;
  ProductElement productElement(int index) const;
  // The kind name, "(", the fields' texts joined by ",", ")".
  utils::Text toString() const;

 protected:
  MetadataValue(Kind kind, const parser::location::TarnelLocation& location)
      : kind_(kind), location_(&location) {}
  ~MetadataValue() = default;

 private:
  const Kind kind_;
  const parser::location::TarnelLocation* const location_;
};

// A literal: its text (a string's escapes decoded) and the base type of its node kind, if any.
class LiteralMetadataValue final : public MetadataValue {
 public:
  static constexpr Kind KIND = Kind::Literal;
  static const LiteralMetadataValue* create(utils::Text value, TarnelType* tarnelType,
                                            const parser::location::TarnelLocation& location);
  LiteralMetadataValue(utils::Text value, TarnelType* tarnelType,
                       const parser::location::TarnelLocation& location)
      : MetadataValue(KIND, location), value(std::move(value)), tarnelType(tarnelType) {}

  const utils::Text value;
  TarnelType* const tarnelType; // null when the literal's kind has no type
};

class ArrayMetadataValue final : public MetadataValue {
 public:
  static constexpr Kind KIND = Kind::Array;
  static const ArrayMetadataValue* create(MetadataValueList elements,
                                          const parser::location::TarnelLocation& location);
  ArrayMetadataValue(MetadataValueList elements, const parser::location::TarnelLocation& location)
      : MetadataValue(KIND, location), elements(std::move(elements)) {}

  const MetadataValueList elements;
};

class KeyValuePairMetadataValue final : public MetadataValue {
 public:
  static constexpr Kind KIND = Kind::KeyValuePair;
  static const KeyValuePairMetadataValue* create(utils::Text key, const MetadataValue* value,
                                                 const parser::location::TarnelLocation& location);
  KeyValuePairMetadataValue(utils::Text key, const MetadataValue* value,
                            const parser::location::TarnelLocation& location)
      : MetadataValue(KIND, location), key(std::move(key)), value(value) {}

  const utils::Text key;
  const MetadataValue* const value;
};

class ObjectMetadataValue final : public MetadataValue {
 public:
  static constexpr Kind KIND = Kind::Object;
  static const ObjectMetadataValue* create(KeyValuePairMetadataValueList properties,
                                           const parser::location::TarnelLocation& location);
  ObjectMetadataValue(KeyValuePairMetadataValueList properties,
                      const parser::location::TarnelLocation& location)
      : MetadataValue(KIND, location), properties(std::move(properties)) {}

  const KeyValuePairMetadataValueList properties;
};

// A variable reference that resolves, by the fully qualified name of its declaration.
class VariableReferenceMetadataValue final : public MetadataValue {
 public:
  static constexpr Kind KIND = Kind::VariableReference;
  static const VariableReferenceMetadataValue* create(utils::Text fullQualifiedName,
                                                      const parser::location::TarnelLocation& location);
  VariableReferenceMetadataValue(utils::Text fullQualifiedName,
                                 const parser::location::TarnelLocation& location)
      : MetadataValue(KIND, location), fullQualifiedName(std::move(fullQualifiedName)) {}

  const utils::Text fullQualifiedName;
};

// Any other expression, kept only by its place.
class UnknownMetadataValue final : public MetadataValue {
 public:
  static constexpr Kind KIND = Kind::Unknown;
  static const UnknownMetadataValue* create(const parser::location::TarnelLocation& location);
  explicit UnknownMetadataValue(const parser::location::TarnelLocation& location)
      : MetadataValue(KIND, location) {}
};

template <class T> const T* dyn_cast(const MetadataValue* v) {
  return v != nullptr && v->kind() == T::KIND ? static_cast<const T*>(v) : nullptr;
}

} // namespace korvane::ts

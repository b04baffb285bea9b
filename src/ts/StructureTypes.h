// Structured data: arrays, objects, their properties (key and value types), keys (a name and
// attribute types) and attributes (a name and a value type). Members are shared, never copied.
// A property tells its value which key it sits under (the value's parent key).
#pragma once

#include <span>

#include "ts/TarnelType.h"

namespace korvane::ts {

class ArrayType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(ArrayType)
  static ArrayType* create(TarnelType* of);
  explicit ArrayType(TarnelType* of);
  // A new array of the item's base type.
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
  int productArity() const override { return 1; }
  ProductElement productElement(int index) const override;

  TarnelType* const of;

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

struct PropertyTable;

// An object: its properties in declaration order; `close`: no other keys allowed; `ordered`: the
// properties come in the listed order.
class ObjectType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(ObjectType)
  // Objects with at least this many properties find them by name through an index (made on first
  // use); smaller ones are scanned.
  static constexpr size_t INDEXED_FROM = 16;

  static ObjectType* create(PropertyList properties, bool close, bool ordered);
  // Over a property table of the store's, kept as it is; `copyOf`: the value whose table it is,
  // for a clone.
  ObjectType(const PropertyTable& table, bool close, bool ordered, const ObjectType* copyOf);
  // A new object of the properties' base types (each keeps its key and flags).
  TarnelType* baseType() override;
  // Shares the property list: a clone costs the same for any number of properties.
  TarnelType* cloneType() const override;
  int productArity() const override { return 3; }
  ProductElement productElement(int index) const override;

  // The positions, in declaration order, of the properties whose key is a name with this local
  // part (any namespace). Only for objects of INDEXED_FROM properties or more.
  std::span<const uint32_t> positionsNamed(utils::TextView localName) const;

  const PropertyList& properties;
  const bool close;
  const bool ordered;

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;

 private:
  const PropertyTable& table_;
};

// One property. The constructor sets the parent key of its value: the key when the key is a
// KeyType, else none. A value that may not be written (a published value of a shared store, a
// table entry) is replaced by a clone of it (attributes kept) that takes the key, so a shared
// value is never written; `value` is then that clone.
class KeyValuePairType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(KeyValuePairType)
  static KeyValuePairType* create(TarnelType* key, TarnelType* value, bool optional, bool repeated);
  KeyValuePairType(TarnelType* key, TarnelType* value, bool optional, bool repeated);
  // A new property with the same key, the value's base type and the same flags.
  TarnelType* baseType() override;
  TarnelType* cloneType() const override;
  int productArity() const override { return 4; }
  ProductElement productElement(int index) const override;

  // Points the value's parent key at this property's key (none when the key is not a KeyType).
  void setParentKeyOfValue();
  // The text of the key's name (the key's name type when the key is a KeyType, else the key) as
  // the type printer writes it in key position.
  utils::Text getKeyName() const;

  TarnelType* const key;
  TarnelType* const value;
  const bool optional; // the property may be missing (not the optional-flag attribute)
  const bool repeated; // the key may occur more than once

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

// The type of a key: its name (as a rule a NameType) and its attribute types.
class KeyType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(KeyType)
  static KeyType* create(TarnelType* name, AttributeList attrs);
  KeyType(TarnelType* name, AttributeList attrs);
  TarnelType* cloneType() const override;
  int productArity() const override { return 2; }
  ProductElement productElement(int index) const override;

  TarnelType* const name;
  const AttributeList attrs;

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

// One attribute: its name (as a rule a NameType), its value type, and whether it may be missing.
class NameValuePairType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(NameValuePairType)
  static NameValuePairType* create(TarnelType* name, TarnelType* value, bool optional);
  NameValuePairType(TarnelType* name, TarnelType* value, bool optional);
  TarnelType* cloneType() const override;
  int productArity() const override { return 3; }
  ProductElement productElement(int index) const override;

  TarnelType* const name;
  TarnelType* const value;
  const bool optional;

 protected:
  bool fieldsEqual(const TarnelType& other) const override;
  int32_t fieldsHash() const override;
};

} // namespace korvane::ts

/*
 * Implements comparison, hashing, cloning and field access for types that hold a literal text, a
 * name, a namespace or another type. Each create allocates in the current store, and cloneType
 * passes the fields back through create, so a clone belongs to the store open when it is made and
 * shares the objects its pointers lead to. fieldsEqual and fieldsHash of a class read the same
 * fields and must change together.
 */
#include "ts/ScalarTypes.h"

#include "parser/ast/NameIdentifier.h"
#include "ts/TypeHash.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

// ---- String, Number, Uri ----

ProductElement LiteralTextType::productElement(int index) const {
  if (index != 0)
    throwProductIndex(index);
  return optionalText(value);
}

bool LiteralTextType::fieldsEqual(const TarnelType& other) const {
  // Compares the text as written, so `1` and `1.0` are different values; an absent value also
  // differs from an empty text.
  return value == static_cast<const LiteralTextType&>(other).value;
}

int32_t LiteralTextType::fieldsHash() const {
  return hashing::ProductHasher().add(hashing::optionalTextHash(value)).finish();
}

StringType* StringType::create(std::optional<utils::Text> value) {
  return TypeStoreScope::currentStore().make<StringType>(std::move(value));
}
TarnelType* StringType::baseType() {
  // Calls create without the value, so the literal is left behind.
  return create();
}
TarnelType* StringType::cloneType() const {
  return create(value);
}

NumberType* NumberType::create(std::optional<utils::Text> value) {
  return TypeStoreScope::currentStore().make<NumberType>(std::move(value));
}
TarnelType* NumberType::baseType() {
  return create();
}
TarnelType* NumberType::cloneType() const {
  return create(value);
}

UriType* UriType::create(std::optional<utils::Text> value) {
  return TypeStoreScope::currentStore().make<UriType>(std::move(value));
}
TarnelType* UriType::cloneType() const {
  return create(value);
}

// ---- Name ----

NameType* NameType::create(const parser::ast::QName* value) {
  return TypeStoreScope::currentStore().make<NameType>(value);
}
TarnelType* NameType::cloneType() const {
  // The clone holds the same QName pointer, which must therefore live as long as both values.
  return create(value);
}

ProductElement NameType::productElement(int index) const {
  if (index != 0)
    throwProductIndex(index);
  return value != nullptr ? ProductElement(value) : ProductElement(std::monostate{});
}

bool NameType::fieldsEqual(const TarnelType& other) const {
  const auto* o = static_cast<const NameType&>(other).value;
  // Two names are equal when both are absent or when their contents match; the pointers need not
  // be the same.
  return value == nullptr ? o == nullptr : o != nullptr && *value == *o;
}

int32_t NameType::fieldsHash() const {
  // An absent name counts as 0, so two types without a name hash alike, as fieldsEqual requires.
  return hashing::ProductHasher().add(value != nullptr ? hashing::fold(value->hash()) : 0u).finish();
}

// ---- Namespace ----

NamespaceType::NamespaceType(std::optional<utils::Text> prefix, UriType* ns)
    : TarnelType(KIND), prefix(std::move(prefix)), ns(ns) {
  checkField(ns);
}

NamespaceType* NamespaceType::create(std::optional<utils::Text> prefix, UriType* ns) {
  return TypeStoreScope::currentStore().make<NamespaceType>(std::move(prefix), ns);
}
TarnelType* NamespaceType::cloneType() const {
  return create(prefix, ns);
}

ProductElement NamespaceType::productElement(int index) const {
  if (index == 0)
    return optionalText(prefix);
  // Index 1 is the URI type, handed out as a plain type, or monostate when there is none.
  if (index == 1)
    return ns != nullptr ? ProductElement(static_cast<TarnelType*>(ns)) : ProductElement(std::monostate{});
  throwProductIndex(index);
}

bool NamespaceType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const NamespaceType&>(other);
  // The prefix is part of the identity: the same URI under two prefixes gives two unequal types.
  return prefix == o.prefix && optionalTypeEquals(ns, o.ns);
}

int32_t NamespaceType::fieldsHash() const {
  return hashing::ProductHasher().add(hashing::optionalTextHash(prefix)).add(optionalTypeHash(ns)).finish();
}

// ---- Type ----

TypeType::TypeType(TarnelType* t) : TarnelType(KIND), t(t) {
  checkField(t);
}

TypeType* TypeType::create(TarnelType* t) {
  return TypeStoreScope::currentStore().make<TypeType>(t);
}
TarnelType* TypeType::cloneType() const {
  return create(t);
}

ProductElement TypeType::productElement(int index) const {
  if (index != 0)
    throwProductIndex(index);
  return t;
}

bool TypeType::fieldsEqual(const TarnelType& other) const {
  // Compares by content, and unlike the optional fields above, `t` must not be null here or in
  // fieldsHash.
  return t->equals(static_cast<const TypeType&>(other).t);
}

int32_t TypeType::fieldsHash() const {
  return hashing::ProductHasher().add(static_cast<uint32_t>(t->hashCode())).finish();
}

} // namespace korvane::ts

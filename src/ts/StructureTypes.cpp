/*
 * Builds, clones, compares and hashes the types of structured data. The `create` methods place a
 * new value in the thread's current store, and the constructors pass its members to `checkField`.
 * `cloneType` makes a new outer value over existing members, while `baseType` rebuilds arrays,
 * objects and properties around the base types of what they hold. An object keeps its properties
 * in a table that its clones share, together with a name index made on demand. `fieldsEqual` casts
 * without a check, so it must be called with a value of the same class.
 */
#include "ts/StructureTypes.h"

#include <atomic>
#include <unordered_map>
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/location/TarnelLocation.h"
#include "sdk/NameIdentifierHelper.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::ts {

namespace {

// Compares position by position, so the same members in another order make a different list.
template <class List> bool typeListEquals(const List& a, const List& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!optionalTypeEquals(a[i], b[i]))
      return false;
  return true;
}

template <class List> uint32_t typeListHash(const List& list) {
  return hashing::listHash(list, [](const TarnelType* t) { return optionalTypeHash(t); });
}

// The value a new property holds: the value itself when this thread may write its parent key,
// else a clone of it (attributes kept) in the current store.
TarnelType* writableValue(TarnelType* value) {
  // Building a property writes the value's parent key, so the choice has to be made before the
  // value is stored.
  if (isWritable(value))
    return value;
  return TarnelTypeCloneHelper::clone(value, value->location());
}

} // namespace

// ---- Array ----

ArrayType::ArrayType(TarnelType* of) : TarnelType(KIND), of(of) {
  checkField(of);
}
ArrayType* ArrayType::create(TarnelType* of) {
  return TypeStoreScope::currentStore().make<ArrayType>(of);
}
// Recurses once per nested array level; the guard stays alive until the inner call has returned.
TarnelType* ArrayType::baseType() {
  TypeDepthGuard guard;
  return create(of->baseType());
}
TarnelType* ArrayType::cloneType() const {
  return create(of);
}
ProductElement ArrayType::productElement(int index) const {
  if (index != 0)
    throwProductIndex(index);
  return of;
}
bool ArrayType::fieldsEqual(const TarnelType& other) const {
  return of->equals(static_cast<const ArrayType&>(other).of);
}
int32_t ArrayType::fieldsHash() const {
  return hashing::ProductHasher().add(optionalTypeHash(of)).finish();
}

// ---- Object ----

// The positions of the named properties by local name, in declaration order.
using PropertyNameIndex = std::unordered_map<utils::TextView, std::vector<uint32_t>>;

// The properties of an object value and their index by name, made on first use; one table is
// shared by the value and its clones, in the store of the value that made it.
struct PropertyTable {
  PropertyTable(PropertyList list, TypeStore& store) : list(std::move(list)), store(store) {}
  const PropertyList list;
  TypeStore& store; // where the index goes too (a clone may live in another store)
  // Null until the first lookup by name. Once set it is not replaced, so spans into the index stay
  // valid as long as the store keeps it.
  mutable std::atomic<const PropertyNameIndex*> byName{nullptr};
};

// `properties` is a reference into the table, so the table must outlive the object. A clone takes
// over the facts already gathered from `copyOf` instead of visiting each property again; this is
// right only when both use the same table.
ObjectType::ObjectType(const PropertyTable& table, bool close, bool ordered, const ObjectType* copyOf)
    : TarnelType(KIND), properties(table.list), close(close), ordered(ordered), table_(table) {
  if (copyOf != nullptr) {
    takeFieldFactsOf(*copyOf);
    return;
  }
  for (const KeyValuePairType* p : this->properties)
    checkField(p);
}
// The table is made first and in the same store, because the object holds only references to it.
ObjectType* ObjectType::create(PropertyList properties, bool close, bool ordered) {
  TypeStore& store = TypeStoreScope::currentStore();
  return store.make<ObjectType>(*store.make<PropertyTable>(std::move(properties), store), close, ordered,
                                nullptr);
}
// Returns several positions when a name repeats: keys `a`, `b`, `a` give {0, 2} for `a` and {1}
// for `b`. Properties whose key is not a KeyType around a NameType with a value are left out, and
// an unknown name gives an empty span. The map's keys are views of the names held by the key
// types, so those names must stay in place while the index is used.
std::span<const uint32_t> ObjectType::positionsNamed(utils::TextView localName) const {
  // The acquire load pairs with the exchange below: a thread that sees the pointer also sees the
  // filled map.
  const PropertyNameIndex* index = table_.byName.load(std::memory_order_acquire);
  if (index == nullptr) {
    PropertyNameIndex made;
    for (size_t i = 0; i < properties.size(); ++i) {
      const auto* key = dyn_cast<KeyType>(properties[i]->key);
      const auto* keyName = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
      if (keyName != nullptr && keyName->value != nullptr)
        made[utils::TextView(keyName->value->name)].push_back(static_cast<uint32_t>(i));
    }
    // Kept where the table lives; an index made at the same time by another thread wins.
    const PropertyNameIndex* kept = table_.store.make<PropertyNameIndex>(std::move(made));
    // On failure the exchange writes the winner's pointer into `expected`, which is then used. The
    // losing index stays in the store unused, and both hold the same positions.
    const PropertyNameIndex* expected = nullptr;
    index =
        table_.byName.compare_exchange_strong(expected, kept, std::memory_order_acq_rel) ? kept : expected;
  }
  auto it = index->find(localName);
  return it != index->end() ? std::span<const uint32_t>(it->second) : std::span<const uint32_t>();
}
// The new object gets a table of its own, so an index already made for this one is not carried
// over. The cast holds because a property's `baseType` returns a property.
TarnelType* ObjectType::baseType() {
  TypeDepthGuard guard;
  PropertyList base;
  base.reserve(properties.size());
  for (KeyValuePairType* p : properties)
    base.push_back(cast<KeyValuePairType>(p->baseType()));
  return create(std::move(base), close, ordered);
}
// Passing `this` selects the constructor's short path. An index made through either value later
// serves both.
TarnelType* ObjectType::cloneType() const {
  return TypeStoreScope::currentStore().make<ObjectType>(table_, close, ordered, this);
}
// Element 0 is a pointer to the shared list, not a copy.
ProductElement ObjectType::productElement(int index) const {
  switch (index) {
  case 0:
    return &properties;
  case 1:
    return close;
  case 2:
    return ordered;
  default:
    throwProductIndex(index);
  }
}
// Clones share a table, so the address test spares them the walk over the properties. Objects
// built separately have different tables and are compared property by property.
bool ObjectType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const ObjectType&>(other);
  return (&table_ == &o.table_ || typeListEquals(properties, o.properties)) && close == o.close &&
         ordered == o.ordered;
}
// Hashes the list's contents and not the table's address, since equal objects may have different
// tables.
int32_t ObjectType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(typeListHash(properties))
      .add(hashing::boolHash(close))
      .add(hashing::boolHash(ordered))
      .finish();
}

// ---- Property ----

KeyValuePairType::KeyValuePairType(TarnelType* key, TarnelType* value, bool optional, bool repeated)
    : TarnelType(KIND), key(key), value(writableValue(value)), optional(optional), repeated(repeated) {
  checkField(key);
  // Reads the member, not the parameter: `value` may have been replaced by a clone, and the clone
  // is what this property holds.
  checkField(this->value);
  setParentKeyOfValue();
}
KeyValuePairType* KeyValuePairType::create(TarnelType* key, TarnelType* value, bool optional, bool repeated) {
  return TypeStoreScope::currentStore().make<KeyValuePairType>(key, value, optional, repeated);
}
// With a key that is not a KeyType this writes null, which clears a parent key the value had from
// an earlier property.
void KeyValuePairType::setParentKeyOfValue() {
  // A value that was published after this property was built is left alone.
  if (isWritable(value))
    value->setParentKey(isa<KeyType>(key) ? key : nullptr);
}
// The short path and the printer must write the same text for the same name, or sorting by it
// would depend on the path taken. A name that is a valid identifier is returned bare, another one
// in double quotes.
utils::Text KeyValuePairType::getKeyName() const {
  const TarnelType* subject = isa<KeyType>(key) ? cast<KeyType>(key)->name : key;
  // The relations sort properties by this text: a plain name without namespace and without
  // metadata answers without a printer.
  if (const auto* name = dyn_cast<NameType>(subject)) {
    if (name->value != nullptr && !name->value->ns && subject->metadataConstraints().empty() &&
        subject->metadata().empty())
      return sdk::NameIdentifierHelper::isValidIdentifier(name->value->name)
                 ? name->value->name
                 : u"\"" + name->value->name + u"\"";
  }
  return utils::TarnelTypeEmitter(utils::TarnelTypeEmitterConfig::keyName()).toString(*subject, true);
}
// Only the value is reduced. Going through `create` also sets the parent key on the new value, so
// it sits under the same key as before.
TarnelType* KeyValuePairType::baseType() {
  TypeDepthGuard guard;
  return create(key, value->baseType(), optional, repeated);
}
// Runs the full constructor, so a value that is no longer writable is cloned again; the new
// property's `value` may then be a different object from this one's.
TarnelType* KeyValuePairType::cloneType() const {
  return create(key, value, optional, repeated);
}
ProductElement KeyValuePairType::productElement(int index) const {
  switch (index) {
  case 0:
    return key;
  case 1:
    return value;
  case 2:
    return optional;
  case 3:
    return repeated;
  default:
    throwProductIndex(index);
  }
}
bool KeyValuePairType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const KeyValuePairType&>(other);
  return key->equals(o.key) && value->equals(o.value) && optional == o.optional && repeated == o.repeated;
}
int32_t KeyValuePairType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(optionalTypeHash(key))
      .add(optionalTypeHash(value))
      .add(hashing::boolHash(optional))
      .add(hashing::boolHash(repeated))
      .finish();
}

// ---- Key ----

KeyType::KeyType(TarnelType* name, AttributeList attrs)
    : TarnelType(KIND), name(name), attrs(std::move(attrs)) {
  checkField(name);
  // `this->` matters here: the parameter of the same name has been moved from.
  for (const NameValuePairType* a : this->attrs)
    checkField(a);
}
KeyType* KeyType::create(TarnelType* name, AttributeList attrs) {
  return TypeStoreScope::currentStore().make<KeyType>(name, std::move(attrs));
}
// The attribute list is copied, unlike an object's property table, but the attribute types in it
// are shared.
TarnelType* KeyType::cloneType() const {
  return create(name, attrs);
}
ProductElement KeyType::productElement(int index) const {
  if (index == 0)
    return name;
  if (index == 1)
    return &attrs;
  throwProductIndex(index);
}
// Attributes are compared in their listed order, so two keys with the same attributes in different
// orders are not equal.
bool KeyType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const KeyType&>(other);
  return name->equals(o.name) && typeListEquals(attrs, o.attrs);
}
int32_t KeyType::fieldsHash() const {
  return hashing::ProductHasher().add(optionalTypeHash(name)).add(typeListHash(attrs)).finish();
}

// ---- Attribute ----

NameValuePairType::NameValuePairType(TarnelType* name, TarnelType* value, bool optional)
    : TarnelType(KIND), name(name), value(value), optional(optional) {
  // Unlike a property, an attribute sets no parent key, so its value is kept as given even when it
  // may not be written.
  checkField(name);
  checkField(value);
}
NameValuePairType* NameValuePairType::create(TarnelType* name, TarnelType* value, bool optional) {
  return TypeStoreScope::currentStore().make<NameValuePairType>(name, value, optional);
}
// Name and value are the same objects in the clone, whatever store it is made in.
TarnelType* NameValuePairType::cloneType() const {
  return create(name, value, optional);
}
ProductElement NameValuePairType::productElement(int index) const {
  switch (index) {
  case 0:
    return name;
  case 1:
    return value;
  case 2:
    return optional;
  default:
    throwProductIndex(index);
  }
}
bool NameValuePairType::fieldsEqual(const TarnelType& other) const {
  const auto& o = static_cast<const NameValuePairType&>(other);
  return name->equals(o.name) && value->equals(o.value) && optional == o.optional;
}
// Covers the three fields that `fieldsEqual` compares. A field added to one must be considered in
// the other, because equal attributes have to hash alike.
int32_t NameValuePairType::fieldsHash() const {
  return hashing::ProductHasher()
      .add(optionalTypeHash(name))
      .add(optionalTypeHash(value))
      .add(hashing::boolHash(optional))
      .finish();
}

} // namespace korvane::ts

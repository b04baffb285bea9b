// The property-level operations on object types: which property a key name selects, which
// attribute of a key a name selects, and the pairing of the properties of two objects (both sides
// symmetrically, for the algebraic intersection; expected against actual, for assignability).
//
// Kinds of property: a literal property has a KeyType key whose name is a NameType holding a
// QName (its key name); a pattern property has a KeyType key whose NameType holds none (it stands
// for any name); every other key makes an other property.
//
// A name marked matchesAllNs, on either side, is compared by its local name only; a property
// found through a key name so marked is handed back rebuilt under the name that was asked for.
//
// One shared instance (instance()) serves every thread: the helper has no state. The only write
// to existing values is the parent key of a value whose property is rebuilt under a selector
// (the new property's constructor points the value at its new key).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"
#include "utils/FunctionRef.h"
#include "utils/ScratchArray.h"

namespace korvane::parser::ast {
class QName;
}

namespace korvane::ts {

class KeyValuePairType;
class NameValuePairType;
class ObjectType;
class TarnelTypeResolutionContext;
class TypeHelper;

// One pair of matchAllProperties: each side a property or an intersection of properties.
struct PropertyPair {
  TarnelType* left;
  TarnelType* right;
};
using PropertyPairList = std::vector<PropertyPair>;

// One pair of matchLeftProperties: either side may be missing (null). `actualPosition` is the
// position of `actual` in the actual list when it is that property itself (not rebuilt under a
// selector), else UINT32_MAX. `firstOfName` is set on a pair of a literal expected property when
// no expected property before it is a pattern or other property or a literal one of the same
// local name: among the expected properties in list order, it is the first that could take an
// actual property of its name.
struct ExpectedPropertyPair {
  KeyValuePairType* expected;
  KeyValuePairType* actual;
  uint32_t actualPosition = UINT32_MAX;
  bool firstOfName = false;
};
using ExpectedPropertyPairList = std::vector<ExpectedPropertyPair>;

class ObjectTypeHelper {
 public:
  static const ObjectTypeHelper& instance();

  // The first literal property, in list order, whose key name matches the name
  // (QName::matchesPattern called on the key name). A match whose key name is not marked
  // matchesAllNs is answered itself; a marked one is rebuilt: a new property keyed by a new
  // KeyType (a new NameType holding `name` itself, so `name` must outlive the result; the match's
  // attribute list) with the match's value and flags. Null when nothing matches.
  KeyValuePairType* selectProperty(const parser::ast::QName& name, const PropertyList& properties) const;
  // The first attribute whose name is a NameType holding a QName equal to `name` (local name and
  // namespace; matchesAllNs plays no part), unchanged; null when none.
  NameValuePairType* selectAttribute(const parser::ast::QName& name, const AttributeList& attributes) const;
  // The value of selectProperty over the object's properties; null when nothing is selected.
  TarnelType* selectPropertyValue(const parser::ast::QName& name, const ObjectType& object) const;

  // Pairs the properties of two objects: one pair per key name of their literal properties (left
  // names first, then the right names not on the left; names marked matchesAllNs contribute
  // none), then the pair of the two defaults when either list has a pattern property, then one
  // pair per group of other properties with structurally equal keys. A side without a property of
  // the name holds that side's default property: its first pattern property, or a new optional
  // property of Nothing (closed) or Any (open) under a key of any name. A pattern property that
  // stands in for a required property of the other side is replaced, in every pair, by a new
  // optional copy of it; the inputs are never changed.
  PropertyPairList matchAllProperties(const PropertyList& left, const PropertyList& right, bool leftClosed,
                                      bool rightClosed) const;
  // Pairs each expected property with what it selects among the actual ones: a literal one with
  // its selected property (or none); a key that is not a KeyType with the first actual property
  // whose key equals it structurally (no pair when `substitution`); pattern properties and other
  // KeyType keys make no pair. Then every unclaimed actual literal or pattern property with the
  // expected pattern property (or none), and, when the expected pattern property is required and
  // every actual property was claimed, that pattern property with none.
  ExpectedPropertyPairList matchLeftProperties(const PropertyList& expected, const PropertyList& actual,
                                               bool substitution) const;
  // The same pairs, each handed to `visit` as soon as it is made, so a caller that works on each
  // pair reads the two properties while the pairing has them at hand. The walk stops at the first
  // pair for which visit answers false, and then answers false itself.
  bool forEachLeftPair(const PropertyList& expected, const PropertyList& actual, bool substitution,
                       utils::FunctionRef<bool(const ExpectedPropertyPair&)> visit) const;

  // The values of `left` that are not values of `right`, approximated: Nothing when left is
  // assignable to right; when right has exactly one literal property without attributes, left with
  // the properties of that name replaced by ones whose value is the difference of the values (an
  // open right), or left reduced to that one property when it is its only property (a closed
  // right); otherwise left itself. Nothing when the result is empty. The differences of the values
  // run under one pair guard for the whole subtraction, so objects that reach themselves through
  // references meet their pair again and end in a "LazyRecursive" placeholder.
  TarnelType* subtractObjects(ObjectType* left, ObjectType* right, TarnelTypeResolutionContext* context,
                              const TypeHelper& helper) const;
  // The same under the guard of an enclosing subtraction.
  TarnelType* subtractObjects(ObjectType* left, ObjectType* right, TarnelTypeResolutionContext* context,
                              const TypeHelper& helper, DoubleRecursionDetector<TarnelType*>& guard) const;

  // The literal properties of one list by local name, for selection without walking the whole
  // list: the first match of a name is the first property of its chain whose key name matches,
  // which is the first match of the list walk (a match needs equal local names). One walk over
  // the list reads each key once into a compact array (key name, chain link, kind of key) and a
  // flat table of chain heads: later walks and look-ups read those, not the properties.
  class PropertyIndex {
   public:
    static constexpr uint32_t NONE = UINT32_MAX;

    explicit PropertyIndex(const PropertyList& properties);
    // selectProperty over the indexed list.
    KeyValuePairType* select(const parser::ast::QName& name) const;
    // The position of the property that select answers, before any rebuilding; NONE when none.
    uint32_t selectPosition(const parser::ast::QName& name) const;
    // The same, marking the local name as asked for: `askedBefore` tells whether an earlier call
    // of this kind asked for the same local name (only names the list holds are remembered).
    uint32_t selectPositionMarking(const parser::ast::QName& name, bool& askedBefore);
    // The first position of a literal property of the local name; NONE when there is none.
    uint32_t first(std::u16string_view localName) const;
    // The next position of a literal property of the same local name; NONE after the last.
    uint32_t next(uint32_t position) const { return entries_[position].next; }
    // The key name of the property at the position when it is literal, else null.
    const parser::ast::QName* keyName(uint32_t position) const { return entries_[position].name; }
    // Whether the key at the position is a KeyType whose name is a NameType (a literal or a
    // pattern property).
    bool named(uint32_t position) const { return entries_[position].named; }

   private:
    // What the walks over the list read of each property, in one compact array.
    struct Entry {
      const parser::ast::QName* name;
      uint32_t next;
      bool named;
    };
    struct Slot {
      uint32_t first;     // NONE: free
      uint32_t hash : 31; // of the local name
      uint32_t asked : 1; // selectPositionMarking has asked for the name
    };
    const Slot* find(std::u16string_view localName, uint32_t hash) const;
    uint32_t selectFrom(const Slot* slot, const parser::ast::QName& name) const;

    // A power of two of at least twice `properties` slots; none for an empty list.
    static size_t slotCountFor(size_t properties);

    const PropertyList& properties_;
    utils::ScratchArray<Entry> entries_;
    utils::ScratchArray<Slot> slots_;
  };
};

} // namespace korvane::ts

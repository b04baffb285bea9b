#include "ts/ObjectTypeHelper.h"

#include <unordered_set>

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

namespace {

using parser::ast::QName;

// The key name of a literal property; null for pattern and other properties.
const QName* keyNameOf(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  const auto* name = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
  return name != nullptr ? name->value : nullptr;
}

bool isPattern(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  const auto* name = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
  return name != nullptr && name->value == nullptr;
}

// Neither literal nor pattern: the key is not a KeyType, or its name is not a NameType.
bool isOther(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  return key == nullptr || !isa<NameType>(key->name);
}

// The answer of a selection: a match whose key name matches every namespace is rebuilt under the
// selector, with new types carrying initial attributes.
KeyValuePairType* underSelector(KeyValuePairType* match, const QName& selector) {
  if (!keyNameOf(match)->matchesAllNs)
    return match;
  auto* key = KeyType::create(NameType::create(&selector), cast<KeyType>(match->key)->attrs);
  return KeyValuePairType::create(key, match->value, match->optional, match->repeated);
}

KeyValuePairType* firstPattern(const PropertyList& properties) {
  for (KeyValuePairType* p : properties)
    if (isPattern(p))
      return p;
  return nullptr;
}

// The default that stands for a missing property of a list without pattern property.
KeyValuePairType* newDefault(bool closed) {
  TarnelType* value = closed ? static_cast<TarnelType*>(NothingType::create()) : AnyType::create();
  return KeyValuePairType::create(KeyType::create(NameType::create(), {}), value, true, false);
}

// A pattern property that stands in for a required property of the other side becomes optional:
// a new copy keeps the input object as it is (it may be shared, and its flag is part of its value).
KeyValuePairType* optionalCopy(KeyValuePairType* pattern) {
  if (pattern->optional)
    return pattern;
  auto* copy = KeyValuePairType::create(pattern->key, pattern->value, true, pattern->repeated);
  copy->label(pattern->label());
  TarnelTypeCloneHelper::copyAdditionalTypeInformation(pattern, copy);
  return copy;
}

// Strict structural equality of two keys, each comparison under a guard of its own that answers
// true for a pair met again.
bool keysEqual(TarnelType* left, TarnelType* right) {
  DoubleRecursionDetector<bool> guard = TypeHelper::createEqualityDetector();
  return TypeHelper::instance().areEqualStructurally(left, right, guard, false, false);
}

struct QNameHash {
  size_t operator()(const QName* n) const { return n->hash(); }
};
struct QNameEqual {
  bool operator()(const QName* a, const QName* b) const { return *a == *b; }
};

struct PropertyValueHash {
  size_t operator()(const KeyValuePairType* p) const { return static_cast<size_t>(p->hashCode()); }
};
struct PropertyValueEqual {
  bool operator()(const KeyValuePairType* a, const KeyValuePairType* b) const { return a->equals(b); }
};

// A set of property objects by identity in one flat table (a power of two of slots, at most half
// used), sized once for at most `capacity` entries.
class FlatPointerSet {
 public:
  explicit FlatPointerSet(size_t capacity) : slots_(slotCount(capacity), nullptr) {}
  void insert(const KeyValuePairType* p) {
    const KeyValuePairType*& slot = slotOf(p);
    slot = p;
  }
  bool contains(const KeyValuePairType* p) { return slotOf(p) != nullptr; }

 private:
  static size_t slotCount(size_t capacity) {
    size_t count = 8;
    while (count < 2 * capacity)
      count *= 2;
    return count;
  }
  const KeyValuePairType*& slotOf(const KeyValuePairType* p) {
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(p) * 0x9e3779b97f4a7c15ULL) >> 32);
    for (at &= mask; slots_[at] != nullptr && slots_[at] != p; at = (at + 1) & mask) {
    }
    return slots_[at];
  }
  utils::ScratchArray<const KeyValuePairType*> slots_;
};

// One other property with the side it came from.
struct OtherEntry {
  KeyValuePairType* property;
  bool left;
};

} // namespace

const ObjectTypeHelper& ObjectTypeHelper::instance() {
  static const ObjectTypeHelper shared;
  return shared;
}

namespace {

// 31 bits: what an index slot keeps beside its mark.
uint32_t localNameHash(std::u16string_view localName) {
  return static_cast<uint32_t>(utils::hashText(localName)) & 0x7fffffffU;
}

} // namespace

size_t ObjectTypeHelper::PropertyIndex::slotCountFor(size_t properties) {
  if (properties == 0)
    return 0;
  size_t count = 8;
  while (count < 2 * properties)
    count *= 2;
  return count;
}

ObjectTypeHelper::PropertyIndex::PropertyIndex(const PropertyList& properties)
    : properties_(properties), entries_(properties.size(), Entry{nullptr, NONE, false}),
      slots_(slotCountFor(properties.size()), Slot{NONE, 0, 0}) {
  if (properties.empty())
    return;
  const size_t mask = slots_.size() - 1;
  // Walked backwards, so each new head goes before the later ones of its name.
  for (size_t i = properties.size(); i-- > 0;) {
    const auto* key = dyn_cast<KeyType>(properties[i]->key);
    const auto* nameType = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
    const QName* name = nameType != nullptr ? nameType->value : nullptr;
    entries_[i] = Entry{name, NONE, nameType != nullptr};
    if (name == nullptr)
      continue;
    const uint32_t hash = localNameHash(name->name);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.first == NONE) {
        slot = Slot{static_cast<uint32_t>(i), hash, 0};
        break;
      }
      if (slot.hash == hash && entries_[slot.first].name->name == name->name) {
        entries_[i].next = slot.first;
        slot.first = static_cast<uint32_t>(i);
        break;
      }
    }
  }
}

const ObjectTypeHelper::PropertyIndex::Slot*
ObjectTypeHelper::PropertyIndex::find(std::u16string_view localName, uint32_t hash) const {
  if (slots_.empty())
    return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.first == NONE)
      return nullptr;
    if (slot.hash == hash && entries_[slot.first].name->name == localName)
      return &slot;
  }
}

uint32_t ObjectTypeHelper::PropertyIndex::first(std::u16string_view localName) const {
  const Slot* slot = find(localName, localNameHash(localName));
  return slot != nullptr ? slot->first : NONE;
}

uint32_t ObjectTypeHelper::PropertyIndex::selectFrom(const Slot* slot, const QName& name) const {
  for (uint32_t i = slot != nullptr ? slot->first : NONE; i != NONE; i = entries_[i].next) {
    if (entries_[i].name->matchesPattern(name))
      return i;
  }
  return NONE;
}

uint32_t ObjectTypeHelper::PropertyIndex::selectPosition(const QName& name) const {
  return selectFrom(find(name.name, localNameHash(name.name)), name);
}

uint32_t ObjectTypeHelper::PropertyIndex::selectPositionMarking(const QName& name, bool& askedBefore) {
  const Slot* slot = find(name.name, localNameHash(name.name));
  askedBefore = slot != nullptr && slot->asked != 0;
  if (slot != nullptr)
    slots_[static_cast<size_t>(slot - slots_.begin())].asked = 1;
  return selectFrom(slot, name);
}

KeyValuePairType* ObjectTypeHelper::PropertyIndex::select(const QName& name) const {
  const uint32_t i = selectPosition(name);
  if (i == NONE)
    return nullptr;
  // The key name is at hand: only a name that matches every namespace needs the property itself.
  return entries_[i].name->matchesAllNs ? underSelector(properties_[i], name) : properties_[i];
}

KeyValuePairType* ObjectTypeHelper::selectProperty(const QName& name, const PropertyList& properties) const {
  TypeDepthGuard depth;
  for (KeyValuePairType* p : properties) {
    const QName* keyName = keyNameOf(p);
    if (keyName != nullptr && keyName->matchesPattern(name))
      return underSelector(p, name);
  }
  return nullptr;
}

NameValuePairType* ObjectTypeHelper::selectAttribute(const QName& name,
                                                     const AttributeList& attributes) const {
  TypeDepthGuard depth;
  for (NameValuePairType* a : attributes) {
    const auto* attributeName = dyn_cast<NameType>(a->name);
    if (attributeName != nullptr && attributeName->value != nullptr && *attributeName->value == name)
      return a;
  }
  return nullptr;
}

TarnelType* ObjectTypeHelper::selectPropertyValue(const QName& name, const ObjectType& object) const {
  TypeDepthGuard depth;
  KeyValuePairType* selected = selectProperty(name, object.properties);
  return selected != nullptr ? selected->value : nullptr;
}

PropertyPairList ObjectTypeHelper::matchAllProperties(const PropertyList& left, const PropertyList& right,
                                                      bool leftClosed, bool rightClosed) const {
  TypeDepthGuard depth;

  // The key names, left first, each once.
  std::vector<const QName*> names;
  {
    std::unordered_set<const QName*, QNameHash, QNameEqual> seen;
    seen.reserve(left.size() + right.size());
    for (const PropertyList* list : {&left, &right}) {
      for (KeyValuePairType* p : *list) {
        const QName* name = keyNameOf(p);
        if (name != nullptr && !name->matchesAllNs && seen.insert(name).second)
          names.push_back(name);
      }
    }
  }

  // Select every name on both sides first: which default stands in for a required property is
  // known before any default is built, so each default is built once, with its final flag.
  const PropertyIndex leftIndex(left);
  const PropertyIndex rightIndex(right);
  std::vector<PropertyPair> selected;
  selected.reserve(names.size());
  bool leftDefaultRequired = false;
  bool rightDefaultRequired = false;
  for (const QName* name : names) {
    KeyValuePairType* l = leftIndex.select(*name);
    KeyValuePairType* r = rightIndex.select(*name);
    if (l == nullptr && !r->optional)
      leftDefaultRequired = true;
    if (r == nullptr && !l->optional)
      rightDefaultRequired = true;
    selected.push_back({l, r});
  }

  KeyValuePairType* leftPattern = firstPattern(left);
  KeyValuePairType* rightPattern = firstPattern(right);
  KeyValuePairType* leftDefault = nullptr;
  KeyValuePairType* rightDefault = nullptr;
  // Built on first use: an unused default is never made.
  const auto defaultOf = [](KeyValuePairType*& slot, KeyValuePairType* pattern, bool closed, bool required) {
    if (slot == nullptr) {
      slot = pattern == nullptr ? newDefault(closed) : (required ? optionalCopy(pattern) : pattern);
    }
    return slot;
  };
  const auto leftSide = [&] { return defaultOf(leftDefault, leftPattern, leftClosed, leftDefaultRequired); };
  const auto rightSide = [&] {
    return defaultOf(rightDefault, rightPattern, rightClosed, rightDefaultRequired);
  };

  PropertyPairList pairs;
  pairs.reserve(selected.size() + 1);
  for (const PropertyPair& s : selected) {
    pairs.push_back({s.left != nullptr ? s.left : leftSide(), s.right != nullptr ? s.right : rightSide()});
  }
  if (leftPattern != nullptr || rightPattern != nullptr)
    pairs.push_back({leftSide(), rightSide()});

  // Other properties: groups of structurally equal keys, in the order of their first entries.
  std::vector<OtherEntry> entries;
  for (KeyValuePairType* p : left)
    if (isOther(p))
      entries.push_back({p, true});
  for (KeyValuePairType* p : right)
    if (isOther(p))
      entries.push_back({p, false});
  if (entries.empty())
    return pairs;

  std::unordered_set<const KeyValuePairType*, PropertyValueHash, PropertyValueEqual> placedLeft;
  std::unordered_set<const KeyValuePairType*, PropertyValueHash, PropertyValueEqual> placedRight;
  for (const OtherEntry& entry : entries) {
    auto& placedOwn = entry.left ? placedLeft : placedRight;
    if (placedOwn.count(entry.property) != 0)
      continue;
    TypeList leftMembers;
    TypeList rightMembers;
    for (const OtherEntry& other : entries) {
      if (&other != &entry && !keysEqual(entry.property->key, other.property->key))
        continue;
      (other.left ? leftMembers : rightMembers).push_back(other.property);
      (other.left ? placedLeft : placedRight).insert(other.property);
    }
    const auto side = [](const TypeList& members, auto&& fallback) -> TarnelType* {
      if (members.empty())
        return fallback();
      if (members.size() == 1)
        return members.front();
      return IntersectionType::create(members);
    };
    pairs.push_back({side(leftMembers, leftSide), side(rightMembers, rightSide)});
  }
  return pairs;
}

ExpectedPropertyPairList ObjectTypeHelper::matchLeftProperties(const PropertyList& expected,
                                                               const PropertyList& actual,
                                                               bool substitution) const {
  ExpectedPropertyPairList pairs;
  pairs.reserve(expected.size() + actual.size() + 1);
  forEachLeftPair(expected, actual, substitution, [&pairs](const ExpectedPropertyPair& pair) {
    pairs.push_back(pair);
    return true;
  });
  return pairs;
}

bool ObjectTypeHelper::forEachLeftPair(const PropertyList& expected, const PropertyList& actual,
                                       bool substitution,
                                       utils::FunctionRef<bool(const ExpectedPropertyPair&)> visit) const {
  PropertyIndex actualIndex = [&actual] {
    TypeDepthGuard depth;
    return PropertyIndex(actual);
  }();
  // The actual properties claimed by an expected one, by identity: a property object listed twice
  // is claimed at both places.
  FlatPointerSet claimed(expected.size());
  KeyValuePairType* expectedDefault = nullptr;
  // Whether a pattern or other expected property came before the current one.
  bool unnamedBefore = false;
  for (KeyValuePairType* e : expected) {
    const auto* key = dyn_cast<KeyType>(e->key);
    const auto* nameType = key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
    if (nameType != nullptr && nameType->value != nullptr) {
      const QName& name = *nameType->value;
      // A selected property has the local name asked for, so the actual index knows every name
      // whose earlier use matters here.
      bool nameBefore = false;
      const uint32_t at = actualIndex.selectPositionMarking(name, nameBefore);
      ExpectedPropertyPair pair{e, nullptr};
      if (at != PropertyIndex::NONE) {
        KeyValuePairType* selected =
            actualIndex.keyName(at)->matchesAllNs ? underSelector(actual[at], name) : actual[at];
        pair = selected == actual[at] ? ExpectedPropertyPair{e, selected, at}
                                      : ExpectedPropertyPair{e, selected};
        pair.firstOfName = !unnamedBefore && !nameBefore;
        if (selected == actual[at])
          claimed.insert(selected);
      }
      if (!visit(pair))
        return false;
      continue;
    }
    unnamedBefore = true;
    if (nameType != nullptr) {
      if (expectedDefault == nullptr)
        expectedDefault = e;
    } else if (key == nullptr && !substitution) {
      ExpectedPropertyPair pair{e, nullptr};
      for (uint32_t at = 0; at < actual.size(); ++at) {
        bool equal;
        {
          TypeDepthGuard depth;
          equal = keysEqual(actual[at]->key, e->key);
        }
        if (equal) {
          pair = {e, actual[at], at};
          claimed.insert(actual[at]);
          break;
        }
      }
      if (!visit(pair))
        return false;
    }
  }

  bool unclaimed = false;
  for (uint32_t at = 0; at < actual.size(); ++at) {
    if (!actualIndex.named(at) || claimed.contains(actual[at]))
      continue;
    unclaimed = true;
    if (!visit({expectedDefault, actual[at], at}))
      return false;
  }
  if (expectedDefault != nullptr && !expectedDefault->optional && !unclaimed)
    return visit({expectedDefault, nullptr});
  return true;
}

} // namespace korvane::ts

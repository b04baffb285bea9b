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

ObjectTypeHelper::PropertyIndex::PropertyIndex(const PropertyList& properties)
    : properties_(properties), next_(properties.size(), NONE) {
  firstByLocalName_.reserve(properties.size());
  // Walked backwards, so each new head goes before the later ones of its name.
  for (size_t i = properties.size(); i-- > 0;) {
    const QName* name = keyNameOf(properties[i]);
    if (name == nullptr)
      continue;
    auto [it, added] = firstByLocalName_.try_emplace(name->name, static_cast<uint32_t>(i));
    if (!added) {
      next_[i] = it->second;
      it->second = static_cast<uint32_t>(i);
    }
  }
}

KeyValuePairType* ObjectTypeHelper::PropertyIndex::select(const QName& name) const {
  auto it = firstByLocalName_.find(name.name);
  if (it == firstByLocalName_.end())
    return nullptr;
  for (uint32_t i = it->second; i != NONE; i = next_[i]) {
    KeyValuePairType* p = properties_[i];
    if (keyNameOf(p)->matchesPattern(name))
      return underSelector(p, name);
  }
  return nullptr;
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
  TypeDepthGuard depth;
  const PropertyIndex actualIndex(actual);
  ExpectedPropertyPairList pairs;
  pairs.reserve(expected.size() + actual.size() + 1);
  for (KeyValuePairType* e : expected) {
    if (const QName* name = keyNameOf(e)) {
      pairs.push_back({e, actualIndex.select(*name)});
    } else if (!isa<KeyType>(e->key) && !substitution) {
      KeyValuePairType* found = nullptr;
      for (KeyValuePairType* a : actual) {
        if (keysEqual(a->key, e->key)) {
          found = a;
          break;
        }
      }
      pairs.push_back({e, found});
    }
  }

  KeyValuePairType* expectedDefault = firstPattern(expected);
  std::unordered_set<const KeyValuePairType*> claimed;
  for (const ExpectedPropertyPair& p : pairs)
    if (p.actual != nullptr)
      claimed.insert(p.actual);
  const size_t named = pairs.size();
  for (KeyValuePairType* a : actual) {
    const auto* key = dyn_cast<KeyType>(a->key);
    if (key == nullptr || !isa<NameType>(key->name) || claimed.count(a) != 0)
      continue;
    pairs.push_back({expectedDefault, a});
  }
  if (expectedDefault != nullptr && !expectedDefault->optional && pairs.size() == named) {
    pairs.push_back({expectedDefault, nullptr});
  }
  return pairs;
}

} // namespace korvane::ts

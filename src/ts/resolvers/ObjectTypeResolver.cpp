#include "ts/resolvers/ObjectTypeResolver.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeCloneHelper.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/TypeValueGroups.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {
namespace {

// The value a new property under `key` may hold: the value itself when the property's constructor
// would leave it as it is (it sits under that key already, or it may not be written and the
// constructor copies it), else a copy that the new property may point at its key.
TarnelType* valueUnderNewKey(TarnelType* value, TarnelType* key) {
  TarnelType* const parent = isa<KeyType>(key) ? key : nullptr;
  if (value->parentKey() == parent || !isWritable(value))
    return value;
  return TarnelTypeCloneHelper::clone(value, value->location());
}

// The properties of enclosed elements, appended to one list. The targets of the references being
// taken apart on the current path are remembered, so a type that contains itself through a union
// ends there.
class ObjectElementCollector {
 public:
  ObjectElementCollector(TarnelTypeResolutionContext& context, PropertyList& out)
      : context_(context), out_(out) {}

  void asElement(TarnelType* type) {
    TypeDepthGuard depth;
    switch (type->kind()) {
    case TypeKind::ArrayType:
      asObject(cast<ArrayType>(type)->of, true);
      return;
    case TypeKind::UnionType:
      for (TarnelType* member : cast<UnionType>(type)->of)
        asElement(member);
      return;
    case TypeKind::ObjectType:
      append(cast<ObjectType>(type)->properties, false);
      return;
    default:
      if (isa<ReferenceType>(type))
        throughReference(type, [this](TarnelType* target) { asElement(target); });
      return;
    }
  }

  void asObject(TarnelType* type, bool repeated) {
    TypeDepthGuard depth;
    switch (type->kind()) {
    case TypeKind::ObjectType:
      append(cast<ObjectType>(type)->properties, repeated);
      return;
    case TypeKind::UnionType:
      for (TarnelType* member : cast<UnionType>(type)->of)
        asObject(member, repeated);
      return;
    default:
      if (isa<ReferenceType>(type)) {
        throughReference(type, [this, repeated](TarnelType* target) { asObject(target, repeated); });
        return;
      }
      if (emptyObject_ == nullptr)
        emptyObject_ = ObjectType::create({}, false, false);
      // A coercion that gives no object contributes nothing.
      if (const auto* coerced = dyn_cast<ObjectType>(TypeCoercer::coerce(emptyObject_, type, &context_)))
        append(coerced->properties, repeated);
      return;
    }
  }

 private:
  template <class Then> void throughReference(TarnelType* reference, Then&& then) {
    TarnelType* target = resolveReferenceChain(reference);
    if (target == nullptr || !onPath_.insert(target).second)
      return;
    struct Leave {
      std::unordered_set<const TarnelType*>& path;
      const TarnelType* target;
      ~Leave() { path.erase(target); }
    } leave{onPath_, target};
    then(target);
  }

  void append(const PropertyList& properties, bool repeated) {
    if (!repeated) {
      out_.insert(out_.end(), properties.begin(), properties.end());
      return;
    }
    for (KeyValuePairType* property : properties) {
      auto* copy = KeyValuePairType::create(property->key, valueUnderNewKey(property->value, property->key),
                                            property->optional, true);
      TarnelTypeCloneHelper::copyAdditionalTypeInformation(property, copy);
      out_.push_back(copy);
    }
  }

  TarnelTypeResolutionContext& context_;
  PropertyList& out_;
  std::unordered_set<const TarnelType*> onPath_;
  // The target of the coercions of one collection, made on first use; never written.
  ObjectType* emptyObject_ = nullptr;
};

// The name key of a property: its key's name type, when the key is a KeyType whose name is a
// NameType; null otherwise. The name type's value (null: any name) is the key compared.
const NameType* literalNameKeyOf(const KeyValuePairType& property) {
  const auto* key = dyn_cast<KeyType>(property.key);
  return key != nullptr ? dyn_cast<NameType>(key->name) : nullptr;
}

// The groups of name keys by value (equal local names and namespaces), numbered in the order they
// first appear: open addressing over one power-of-two array of group numbers, with room for every
// candidate, so a look-up allocates nothing and probes a few slots.
class LiteralNameKeyGroups {
 public:
  explicit LiteralNameKeyGroups(size_t capacity) {
    size_t size = 8;
    while (size < 2 * capacity)
      size *= 2;
    slots_.resize(size);
  }

  // The group of the name; `next` (recorded for it) when the name is new.
  uint32_t groupOf(const parser::ast::QName& name, uint32_t next) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = name.hash() & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.name == nullptr) {
        slot = {&name, next};
        return next;
      }
      if (*slot.name == name)
        return slot.group;
    }
  }

 private:
  struct Slot {
    const parser::ast::QName* name = nullptr; // null: empty
    uint32_t group = 0;
  };
  std::vector<Slot> slots_;
};

// The attributes of a group's keys merged by name, in the order the names first appear.
AttributeList mergeRepeatedKeyAttributes(KeyValuePairType* const* members, size_t count) {
  AttributeList all;
  for (size_t i = 0; i < count; ++i)
    if (const auto* key = dyn_cast<KeyType>(members[i]->key))
      all.insert(all.end(), key->attrs.begin(), key->attrs.end());
  AttributeList merged;
  if (all.empty())
    return merged;
  const TypeHelper& helper = TypeHelper::instance();
  const auto groups = groupByValue(all, [](NameValuePairType* attribute) { return attribute->name; });
  merged.reserve(groups.size());
  for (const AttributeList& group : groups) {
    TypeList values;
    values.reserve(group.size());
    bool optional = group.size() != count;
    for (const NameValuePairType* attribute : group) {
      values.push_back(attribute->value);
      optional = optional || attribute->optional;
    }
    merged.push_back(NameValuePairType::create(group.front()->name, helper.unify(values), optional));
  }
  return merged;
}

// One property for the occurrences of a repeated key (two or more, in order).
KeyValuePairType* mergeRepeatedKey(KeyValuePairType* const* members, size_t count) {
  TypeDepthGuard depth;
  const KeyValuePairType& first = *members[0];
  TypeList values;
  values.reserve(count);
  bool optional = true;
  for (size_t i = 0; i < count; ++i) {
    values.push_back(members[i]->value);
    optional = optional && members[i]->optional;
  }
  auto* key = KeyType::create(cast<KeyType>(first.key)->name, mergeRepeatedKeyAttributes(members, count));
  TarnelType* value = TypeHelper::instance().unify(values);
  // Unify answers a new union, or one of the values it was given, which stands under another key.
  if (!isa<UnionType>(value))
    value = valueUnderNewKey(value, key);
  auto* merged = KeyValuePairType::create(key, value, optional, true);
  merged->withLocation(first.location());
  for (size_t i = 0; i < count; ++i)
    TarnelTypeCloneHelper::copyMetadataTo(members[i], merged);
  return merged;
}

} // namespace

ObjectTypeResolver& ObjectTypeResolver::instance() {
  static ObjectTypeResolver resolver;
  return resolver;
}

TarnelType* ObjectTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  TypeList elements;
  elements.reserve(node.incomingEdges().size());
  if (!operandTypes(node, elements))
    return nullptr;
  PropertyList properties = objectProperties(elements, context);
  bool open = false;
  for (const KeyValuePairType* property : properties)
    open = open || isPatternProperty(*property);
  return ObjectType::create(std::move(properties), !open, false);
}

PropertyList ObjectTypeResolver::resolveProperties(TarnelType* type, TarnelTypeResolutionContext& context) {
  PropertyList out;
  ObjectElementCollector(context, out).asElement(type);
  return out;
}

PropertyList ObjectTypeResolver::resolveObjectProperties(TarnelType* type,
                                                         TarnelTypeResolutionContext& context) {
  PropertyList out;
  ObjectElementCollector(context, out).asObject(type, false);
  return out;
}

bool ObjectTypeResolver::isPatternProperty(const KeyValuePairType& property) {
  const NameType* name = literalNameKeyOf(property);
  return name != nullptr && name->value == nullptr;
}

PropertyList ObjectTypeResolver::objectProperties(const TypeList& elements,
                                                  TarnelTypeResolutionContext& context) {
  // 1. The candidates, in element order.
  PropertyList candidates;
  candidates.reserve(elements.size());
  {
    ObjectElementCollector collector(context, candidates);
    for (TarnelType* element : elements) {
      if (auto* property = dyn_cast<KeyValuePairType>(element))
        candidates.push_back(property);
      else
        collector.asElement(element);
    }
  }

  // 2. Groups by name key, numbered in the order they first appear; the nameless keys share one.
  constexpr uint32_t NO_GROUP = UINT32_MAX;
  std::vector<uint32_t> groupOf(candidates.size(), NO_GROUP);
  std::vector<uint32_t> groupSize;
  LiteralNameKeyGroups named(candidates.size());
  uint32_t nameless = NO_GROUP;
  bool anyRepeated = false;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const NameType* name = literalNameKeyOf(*candidates[i]);
    if (name == nullptr)
      continue;
    uint32_t group = NO_GROUP;
    if (name->value == nullptr) {
      if (nameless == NO_GROUP)
        nameless = static_cast<uint32_t>(groupSize.size());
      group = nameless;
    } else {
      group = named.groupOf(*name->value, static_cast<uint32_t>(groupSize.size()));
    }
    if (group == groupSize.size())
      groupSize.push_back(0);
    anyRepeated = anyRepeated || groupSize[group] == 1;
    ++groupSize[group];
    groupOf[i] = group;
  }
  if (!anyRepeated)
    return candidates;

  // 3. The members of every group side by side, in candidate order.
  std::vector<uint32_t> groupStart(groupSize.size() + 1, 0);
  for (size_t g = 0; g < groupSize.size(); ++g)
    groupStart[g + 1] = groupStart[g] + groupSize[g];
  PropertyList members(groupStart.back());
  {
    std::vector<uint32_t> filled(groupStart.begin(), groupStart.end() - 1);
    for (size_t i = 0; i < candidates.size(); ++i)
      if (groupOf[i] != NO_GROUP)
        members[filled[groupOf[i]]++] = candidates[i];
  }

  // 4. The candidates in order, a repeated key merged where it first stood and dropped after.
  PropertyList out;
  out.reserve(candidates.size());
  std::vector<bool> emitted(groupSize.size(), false);
  for (size_t i = 0; i < candidates.size(); ++i) {
    const uint32_t group = groupOf[i];
    if (group == NO_GROUP || groupSize[group] < 2) {
      out.push_back(candidates[i]);
      continue;
    }
    if (emitted[group])
      continue;
    emitted[group] = true;
    out.push_back(mergeRepeatedKey(&members[groupStart[group]], groupSize[group]));
  }
  return out;
}

} // namespace korvane::ts::resolvers

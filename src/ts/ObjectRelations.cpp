// The relations of TypeHelper that work property by property on object types: the algebraic
// intersection (properties paired by name across the two objects) and the merge of the object
// members of unions.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "ts/CombinationTypes.h"
#include "ts/ObjectTypeHelper.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHash.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeValueGroups.h"
#include "utils/UnicodeCase.h"

namespace korvane::ts {

namespace {

// What properties of merged objects are grouped by: the key's name for a KeyType, else the key.
const TarnelType* groupKeyOf(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  return key != nullptr ? key->name : property->key;
}

} // namespace

// ======================= algebraic intersection =======================

TarnelType* TypeHelper::resolveAlgebraicIntersection(TarnelType* left, TarnelType* right) const {
  TypeDepthGuard depth;
  TarnelType* l = simplify(left);
  TarnelType* r = simplify(right);
  DoubleRecursionDetector<TarnelType*> guard = createIntersectionGuard();
  return resolveIntersection(l, r, guard, true);
}

TypeList TypeHelper::intersectPropertiesAlgebraically(const PropertyList& left, const PropertyList& right,
                                                      bool leftClosed, bool rightClosed) const {
  DoubleRecursionDetector<TarnelType*> guard = createIntersectionGuard();
  return intersectPropertiesAlgebraically(left, right, leftClosed, rightClosed, guard);
}

TypeList TypeHelper::intersectPropertiesAlgebraically(const PropertyList& left, const PropertyList& right,
                                                      bool leftClosed, bool rightClosed,
                                                      DoubleRecursionDetector<TarnelType*>& guard) const {
  TypeDepthGuard depth;
  const PropertyPairList pairs =
      ObjectTypeHelper::instance().matchAllProperties(left, right, leftClosed, rightClosed);
  TypeList out;
  out.reserve(pairs.size());
  for (const PropertyPair& pair : pairs) {
    out.push_back(resolveIntersection(simplify(pair.left), simplify(pair.right), guard, true));
  }
  return out;
}

TarnelType* TypeHelper::intersectObjectsAlgebraically(const ObjectType* left, const ObjectType* right,
                                                      DoubleRecursionDetector<TarnelType*>& guard) const {
  TypeDepthGuard depth;
  const TypeList merged =
      intersectPropertiesAlgebraically(left->properties, right->properties, left->close, right->close, guard);
  PropertyList properties;
  properties.reserve(merged.size());
  for (TarnelType* t : merged) {
    auto* property = dyn_cast<KeyValuePairType>(t);
    if (property == nullptr)
      return NothingType::create();
    properties.push_back(property);
  }
  ObjectType* object = ObjectType::create(std::move(properties), left->close || right->close, false);
  if (isEmptyType(object))
    return NothingType::create();
  return object;
}

// ======================= union of objects =======================

struct TypeHelper::UnionMergeRun {
  // The object lists whose merge is under way, innermost last.
  std::vector<TypeList> merging;
};

TarnelType* TypeHelper::resolveUnion(TarnelType* type) const {
  RecursionDetector<TarnelType*> guard = createRecursionDetector();
  return resolveUnion(type, guard);
}

TarnelType* TypeHelper::resolveUnion(TarnelType* type, RecursionDetector<TarnelType*>& guard) const {
  UnionMergeRun run;
  return resolveUnion(type, guard, run);
}

TarnelType* TypeHelper::resolveUnion(TarnelType* type, RecursionDetector<TarnelType*>& guard,
                                     UnionMergeRun& run) const {
  TypeDepthGuard depth;
  startTypeResolution();
  return TarnelTypeTraverse::internalTreeMap(
      type,
      [&](TarnelType* t) -> TarnelType* {
        return isa<UnionType>(t) ? mergeObjectsOfUnion(t, guard, run) : nullptr;
      },
      guard);
}

ObjectType* TypeHelper::unifyProperties(const ObjectType* left, const ObjectType* right,
                                        RecursionDetector<TarnelType*>& guard) const {
  TypeDepthGuard depth;
  UnionMergeRun run;
  PropertyList all = left->properties;
  all.insert(all.end(), right->properties.begin(), right->properties.end());
  PropertyList merged;
  for (const PropertyList& group : groupByValue(all, groupKeyOf))
    merged.push_back(mergePropertyGroup(group, guard, run));
  utils::stableSortByLowerCase(merged, [](KeyValuePairType* p) { return p->getKeyName(); });
  return ObjectType::create(std::move(merged), left->close && right->close, false);
}

KeyValuePairType* TypeHelper::mergePropertyGroup(const PropertyList& group,
                                                 RecursionDetector<TarnelType*>& guard,
                                                 UnionMergeRun& run) const {
  TypeDepthGuard depth;
  bool repeated = false;
  bool anyOptional = false;
  TypeList values;
  values.reserve(group.size());
  std::vector<KeyType*> keys;
  for (KeyValuePairType* p : group) {
    repeated = repeated || p->repeated;
    anyOptional = anyOptional || p->optional;
    values.push_back(p->value);
    if (auto* k = dyn_cast<KeyType>(p->key))
      keys.push_back(k);
  }
  const bool optional = group.size() == 1 || anyOptional;

  TarnelType* value = values.front();
  if (group.size() > 1) {
    TypeList remaining = dedupTypes(values);
    value = remaining.size() == 1
                ? remaining.front()
                : resolveUnion(unionWithoutSimplification(std::move(remaining)), guard, run);
  }

  TarnelType* key = group.front()->key;
  if (!keys.empty()) {
    AttributeList joined;
    for (KeyType* k : keys)
      joined.insert(joined.end(), k->attrs.begin(), k->attrs.end());
    AttributeList attrs;
    for (const AttributeList& same : groupByValue(joined, [](NameValuePairType* a) { return a->name; })) {
      TypeList attributeValues;
      bool attributeOptional = same.size() == 1;
      for (NameValuePairType* a : same) {
        attributeValues.push_back(a->value);
        attributeOptional = attributeOptional || a->optional;
      }
      attrs.push_back(
          NameValuePairType::create(same.front()->name, unify(attributeValues), attributeOptional));
    }
    utils::stableSortByLowerCase(attrs, [](NameValuePairType* a) { return a->name->toString(); });
    key = KeyType::create(keys.front()->name, std::move(attrs));
  }
  KeyValuePairType* merged = KeyValuePairType::create(key, value, optional, repeated);
  copyMetadataTo(group, merged);
  return merged;
}

// The object members (references count as their targets) folded in order, each later object
// merged with the ones before it, then placed after the members that are not objects.
//
// The fold is computed without its intermediate objects: a property that a later object lacks is
// rebuilt optional by every further step, and that rebuild gives the same property again once
// done, so each property group is rebuilt once for each run of objects that lack it, when it is
// next touched or at the end. A step therefore costs the properties of its own object, not those
// of everything merged so far.
TarnelType* TypeHelper::mergeObjectsOfUnion(TarnelType* union_, RecursionDetector<TarnelType*>& guard,
                                            UnionMergeRun& run) const {
  TypeDepthGuard depth;
  const TypeList& members = cast<UnionType>(union_)->of;
  std::vector<bool> selected(members.size(), false);
  TypeList objects;
  for (size_t i = 0; i < members.size(); ++i) {
    TarnelType* candidate = members[i];
    if (const auto* reference = dyn_cast<ReferenceType>(candidate)) {
      candidate = guard.resolve(reference, [](TarnelType* target) { return target; });
    }
    if (isa<ObjectType>(candidate)) {
      selected[i] = true;
      objects.push_back(candidate);
    }
  }
  if (objects.size() < 2)
    return union_;
  // The same objects met again inside their own merge: the union stays as it is there.
  for (const TypeList& inProgress : run.merging)
    if (inProgress == objects)
      return union_;
  run.merging.push_back(objects);
  struct Pop {
    std::vector<TypeList>& merging;
    ~Pop() { merging.pop_back(); }
  } pop{run.merging};

  struct Slot {
    KeyValuePairType* merged;
    size_t lastStep; // the last fold step whose object had this group
  };
  std::vector<Slot> slots;
  TypeValueIndex slotOf;
  const auto absentRebuilt = [&](Slot& slot, size_t step) {
    // Some step after the last one that touched the group lacked it.
    if (slot.lastStep + 1 < step)
      slot.merged = mergePropertyGroup(PropertyList{slot.merged}, guard, run);
  };

  // The first step merges the second object with the first one whole.
  {
    PropertyList all = cast<ObjectType>(objects[1])->properties;
    const PropertyList& first = cast<ObjectType>(objects[0])->properties;
    all.insert(all.end(), first.begin(), first.end());
    for (const PropertyList& group : groupByValue(all, groupKeyOf)) {
      slotOf.emplace(groupKeyOf(group.front()), slots.size());
      slots.push_back({mergePropertyGroup(group, guard, run), 1});
    }
  }
  bool closed = cast<ObjectType>(objects[0])->close && cast<ObjectType>(objects[1])->close;
  for (size_t step = 2; step < objects.size(); ++step) {
    const auto* object = cast<ObjectType>(objects[step]);
    closed = closed && object->close;
    for (PropertyList& group : groupByValue(object->properties, groupKeyOf)) {
      auto found = slotOf.find(groupKeyOf(group.front()));
      if (found == slotOf.end()) {
        slotOf.emplace(groupKeyOf(group.front()), slots.size());
        slots.push_back({mergePropertyGroup(group, guard, run), step});
        continue;
      }
      Slot& slot = slots[found->second];
      absentRebuilt(slot, step);
      group.push_back(slot.merged);
      slot.merged = mergePropertyGroup(group, guard, run);
      slot.lastStep = step;
    }
  }
  PropertyList properties;
  properties.reserve(slots.size());
  for (Slot& slot : slots) {
    absentRebuilt(slot, objects.size());
    properties.push_back(slot.merged);
  }
  utils::stableSortByLowerCase(properties, [](KeyValuePairType* p) { return p->getKeyName(); });

  TypeList result;
  result.reserve(members.size() - objects.size() + 1);
  for (size_t i = 0; i < members.size(); ++i)
    if (!selected[i])
      result.push_back(members[i]);
  result.push_back(ObjectType::create(std::move(properties), closed, false));
  return unify(result);
}

} // namespace korvane::ts

// Subtraction and widening: the values of one type that are not values of another, and the
// widened form of a type. Neither changes an operand; new values carry fresh attributes.
#include <algorithm>

#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/ObjectTypeHelper.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

namespace {

// The key name of a literal property: a KeyType named by a NameType with a name; null otherwise.
const parser::ast::QName* literalName(const KeyValuePairType* property) {
  const auto* key = dyn_cast<KeyType>(property->key);
  if (key == nullptr)
    return nullptr;
  const auto* name = dyn_cast<NameType>(key->name);
  return name != nullptr ? name->value : nullptr;
}

// A placeholder of a pair whose subtraction is still under way: nothing can be read through it
// until that subtraction ends, so the operations below neither resolve nor compare it.
bool isPending(const TarnelType* type) {
  const auto* reference = dyn_cast<SimpleReferenceType>(type);
  if (reference == nullptr)
    return false;
  const auto* placeholder = dynamic_cast<const PlaceholderTypeReference*>(reference->typeRef);
  return placeholder != nullptr && !placeholder->isFilled();
}

// A pending placeholder, or a union with one among its members.
bool holdsPending(const TarnelType* type) {
  if (const auto* u = dyn_cast<UnionType>(type))
    return std::any_of(u->of.begin(), u->of.end(), [](const TarnelType* m) { return isPending(m); });
  return isPending(type);
}

// Emptiness of a subtracted object: a required property (or required key attribute) whose value is
// empty. A value that is still pending counts as not empty: the cycle it closes is assumed to
// have values, as the guard assumes of every pair met again.
bool emptyObject(const ObjectType* object, const TypeHelper& helper) {
  const auto empty = [&helper](TarnelType* value) {
    return !holdsPending(value) && helper.isEmptyType(value);
  };
  for (const KeyValuePairType* property : object->properties) {
    const auto* key = dyn_cast<KeyType>(property->key);
    if (key == nullptr || property->optional)
      continue;
    if (empty(property->value))
      return true;
    for (const NameValuePairType* attribute : key->attrs)
      if (!attribute->optional && empty(attribute->value))
        return true;
  }
  return false;
}

} // namespace

// ======================= objects =======================

TarnelType* ObjectTypeHelper::subtractObjects(ObjectType* left, ObjectType* right,
                                              TarnelTypeResolutionContext* context,
                                              const TypeHelper& helper) const {
  DoubleRecursionDetector<TarnelType*> guard = TypeHelper::createDoubleRecursionDetector();
  return subtractObjects(left, right, context, helper, guard);
}

TarnelType* ObjectTypeHelper::subtractObjects(ObjectType* left, ObjectType* right,
                                              TarnelTypeResolutionContext* context, const TypeHelper& helper,
                                              DoubleRecursionDetector<TarnelType*>& guard) const {
  TypeDepthGuard depth;
  {
    parser::MessageCollector dropped;
    if (helper.canBeAssignedTo(left, right, context, false, dropped))
      return NothingType::create();
  }
  TarnelType* candidate = left;
  // Only a right object of one literal property without attributes is subtracted by property.
  const KeyValuePairType* only = right->properties.size() == 1 ? right->properties.front() : nullptr;
  const parser::ast::QName* rightName = only != nullptr ? literalName(only) : nullptr;
  if (rightName != nullptr && cast<KeyType>(only->key)->attrs.empty()) {
    const auto matches = [rightName](const KeyValuePairType* property) {
      const parser::ast::QName* name = literalName(property);
      return name != nullptr && !property->repeated && name->matchesPattern(*rightName);
    };
    const auto subtracted = [&](const KeyValuePairType* property) {
      const auto* key = cast<KeyType>(property->key);
      TarnelType* value = helper.subtractType(property->value, only->value, context, guard);
      return KeyValuePairType::create(KeyType::create(NameType::create(literalName(property)), key->attrs),
                                      value, property->optional, false);
    };
    if (!right->close) {
      PropertyList properties;
      properties.reserve(left->properties.size());
      for (KeyValuePairType* property : left->properties)
        properties.push_back(matches(property) ? subtracted(property) : property);
      candidate = ObjectType::create(std::move(properties), left->close, left->ordered);
    } else if (left->properties.size() == 1 && matches(left->properties.front())) {
      candidate =
          ObjectType::create(PropertyList{subtracted(left->properties.front())}, left->close, left->ordered);
    } else {
      candidate = ObjectType::create(left->properties, left->close, left->ordered);
    }
  }
  return emptyObject(cast<ObjectType>(candidate), helper) ? NothingType::create() : candidate;
}

// ======================= types =======================

TarnelType* TypeHelper::subtractType(TarnelType* left, TarnelType* right,
                                     TarnelTypeResolutionContext* context,
                                     DoubleRecursionDetector<TarnelType*>& detector) const {
  TypeDepthGuard depth;
  const auto throughGuard = [&]() {
    return detector.resolve(left, right, [&](const TarnelTypePair& pair) {
      return subtractType(pair.left, pair.right, context, detector);
    });
  };
  const auto eachMember = [&](const TypeList& members, auto&& subtract) {
    TypeList out;
    out.reserve(members.size());
    for (TarnelType* member : members)
      out.push_back(subtract(member));
    return out;
  };
  // The union normal form compares its members; while a member is a pending placeholder the
  // members are only flattened and the Nothings dropped.
  const auto unifyMembers = [this](const TypeList& members) -> TarnelType* {
    if (std::none_of(members.begin(), members.end(), isPending))
      return unify(members);
    TypeList kept;
    for (TarnelType* member : inlineUnionTypes(members))
      if (!isa<NothingType>(member))
        kept.push_back(member);
    return unionWithoutSimplification(std::move(kept));
  };
  // A pending placeholder cannot be looked into: nothing is taken from it, and taking it away
  // takes nothing (both answers hold at least the true difference).
  if (isPending(left) || isPending(right))
    return left;
  if (isa<ReferenceType>(left))
    return throughGuard();
  if (const auto* u = dyn_cast<UnionType>(left))
    return unifyMembers(
        eachMember(u->of, [&](TarnelType* m) { return subtractType(m, right, context, detector); }));
  if (const auto* i = dyn_cast<IntersectionType>(left)) {
    // An intersection without members has nothing to resolve; it stays as it is.
    if (i->of.empty())
      return left;
    TypeList members =
        eachMember(i->of, [&](TarnelType* m) { return subtractType(m, right, context, detector); });
    if (std::any_of(members.begin(), members.end(), isPending))
      return intersec(members);
    return resolveIntersection(members);
  }
  if (isa<ReferenceType>(right))
    return throughGuard();
  if (const auto* u = dyn_cast<UnionType>(right)) {
    TarnelType* rest = left;
    for (TarnelType* member : u->of)
      rest = subtractType(rest, member, context, detector);
    return rest;
  }
  if (const auto* i = dyn_cast<IntersectionType>(right))
    return unifyMembers(
        eachMember(i->of, [&](TarnelType* m) { return subtractType(left, m, context, detector); }));
  if (const auto* b = dyn_cast<BooleanType>(right); b != nullptr && b->value) {
    const auto* l = dyn_cast<BooleanType>(left);
    if (l != nullptr && !l->value)
      return BooleanType::create(!*b->value, l->constraints);
    if (l != nullptr && *l->value == *b->value)
      return NothingType::create();
    return left;
  }
  if (auto* object = dyn_cast<ObjectType>(right)) {
    auto* leftObject = dyn_cast<ObjectType>(left);
    return leftObject != nullptr
               ? ObjectTypeHelper::instance().subtractObjects(leftObject, object, context, *this, detector)
               : left;
  }
  parser::MessageCollector dropped;
  return canBeAssignedTo(left, right, context, false, dropped) ? NothingType::create() : left;
}

TarnelType* TypeHelper::toTopType(TarnelType* type) const {
  TypeDepthGuard depth;
  const auto widened = [this](const TypeList& members) {
    TypeList out;
    out.reserve(members.size());
    for (TarnelType* member : members)
      out.push_back(toTopType(member));
    return out;
  };
  switch (type->kind()) {
  case TypeKind::ObjectType: {
    const auto* object = cast<ObjectType>(type);
    return ObjectType::create(object->properties, false, object->ordered);
  }
  case TypeKind::ArrayType:
    return ArrayType::create(toTopType(cast<ArrayType>(type)->of));
  case TypeKind::UnionType:
    return UnionType::create(widened(cast<UnionType>(type)->of));
  case TypeKind::IntersectionType:
    return IntersectionType::create(widened(cast<IntersectionType>(type)->of));
  default:
    return type->baseType();
  }
}

} // namespace korvane::ts

namespace korvane::ts {

// Narrowing by the constraints of a branch subtracts what the branch excludes and intersects with
// what it knows: a relation of types, defined with the subtraction.
TarnelType* VariableConstraints::enhanceWithConstraints(const ConstraintMap& branch,
                                                        const scope::Reference& reference, TarnelType* type,
                                                        TarnelTypeResolutionContext& context) {
  const VariableConstraintList* candidates = branch.find(reference);
  if (candidates == nullptr)
    return type;
  const TypeHelper& helper = TypeHelper::instance();
  VariableConstraintList valid;
  valid.reserve(candidates->size());
  for (const VariableConstraint* candidate : *candidates)
    if (const VariableConstraint* plain = validateConstraint(reference, type, candidate, context))
      valid.push_back(plain);
  TarnelType* running = type;
  for (const VariableConstraint* constraint : valid) {
    if (const auto* excluded = dyn_cast<NotConstraint>(constraint)) {
      DoubleRecursionDetector<TarnelType*> guard = TypeHelper::createDoubleRecursionDetector();
      running = helper.subtractType(running, excluded->typ, &context, guard);
    }
  }
  TypeList narrowing{running};
  for (const VariableConstraint* constraint : valid)
    if (const auto* known = dyn_cast<IsConstraint>(constraint))
      narrowing.push_back(known->typ);
  return narrowing.size() == 1 ? running : helper.resolveIntersection(narrowing);
}

} // namespace korvane::ts

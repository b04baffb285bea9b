/*
 * Types the logical, equality, cast, default and null-handling operators, and carries what a
 * condition tells about variables along with its Boolean type. Equality produces constraints in
 * two maps, one for when the test holds and one for when it fails; `and` and `or` combine the maps
 * of their operands, and negation swaps them. A null map means that nothing is known. Input types
 * and maps may be shared with other nodes, so changes go into new objects made in the current
 * store.
 */
#include "ts/resolvers/OperatorResolvers.h"

#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/FlowSubjects.h"
#include "ts/SourceReference.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeHelper.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

// A member that needs a destructor, such as a string or a vector, stops the build here; both types
// may hold only plain values, pointers and references.
static_assert(std::is_trivially_destructible_v<EqTypeResolver>);
static_assert(std::is_trivially_destructible_v<NotEqTypeResolver>);

namespace {

// Hash and equality look at the reference behind the pointer, so the same variable found in two
// maps at different addresses lands on one entry.
struct ReferenceHash {
  size_t operator()(const scope::Reference* reference) const { return reference->hash(); }
};
struct ReferenceEqual {
  bool operator()(const scope::Reference* a, const scope::Reference* b) const { return *a == *b; }
};

// The result of `and` (conjunction) or `or` over the node's operands.
TarnelType* connective(const TypeNode& node, bool conjunction) {
  // The literal that decides the whole: false for `and`, true for `or`.
  const bool deciding = !conjunction;
  bool decided = false;
  std::vector<const ConstraintMap*> positive;
  std::vector<const ConstraintMap*> negative;
  for (const Edge* edge : node.incomingEdges()) {
    // An operand that has not arrived does not hold back the answer: the result is built from
    // those that have a type.
    if (edge->hasLabel() || !edge->hasIncomingType())
      continue;
    const auto* boolean = dyn_cast<BooleanType>(followReferences(edge->incomingTypeOrNull()));
    if (boolean == nullptr) {
      // Knows nothing: empty constraints.
      positive.push_back(nullptr);
      negative.push_back(nullptr);
      continue;
    }
    // An unknown value never equals the deciding literal. One false settles `and` whatever the
    // rest is, but `true and true` still answers a Boolean without a value.
    if (boolean->value == std::optional<bool>(deciding))
      decided = true;
    positive.push_back(boolean->constraints->posConstraints);
    negative.push_back(boolean->constraints->negConstraints);
  }
  // When `and` holds, every operand held, so the positive maps are merged; when it fails, any one
  // operand may have failed, so only what the negative maps agree on can be kept. For `or` the two
  // roles are exchanged.
  const VariableConstraints* constraints =
      conjunction ? VariableConstraints::create(mergeAllConstraints(positive), unifyAllConstraints(negative))
                  : VariableConstraints::create(unifyAllConstraints(positive), mergeAllConstraints(negative));
  return BooleanType::create(decided ? std::optional<bool>(deciding) : std::nullopt, constraints);
}

} // namespace

const ConstraintMap* mergeAllConstraints(std::span<const ConstraintMap* const> maps) {
  const ConstraintMap* single = nullptr;
  size_t present = 0;
  for (const ConstraintMap* map : maps) {
    if (map != nullptr) {
      single = map;
      ++present;
    }
  }
  // With no map the answer is null, and a single map is returned itself, not a copy, so callers
  // must treat the result as read-only.
  if (present <= 1)
    return single;

  // One slot per variable, in order of first appearance: the first list found, and the joined
  // list once a second one is found.
  struct Slot {
    const scope::Reference* reference;
    const VariableConstraintList* first;
    VariableConstraintList* joined;
  };
  TypeStore& store = TypeStoreScope::currentStore();
  std::vector<Slot> slots;
  std::unordered_map<const scope::Reference*, size_t, ReferenceHash, ReferenceEqual> index;
  for (const ConstraintMap* map : maps) {
    if (map == nullptr)
      continue;
    for (const auto& [reference, list] : *map) {
      // The index and the slots grow together, so the slot count before insertion is the new
      // entry's position; for a known variable it is ignored.
      auto [found, added] = index.try_emplace(&reference, slots.size());
      if (added) {
        slots.push_back({&reference, list, nullptr});
        continue;
      }
      Slot& slot = slots[found->second];
      // The first list belongs to an input map, so it is copied before anything is appended.
      // Merging `{x: [A], y: [B]}` with `{x: [C]}` gives `{x: [A, C], y: [B]}`, where only the
      // list of `x` is new.
      if (slot.joined == nullptr)
        slot.joined = store.make<VariableConstraintList>(*slot.first);
      slot.joined->insert(slot.joined->end(), list->begin(), list->end());
    }
  }
  auto* merged = store.make<ConstraintMap>();
  for (const Slot& slot : slots)
    merged->append(*slot.reference, slot.joined != nullptr ? slot.joined : slot.first);
  return merged;
}

const ConstraintMap* unifyAllConstraints(std::span<const ConstraintMap* const> maps) {
  if (maps.empty())
    return nullptr;
  const ConstraintMap* unified = maps.front();
  // Unlike merging, a null map is not skipped: once the running result is null, nothing is known
  // in common and the loop ends.
  for (size_t i = 1; i < maps.size() && unified != nullptr; ++i)
    unified = VariableConstraints::unifyConstraint(unified, maps[i]);
  return unified;
}

// ---- and, or ----

AndTypeResolver& AndTypeResolver::instance() {
  static AndTypeResolver resolver;
  return resolver;
}

TarnelType* AndTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& /*context*/) {
  return connective(node, true);
}

OrTypeResolver& OrTypeResolver::instance() {
  static OrTypeResolver resolver;
  return resolver;
}

TarnelType* OrTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& /*context*/) {
  return connective(node, false);
}

// ---- ==, != ----

TarnelType* EqTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  ConstraintMap* positive = nullptr;
  ConstraintMap* negative = nullptr;
  // What `subject == other` tells of the subject: it is of the other side's type; and, when that
  // type has one value only, it is not of that type when the equality fails.
  const auto side = [&](const SourceReference* subject, TarnelType* other) {
    if (subject == nullptr || other == nullptr)
      return;
    const bool literal = typeHelperOf(context).isSingletonType(followReferences(other));
    // For `x == "a"` both constraints are used: x is "a" when it holds and not "a" when it fails.
    // For `x == y` with y a String only the first is, since x may be another String when the test
    // fails.
    const VariableConstraint* about[] = {IsConstraint::create(other), NotConstraint::create(other)};
    VariableConstraintList recorded;
    createConstraintsAndSelector(*subject, std::span(about, literal ? 2 : 1), node, recorded);
    // The recorded list follows the order of the constraints passed in, so its second entry exists
    // only for a single-valued type.
    addConstraints(positive, subject->reference(), {recorded[0]});
    if (literal)
      addConstraints(negative, subject->reference(), {recorded[1]});
  };
  // Each subject learns from the opposite operand, hence the crossed indexes; both calls add to
  // the same two maps.
  side(refLhs, operandType(node, 1));
  side(refRhs, operandType(node, 0));
  return BooleanType::create(std::nullopt, VariableConstraints::create(positive, negative));
}

TarnelType* NotEqTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  return negate(EqTypeResolver::resolveReturnType(node, context));
}

TarnelType* NotEqTypeResolver::negate(const TarnelType* equality) {
  const auto* boolean = dyn_cast<BooleanType>(equality);
  if (boolean == nullptr)
    return nullptr;
  const std::optional<bool> value = boolean->value ? std::optional<bool>(!*boolean->value) : std::nullopt;
  // Swapping the maps is the whole negation: after `x != "a"`, the positive side says that x is
  // not "a". An unknown value stays unknown.
  return BooleanType::create(value, VariableConstraints::create(boolean->constraints->negConstraints,
                                                                boolean->constraints->posConstraints));
}

// ---- as ----

AsTypeResolver& AsTypeResolver::instance() {
  static AsTypeResolver resolver;
  return resolver;
}

TarnelType* AsTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  TarnelType* target = operandType(node, 1);
  const auto* typeType = target != nullptr ? dyn_cast<TypeType>(followReferences(target)) : nullptr;
  if (typeType == nullptr)
    return nullptr;
  TarnelType* t = typeType->t;
  TarnelType* value = operandType(node, 0);
  // A failed coercion only warns, and the target type is still the answer, so the nodes that
  // depend on the cast can be typed. A value without a type is not checked.
  if (value != nullptr && TypeCoercer::coerce(t, value, &context) == nullptr)
    context.warning(newInCurrentStore<parser::NoCoercionAvailableMessage>(value, t), node);
  return t;
}

// ---- default ----

DefaultTypeResolver& DefaultTypeResolver::instance() {
  static DefaultTypeResolver resolver;
  return resolver;
}

bool DefaultTypeResolver::nullTest(TarnelType* type, TarnelTypeResolutionContext& context) {
  // Assignability is only asked as a question here, so the messages of a failed check are
  // collected and discarded rather than shown to the user.
  parser::MessageCollector dropped;
  return typeHelperOf(context).canBeAssignedTo(type, NullType::create(), &context, false, dropped);
}

TarnelType* DefaultTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  TarnelType* left = operandType(node, 0);
  TarnelType* right = operandType(node, 1);
  if (left == nullptr || right == nullptr)
    return nullptr;
  TypeList kept;
  const auto keep = [&](TarnelType* member) {
    if (!nullTest(member, context))
      kept.push_back(member);
  };
  // Only one level of union is opened, and each member is tested as a whole. `String | Null` with
  // a Number default keeps String, drops Null and gives the union of String and Number; a left
  // side that is just Null leaves the default's type alone.
  if (const auto* either = dyn_cast<UnionType>(followReferences(left))) {
    for (TarnelType* member : either->of)
      keep(member);
  } else {
    keep(left);
  }
  kept.push_back(right);
  return typeHelperOf(context).unify(kept);
}

// ---- selector wrappers ----

NullSafeTypeResolver& NullSafeTypeResolver::instance() {
  static NullSafeTypeResolver resolver;
  return resolver;
}

TarnelType* NullSafeTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  TarnelType* type = operandType(node, 0);
  if (type == nullptr || !type->isOptional())
    return type;
  // The optional mark becomes an explicit Null in the union, and is cleared on a copy because the
  // operand's type is not this node's to change.
  return typeHelperOf(context).unify({sdk::withOptionalOnCopy(type, false), NullType::create()});
}

NullUnSafeTypeResolver& NullUnSafeTypeResolver::instance() {
  static NullUnSafeTypeResolver resolver;
  return resolver;
}

bool NullUnSafeTypeResolver::isSelectionMiss(const TarnelType* type) {
  const auto* null = dyn_cast<NullType>(type);
  return null != nullptr && null->selectionMiss();
}

TarnelType* NullUnSafeTypeResolver::resolveReturnType(TypeNode& node,
                                                      TarnelTypeResolutionContext& /*context*/) {
  TarnelType* type = operandType(node, 0);
  if (type == nullptr)
    return nullptr;
  // The test does not follow references and must come before the optional mark is cleared: a Null
  // that stands for a missed selection becomes Nothing, while a plain Null passes through as a
  // value.
  if (isSelectionMiss(type))
    return NothingType::create();
  return sdk::withOptionalOnCopy(type, false);
}

} // namespace korvane::ts::resolvers

/*
 * Moves knowledge about a selected value, such as `x.a.b`, back to its root variable `x`, and
 * works out the selected value's type from a type of `x`. createConstraintsAndSelector builds one
 * chain of linked selectors, nests each constraint's type inside objects, and wraps it in
 * conditions that borrow those same selectors. addConstraints then files the finished list under
 * the variable's reference. When a condition is later tested, it asks its parent selector for a
 * type, so the answer remembered in each selector is state shared by all conditions of the chain.
 */
#include "ts/FlowSubjects.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/ScalarTypes.h"
#include "ts/SourceReference.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts {

// A member that owns memory, such as a vector, would stop the build here; select keeps its pending
// list in a local instead.
static_assert(std::is_trivially_destructible_v<SubjectSelector>);
static_assert(std::is_trivially_destructible_v<SelectionCondition>);

namespace {

// The selected name as a key or a selector names it: with the subject's namespace, all-namespaces
// off.
const parser::ast::QName* writtenName(const SelectorReference& subject) {
  // Made in the store's arena and not on the stack, because the name type is handed this address
  // and outlives the call.
  return TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<parser::ast::QName>(subject.name, subject.ns); });
}

// An open, unordered object holding the subject's selected name with the value `value`.
TarnelType* objectHolding(const SelectorReference& subject, TarnelType* value) {
  KeyValuePairType* property = KeyValuePairType::create(
      KeyType::create(NameType::create(writtenName(subject)), {}), value, false, false);
  // The object is left open so that a constraint on `x.a` says nothing about the other properties
  // of `x`.
  return ObjectType::create({property}, false, false);
}

} // namespace

// ---- selectors ----

const SubjectSelector& SubjectSelector::ofVariable() {
  // One instance can serve every store because its memo fields are never written: select returns
  // early for it, and the walk stops before adding it to the pending list.
  static const SubjectSelector variable(nullptr, nullptr, nullptr);
  return variable;
}

const SubjectSelector* SubjectSelector::ofSelection(const SubjectSelector& parent,
                                                    const SelectorReference& subject, const TypeNode& node) {
  // Only the addresses are kept, so parent, subject and node must all outlive the selector.
  return TypeStoreScope::currentStore().make<SubjectSelector>(&parent, &subject, &node);
}

// Must not run on the variable's selector, whose subject_ and node_ are null; select also makes
// sure that parentType is not null.
TarnelType* SubjectSelector::selectStep(TarnelType* parentType, TarnelTypeResolutionContext& context) const {
  // A new name type per selection, as a written `.name` operand would give.
  TarnelType* selectorType = NameType::create(writtenName(*subject_));
  return sdk::ValueSelectorCustomTypeResolver::instance()
      .resolve(parentType, selectorType, context, *node_, false)
      .maybeResult();
}

TarnelType* SubjectSelector::select(TarnelType* root, TarnelTypeResolutionContext& context) const {
  // A null root must leave here, since lastRoot_ starts as null and would match it below.
  if (parent_ == nullptr || root == nullptr)
    return root;
  // A hit may return null, which is a remembered "no such value". The resolver is not run again on
  // a hit.
  if (lastRoot_ == root)
    return lastAnswer_;
  // The selections from the nearest selector that knows its answer for this root (or from the
  // variable), outwards; walked without recursion, whatever the chain's length.
  std::vector<const SubjectSelector*> pending;
  const SubjectSelector* known = this;
  // For `x.a.b` with nothing remembered, pending becomes [b, a] and known ends at the variable. If
  // `a` has already answered for this root, pending is just [b].
  while (known->parent_ != nullptr && known->lastRoot_ != root) {
    pending.push_back(known);
    known = known->parent_;
  }
  TarnelType* type = known->parent_ == nullptr ? root : known->lastAnswer_;
  // Backwards, so the selection nearest the root runs first. After a step gives null, the later
  // ones are not run but still remember null for this root.
  for (auto step = pending.rbegin(); step != pending.rend(); ++step) {
    if (type != nullptr)
      type = (*step)->selectStep(type, context);
    (*step)->lastRoot_ = root;
    (*step)->lastAnswer_ = type;
  }
  return type;
}

// ---- the selection condition ----

bool SelectionCondition::holds(const scope::Reference& /*reference*/, const TarnelType* type,
                               TarnelTypeResolutionContext& context) const {
  // Selection writes nothing into the types it reads (flags go onto copies).
  TarnelType* parent = parentSelector_.select(const_cast<TarnelType*>(type), context);
  if (parent == nullptr)
    return false;
  const TypeHelper& helper = resolvers::typeHelperOf(context);
  parser::MessageCollector dropped;
  // The empty open object demands no property, so this asks only whether the parent is an object;
  // messages from the test go to `dropped` and are not reported.
  if (!helper.canBeAssignedTo(parent, ObjectType::create({}, false, false), &context, false, dropped))
    return false;
  // Wider than the name used for selecting: for `x.a`, a parent holding both a plain `a` and an
  // `a` in some namespace counts two, and the condition fails.
  parser::ast::QName pattern(subject_.name, subject_.ns);
  pattern.matchesAllNs = !subject_.ns.has_value();
  return helper.selectPropertyPairs(parent, pattern).size() == 1;
}

const ConditionalConstraint* wrapConditionalConstraint(const SelectorReference& subject,
                                                       const SubjectSelector& parentSelector,
                                                       const VariableConstraint* constraint) {
  // The condition stores references to both arguments, so they must live as long as the
  // constraint.
  const auto* condition = TypeStoreScope::currentStore().make<SelectionCondition>(parentSelector, subject);
  return ConditionalConstraint::create(constraint, condition);
}

// ---- constraints of a subject ----

const SubjectSelector& createConstraintsAndSelector(const SourceReference& subject,
                                                    std::span<const VariableConstraint* const> constraints,
                                                    const TypeNode& node, VariableConstraintList& recorded) {
  // The selections of the chain, from the root variable outwards.
  std::vector<const SelectorReference*> chain;
  // For `x.a.kind` this collects [kind, a], as each selector points to its source; the reversal
  // below gives [a, kind].
  for (const SourceReference* s = &subject; s->kind() == SourceReference::Kind::Selector;
       s = static_cast<const SelectorReference*>(s)->sourceReference)
    chain.push_back(static_cast<const SelectorReference*>(s));
  std::reverse(chain.begin(), chain.end());

  // selectors[i]: the selector of the chain's first i selections.
  std::vector<const SubjectSelector*> selectors{&SubjectSelector::ofVariable()};
  // One entry more than the chain: selectors[i] gives the parent on which chain[i] selects, and
  // the last entry gives the subject itself.
  selectors.reserve(chain.size() + 1);
  for (const SelectorReference* selection : chain)
    selectors.push_back(SubjectSelector::ofSelection(*selectors.back(), *selection, node));

  for (const VariableConstraint* constraint : constraints) {
    // A plain variable takes constraints of any kind; the Is or Not check below applies only to
    // selections.
    if (chain.empty()) {
      recorded.push_back(constraint);
      continue;
    }
    const auto* is = dyn_cast<IsConstraint>(constraint);
    const auto* isNot = dyn_cast<NotConstraint>(constraint);
    if (is == nullptr && isNot == nullptr)
      throw TypeInternalError(u"A subject's constraint is an Is or a Not constraint.");
    TarnelType* about = is != nullptr ? is->typ : isNot->typ;
    // Wraps from the last selection back to the first. The test comes before the decrement, so the
    // unsigned index stops cleanly after 0.
    for (size_t i = chain.size(); i-- > 0;)
      about = objectHolding(*chain[i], about);
    const VariableConstraint* lifted =
        is != nullptr ? static_cast<const VariableConstraint*>(IsConstraint::create(about))
                      : NotConstraint::create(about);
    // The innermost selection's condition innermost: the root's own selection is checked first.
    for (size_t i = chain.size(); i-- > 0;)
      lifted = wrapConditionalConstraint(*chain[i], *selectors[i], lifted);
    recorded.push_back(lifted);
  }
  return *selectors.back();
}

void addConstraints(ConstraintMap*& map, const scope::Reference& reference,
                    const VariableConstraintList& constraints) {
  TypeStore& store = TypeStoreScope::currentStore();
  if (map == nullptr)
    map = store.make<ConstraintMap>();
  const VariableConstraintList* before = map->find(reference);
  if (before == nullptr) {
    map->append(reference, store.make<VariableConstraintList>(constraints));
    return;
  }
  // A new list replaces the old one, which stays unchanged for anyone still holding a pointer to
  // it.
  auto* joined = store.make<VariableConstraintList>(*before);
  joined->insert(joined->end(), constraints.begin(), constraints.end());
  map->put(reference, joined);
}

} // namespace korvane::ts

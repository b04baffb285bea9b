/*
 * Creates, compares and combines the facts a Boolean type carries about variables. Records and
 * combined maps are made in the type store current at the time of the call. conjunction and
 * disjunction each apply mergeConstraints to one outcome and unifyConstraint to the other. Results
 * may share maps and lists with their inputs, so neither may be changed once a record holds them.
 */
#include "ts/FlowConstraints.h"

#include "ts/CombinationTypes.h"
#include "ts/TypeHash.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

// ---- constraints on one variable ----

const IsConstraint* IsConstraint::create(TarnelType* typ) {
  return TypeStoreScope::currentStore().make<IsConstraint>(typ);
}
const NotConstraint* NotConstraint::create(TarnelType* typ) {
  return TypeStoreScope::currentStore().make<NotConstraint>(typ);
}
const ConditionalConstraint* ConditionalConstraint::create(const VariableConstraint* constraint,
                                                           const ConstraintCondition* cond) {
  return TypeStoreScope::currentStore().make<ConditionalConstraint>(constraint, cond);
}

namespace {
// The constraint must be an Is or a Not: a Conditional would be cast to the wrong class, so
// callers test the kind first.
TarnelType* typOf(const VariableConstraint* c) {
  return c->kind() == VariableConstraint::Kind::Is ? static_cast<const IsConstraint*>(c)->typ
                                                   : static_cast<const NotConstraint*>(c)->typ;
}
} // namespace

utils::TextView VariableConstraint::productPrefix() const {
  switch (kind_) {
  case Kind::Is:
    return u"IsConstraint";
  case Kind::Not:
    return u"NotConstraint";
  case Kind::Conditional:
    return u"ConditionalConstraint";
  }
  return u"";
}

bool VariableConstraint::equals(const VariableConstraint* other) const {
  if (other == this)
    return true;
  if (other == nullptr || other->kind_ != kind_)
    return false;
  TypeDepthGuard guard;
  if (kind_ != Kind::Conditional)
    return typOf(this)->equals(typOf(other));
  const auto* a = static_cast<const ConditionalConstraint*>(this);
  const auto* b = static_cast<const ConditionalConstraint*>(other);
  // The wrapped constraints are compared recursively, so nested conditions must match layer by
  // layer and in the same order.
  return a->cond == b->cond && a->constraint->equals(b->constraint);
}

int32_t VariableConstraint::hashCode() const {
  TypeDepthGuard guard;
  // The kind is not hashed: an Is and a Not of the same type get the same hash, and equals tells
  // them apart.
  if (kind_ != Kind::Conditional)
    return hashing::ProductHasher().add(optionalTypeHash(typOf(this))).finish();
  const auto* c = static_cast<const ConditionalConstraint*>(this);
  // The condition enters by its address, in step with equals. The hash can therefore differ from
  // one run to the next.
  return hashing::ProductHasher()
      .add(static_cast<uint32_t>(c->constraint->hashCode()))
      .add(hashing::fold(reinterpret_cast<uintptr_t>(c->cond)))
      .finish();
}

utils::Text VariableConstraint::toString() const {
  TypeDepthGuard guard;
  utils::Text s(productPrefix());
  if (kind_ != Kind::Conditional)
    return s + u"(" + typOf(this)->toString() + u")";
  const auto* c = static_cast<const ConditionalConstraint*>(this);
  // The condition prints as a fixed text, so constraints that differ only in their condition print
  // alike.
  return s + u"(" + c->constraint->toString() + u",<condition>)";
}

// ---- maps ----

const VariableConstraintList* ConstraintMap::find(const scope::Reference& reference) const {
  for (const Entry& e : entries_)
    if (e.first == reference)
      return e.second;
  return nullptr;
}

void ConstraintMap::put(const scope::Reference& reference, const VariableConstraintList* constraints) {
  for (Entry& e : entries_) {
    if (e.first == reference) {
      // Only the pointer changes: the variable keeps its place in the iteration order, and the old
      // list stays intact for other maps that share it.
      e.second = constraints;
      return;
    }
  }
  entries_.emplace_back(reference, constraints);
}

// ---- constraint records ----

const VariableConstraints* VariableConstraints::create(const ConstraintMap* posConstraints,
                                                       const ConstraintMap* negConstraints) {
  return TypeStoreScope::currentStore().make<VariableConstraints>(posConstraints, negConstraints);
}

const VariableConstraints* VariableConstraints::createEmpty() {
  return create(nullptr, nullptr);
}

// When both operands are true, the facts of both hold. When the whole is false, either operand may
// be the false one, so only a fact covering both cases survives: for "x is A and y is B" the
// negative map is absent, since neither variable alone is known to fail.
const VariableConstraints* VariableConstraints::conjunction(const VariableConstraints* other) const {
  return create(mergeConstraints(posConstraints, other->posConstraints),
                unifyConstraint(negConstraints, other->negConstraints));
}

// The mirror image of conjunction: a false result makes both operands false, so the negative facts
// add up, while a true result leaves open which operand was true.
const VariableConstraints* VariableConstraints::disjunction(const VariableConstraints* other) const {
  return create(unifyConstraint(posConstraints, other->posConstraints),
                mergeConstraints(negConstraints, other->negConstraints));
}

namespace {
// One shared map, so that the accessors below can return a reference that stays valid when the
// record's own map is absent.
const ConstraintMap EMPTY_MAP;
}

const ConstraintMap& VariableConstraints::positiveConstrains() const {
  return posConstraints != nullptr ? *posConstraints : EMPTY_MAP;
}
const ConstraintMap& VariableConstraints::negativeConstrains() const {
  return negConstraints != nullptr ? *negConstraints : EMPTY_MAP;
}

const VariableConstraint* VariableConstraints::validateConstraint(const scope::Reference& reference,
                                                                  const TarnelType* type,
                                                                  const VariableConstraint* constraint,
                                                                  TarnelTypeResolutionContext& context) {
  // Conditions are peeled off from the outside in, each tested with the same reference and type;
  // the first that fails ends the search. A null constraint skips the loop and comes back as null.
  while (const auto* conditional = dyn_cast<ConditionalConstraint>(constraint)) {
    if (!conditional->cond->holds(reference, type, context))
      return nullptr;
    constraint = conditional->constraint;
  }
  return constraint;
}

// With one side absent the other map itself is returned, not a copy. Otherwise the new map lists
// a's variables in their order, then those found only in b.
const ConstraintMap* VariableConstraints::mergeConstraints(const ConstraintMap* a, const ConstraintMap* b) {
  if (a == nullptr)
    return b;
  if (b == nullptr)
    return a;
  TypeStore& store = TypeStoreScope::currentStore();
  auto* merged = store.make<ConstraintMap>();
  for (const auto& [reference, list] : *a) {
    const VariableConstraintList* more = b->find(reference);
    if (more == nullptr) {
      merged->put(reference, list);
      continue;
    }
    // The list belongs to a's map as well, so b's constraints are appended to a copy.
    auto* both = store.make<VariableConstraintList>(*list);
    both->insert(both->end(), more->begin(), more->end());
    merged->put(reference, both);
  }
  // Variables in both maps are done already; putting them again would replace the joined list with
  // b's alone.
  for (const auto& [reference, list] : *b)
    if (a->find(reference) == nullptr)
      merged->put(reference, list);
  return merged;
}

// Either map may be the one that applies. An absent map allows anything, so the result is absent
// too. With several variables in a map, its failure or success cannot be pinned on one of them, so
// each map must hold exactly one, and the same one.
const ConstraintMap* VariableConstraints::unifyConstraint(const ConstraintMap* a, const ConstraintMap* b) {
  if (a == nullptr || b == nullptr || a->size() != 1 || b->size() != 1)
    return nullptr;
  const auto& only = *a->begin();
  const auto& reference = only.first;
  const VariableConstraintList* c1 = only.second;
  const VariableConstraintList* c2 = b->find(reference);
  if (c2 == nullptr)
    return nullptr;

  // Looks at both lists together, so an Is list beside a Not list fails for either kind. A
  // Conditional fails too, which keeps it away from typOf.
  auto allOf = [&](VariableConstraint::Kind kind) {
    for (const VariableConstraintList* list : {c1, c2})
      for (const VariableConstraint* c : *list)
        if (c->kind() != kind)
          return false;
    return true;
  };
  auto typesOf = [](const VariableConstraintList* list) {
    TypeList out;
    out.reserve(list->size());
    for (const VariableConstraint* c : *list)
      out.push_back(typOf(c));
    return out;
  };

  const VariableConstraint* unified;
  // Within a list all constraints hold, and one of the two lists applies: [Is A, Is B] with [Is C]
  // gives Is of (A and B) or C.
  if (allOf(VariableConstraint::Kind::Is)) {
    unified = IsConstraint::create(
        UnionType::create({IntersectionType::create(typesOf(c1)), IntersectionType::create(typesOf(c2))}));
  } else if (allOf(VariableConstraint::Kind::Not)) {
    // Not A together with Not B means not (A or B). One of two such lists applying excludes only
    // what both exclude: [Not A, Not B] with [Not C] gives Not of (A or B) and C.
    unified = NotConstraint::create(
        IntersectionType::create({UnionType::create(typesOf(c1)), UnionType::create(typesOf(c2))}));
  } else {
    // Mixed kinds have no single Is or Not form here, so the knowledge is given up and the
    // variable stays unnarrowed.
    return nullptr;
  }
  TypeStore& store = TypeStoreScope::currentStore();
  auto* map = store.make<ConstraintMap>();
  map->put(reference, store.make<VariableConstraintList>(VariableConstraintList{unified}));
  return map;
}

// ---- Boolean ----

BooleanType* BooleanType::create(std::optional<bool> value, const VariableConstraints* constraints) {
  // The constraints are stored as given, so a caller with nothing to state passes createEmpty()
  // and not null.
  return TypeStoreScope::currentStore().make<BooleanType>(value, constraints);
}

TarnelType* BooleanType::baseType() {
  return create(std::nullopt, VariableConstraints::createEmpty());
}

TarnelType* BooleanType::cloneType() const {
  // Sharing the constraints object is sound because it is never changed after construction.
  return create(value, constraints);
}

ProductElement BooleanType::productElement(int index) const {
  // A Boolean that is neither literal yields monostate, which keeps "no value" distinct from
  // false.
  if (index == 0)
    return value ? ProductElement(*value) : ProductElement(std::monostate{});
  if (index == 1)
    return constraints;
  // Valid indexes are those below productArity(), 0 and 1; any other ends here.
  throwProductIndex(index);
}

} // namespace korvane::ts

/*
 * Builds constraint maps by hand and checks how they are merged, unified and validated, and how
 * Boolean types carry them. The fixture turns brace lists into maps keyed by the references x and
 * y, with three distinct string types as the constrained types. Merging stands for facts that hold
 * together, unifying for facts of which at least one side holds. Several checks compare pointers,
 * because an operation may hand back an existing object instead of a new one.
 */
#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

// A condition with a fixed answer that ignores its arguments. It counts its calls so that a test
// can tell whether it was asked; the counter is mutable because holds is const.
class Answer final : public ConstraintCondition {
 public:
  explicit Answer(bool answer) : answer(answer) {}
  bool holds(const scope::Reference&, const TarnelType*, TarnelTypeResolutionContext&) const override {
    ++calls;
    return answer;
  }
  bool answer;
  mutable int calls = 0;
};

class FlowConstraintsTest : public test::TypeTest {
 protected:
  scope::Reference ref(const char16_t* name) {
    return scope::Reference(arena.make<parser::ast::NameIdentifier>(utils::Text(name)), nullptr);
  }
  // Moves the list into the store, so the pointer stays usable after the helper returns.
  const VariableConstraintList* list(VariableConstraintList constraints) {
    return store.make<VariableConstraintList>(std::move(constraints));
  }
  // An empty entry list gives an empty map, not null; unification is tested with both.
  const ConstraintMap* map(std::vector<std::pair<scope::Reference, VariableConstraintList>> entries) {
    auto* m = store.make<ConstraintMap>();
    for (auto& [r, l] : entries)
      m->put(r, list(std::move(l)));
    return m;
  }
  const VariableConstraint* is(TarnelType* t) { return IsConstraint::create(t); }
  const VariableConstraint* isNot(TarnelType* t) { return NotConstraint::create(t); }
  // The single constraint the map holds for x.
  const VariableConstraint* only(const ConstraintMap* m) {
    // Failures are recorded with EXPECT and answered with null, because the ASSERT macros of
    // GoogleTest work only in functions that return void.
    EXPECT_NE(m, nullptr);
    if (m == nullptr)
      return nullptr;
    EXPECT_EQ(m->size(), 1u);
    const VariableConstraintList* l = m->find(x);
    EXPECT_NE(l, nullptr);
    if (l == nullptr || l->size() != 1)
      return nullptr;
    return l->front();
  }
  // The context is only passed on; the conditions of these tests never read it.
  TarnelTypeResolutionContext& context() { return *reinterpret_cast<TarnelTypeResolutionContext*>(&arena); }

  TarnelType* A = StringType::create(u"A");
  TarnelType* B = StringType::create(u"B");
  TarnelType* C = StringType::create(u"C");
  // Made once per test, so the maps of a test share the same name node for x. The initialiser uses
  // the arena, which the base class has already constructed by then.
  scope::Reference x = ref(u"x");
  scope::Reference y = ref(u"y");
};

TEST_F(FlowConstraintsTest, BooleansAreAllEqual) {
  const auto* constraints = VariableConstraints::create(map({{x, {is(A)}}}), nullptr);
  // Neither the value nor the constraints take part in equality: true, false, unknown and a
  // constrained true are all equal. They must therefore share one hash code as well, or hashed
  // lookups would miss equal types.
  std::vector<TarnelType*> booleans = {BooleanType::create(true, VariableConstraints::createEmpty()),
                                       BooleanType::create(false, VariableConstraints::createEmpty()),
                                       BooleanType::create(std::nullopt, VariableConstraints::createEmpty()),
                                       BooleanType::create(true, constraints)};
  for (TarnelType* a : booleans) {
    for (TarnelType* b : booleans) {
      EXPECT_TRUE(a->equals(b));
      EXPECT_EQ(a->hashCode(), b->hashCode());
    }
    EXPECT_FALSE(a->equals(StringType::create()));
    EXPECT_FALSE(a->equals(nullptr));
  }
}

TEST_F(FlowConstraintsTest, BooleanBaseAndClone) {
  const auto* constraints = VariableConstraints::create(map({{x, {is(A)}}}), nullptr);
  // Value, constraints, optional flag and label are all set here, so that the base type can be
  // seen to drop each of them.
  TarnelType* literal = BooleanType::create(true, constraints)->markOptional()->label(u"L");
  auto* base = cast<BooleanType>(literal->baseType());
  EXPECT_NE(base, literal);
  EXPECT_FALSE(base->value);
  EXPECT_EQ(base->constraints->posConstraints, nullptr);
  EXPECT_EQ(base->constraints->negConstraints, nullptr);
  EXPECT_FALSE(base->isOptional());
  EXPECT_FALSE(base->label());
  // Each call makes a new base type, so callers cannot compare base types by pointer.
  EXPECT_NE(literal->baseType(), base);

  auto* clone = cast<BooleanType>(literal->cloneType());
  // A clone shares the constraints object instead of copying it.
  EXPECT_EQ(clone->constraints, constraints);
  EXPECT_EQ(clone->value, std::optional<bool>(true));
  EXPECT_TRUE(VariableConstraints::createEmpty()->positiveConstrains().empty());
  EXPECT_TRUE(VariableConstraints::createEmpty()->negativeConstrains().empty());
}

TEST_F(FlowConstraintsTest, Merge) {
  // Lists for the same variable are joined in argument order, so x gets A and then B. A variable
  // found on one side only, here y, keeps its list.
  const ConstraintMap* merged =
      VariableConstraints::mergeConstraints(map({{x, {is(A)}}}), map({{x, {is(B)}}, {y, {isNot(C)}}}));
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(merged->size(), 2u);
  const VariableConstraintList* forX = merged->find(x);
  ASSERT_NE(forX, nullptr);
  ASSERT_EQ(forX->size(), 2u);
  EXPECT_NE(dyn_cast<IsConstraint>((*forX)[0]), nullptr);
  EXPECT_EQ(static_cast<const IsConstraint*>((*forX)[0])->typ, A);
  EXPECT_EQ(static_cast<const IsConstraint*>((*forX)[1])->typ, B);
  const VariableConstraintList* forY = merged->find(y);
  ASSERT_NE(forY, nullptr);
  ASSERT_EQ(forY->size(), 1u);
  EXPECT_EQ((*forY)[0]->kind(), VariableConstraint::Kind::Not);

  const ConstraintMap* m = map({{x, {is(A)}}});
  // With one side absent the other map comes back as the same object, and two absent sides stay
  // absent.
  EXPECT_EQ(VariableConstraints::mergeConstraints(nullptr, m), m);
  EXPECT_EQ(VariableConstraints::mergeConstraints(m, nullptr), m);
  EXPECT_EQ(VariableConstraints::mergeConstraints(nullptr, nullptr), nullptr);

  const auto* empty = VariableConstraints::createEmpty();
  // Combining nothing with nothing must leave both maps null, not create empty ones.
  for (const VariableConstraints* c : {empty->conjunction(empty), empty->disjunction(empty)}) {
    EXPECT_EQ(c->posConstraints, nullptr);
    EXPECT_EQ(c->negConstraints, nullptr);
  }
}

TEST_F(FlowConstraintsTest, UnifyTheSameVariable) {
  {
    // Either x is A or x is B, so x is in the union of both. Each side is first wrapped in an
    // intersection of its own list, even when that list has one entry.
    const auto* c = dyn_cast<IsConstraint>(
        only(VariableConstraints::unifyConstraint(map({{x, {is(A)}}}), map({{x, {is(B)}}}))));
    ASSERT_NE(c, nullptr);
    auto* u = dyn_cast<UnionType>(c->typ);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->of.size(), 2u);
    EXPECT_EQ(cast<IntersectionType>(u->of[0])->of, TypeList{A});
    EXPECT_EQ(cast<IntersectionType>(u->of[1])->of, TypeList{B});
  }
  {
    // The constraints within one side hold together, so A and B are intersected before the union
    // with C: (A & B) | C.
    const auto* c = dyn_cast<IsConstraint>(
        only(VariableConstraints::unifyConstraint(map({{x, {is(A), is(B)}}}), map({{x, {is(C)}}}))));
    ASSERT_NE(c, nullptr);
    auto* u = cast<UnionType>(c->typ);
    EXPECT_EQ(cast<IntersectionType>(u->of[0])->of, (TypeList{A, B}));
    EXPECT_EQ(cast<IntersectionType>(u->of[1])->of, TypeList{C});
  }
  {
    // Negation swaps the two operators. Not A or not B means not (A & B), so the sides are
    // intersected, while the constraints within one side would form a union.
    const auto* c = dyn_cast<NotConstraint>(
        only(VariableConstraints::unifyConstraint(map({{x, {isNot(A)}}}), map({{x, {isNot(B)}}}))));
    ASSERT_NE(c, nullptr);
    auto* i = dyn_cast<IntersectionType>(c->typ);
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->of.size(), 2u);
    EXPECT_EQ(cast<UnionType>(i->of[0])->of, TypeList{A});
    EXPECT_EQ(cast<UnionType>(i->of[1])->of, TypeList{B});
  }
  {
    // With two empty lists there is no kind to go by; the result is an Is constraint over two
    // empty intersections, not an absent map.
    const auto* c =
        dyn_cast<IsConstraint>(only(VariableConstraints::unifyConstraint(map({{x, {}}}), map({{x, {}}}))));
    ASSERT_NE(c, nullptr);
    auto* u = cast<UnionType>(c->typ);
    ASSERT_EQ(u->of.size(), 2u);
    EXPECT_TRUE(cast<IntersectionType>(u->of[0])->of.empty());
    EXPECT_TRUE(cast<IntersectionType>(u->of[1])->of.empty());
  }
}

TEST_F(FlowConstraintsTest, UnifyGivesAbsent) {
  Answer yes(true);
  struct Case {
    const char* what;
    const ConstraintMap* a;
    const ConstraintMap* b;
  };
  // Unifying needs exactly one variable on each side, the same on both, with constraints of one
  // plain kind. If either x is A or y is A, nothing certain follows about x alone. The conditional
  // row is absent even though its condition would answer true: unifyConstraint receives no context
  // with which to ask it.
  const std::vector<Case> cases = {
      {"mixed kinds", map({{x, {is(A)}}}), map({{x, {isNot(B)}}})},
      {"two variables", map({{x, {is(A)}}}), map({{y, {is(A)}}})},
      {"a map with two variables", map({{x, {is(A)}}, {y, {is(B)}}}), map({{x, {is(A)}}})},
      {"an empty map", map({}), map({{x, {is(A)}}})},
      {"an absent side", map({{x, {is(A)}}}), nullptr},
      {"the other absent side", nullptr, map({{x, {is(A)}}})},
      {"a conditional constraint", map({{x, {ConditionalConstraint::create(is(A), &yes)}}}),
       map({{x, {is(B)}}})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VariableConstraints::unifyConstraint(c.a, c.b), nullptr) << c.what;
}

TEST_F(FlowConstraintsTest, ValidateAndConditionalEquality) {
  Answer yes(true);
  Answer no(false);
  Answer alsoYes(true);
  const VariableConstraint* inner = is(A);
  // A condition that does not hold discards the constraint, which is reported as null.
  EXPECT_EQ(
      VariableConstraints::validateConstraint(x, A, ConditionalConstraint::create(inner, &no), context()),
      nullptr);
  // Both layers are peeled off when their conditions hold, and the innermost constraint comes back
  // as the same object.
  const VariableConstraint* nested =
      ConditionalConstraint::create(ConditionalConstraint::create(inner, &yes), &yes);
  EXPECT_EQ(VariableConstraints::validateConstraint(x, A, nested, context()), inner);
  const int callsBefore = yes.calls;
  const VariableConstraint* plain = isNot(B);
  EXPECT_EQ(VariableConstraints::validateConstraint(x, A, plain, context()), plain);
  EXPECT_EQ(yes.calls, callsBefore);

  // Conditions are compared by identity and inner constraints by equality. Two conditions that
  // both answer true are still different, while a second is(A) under the same condition is equal.
  EXPECT_FALSE(
      ConditionalConstraint::create(inner, &yes)->equals(ConditionalConstraint::create(is(A), &alsoYes)));
  EXPECT_TRUE(ConditionalConstraint::create(inner, &yes)->equals(ConditionalConstraint::create(is(A), &yes)));
  EXPECT_EQ(ConditionalConstraint::create(inner, &yes)->hashCode(),
            ConditionalConstraint::create(is(A), &yes)->hashCode());
  // The optional flag of the type plays no part in constraint equality.
  EXPECT_TRUE(is(A)->equals(is(StringType::create(u"A")->markOptional())));
  EXPECT_FALSE(is(A)->equals(isNot(A)));
}

} // namespace
} // namespace korvane::ts

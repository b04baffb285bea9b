// The retyper node of a read inside a conditional branch, fed as the builder feeds it: the
// variable's own type on original_type, the condition's type on branch_constraint, with conditions
// made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TypeTextSupport.h"
#include "resolvers/FedNodeTestSupport.h"
#include "ts/FlowConstraints.h"
#include "ts/TypeStore.h"

namespace korvane::ts {
namespace {

class RetyperResolverTest : public test::FedNodeTest {
 protected:
  scope::Reference variable(const char16_t* name) {
    return scope::Reference(arena.make<parser::ast::NameIdentifier>(utils::Text(name)), nullptr);
  }
  // A map holding one list of constraints for the variable.
  const ConstraintMap* map(const scope::Reference& reference, VariableConstraintList constraints) {
    auto* out = store.make<ConstraintMap>();
    out->put(reference, store.make<VariableConstraintList>(std::move(constraints)));
    return out;
  }
  // `reference is type`: Is in the positive map, Not in the negative one.
  BooleanType* isTest(const scope::Reference& reference, TarnelType* type) {
    return BooleanType::create(std::nullopt,
                               VariableConstraints::create(map(reference, {IsConstraint::create(type)}),
                                                           map(reference, {NotConstraint::create(type)})));
  }
};

TEST_F(RetyperResolverTest, TheBranchNarrowsTheVariableByItsConstraints) {
  const scope::Reference x = variable(u"x");
  const scope::Reference y = variable(u"y");
  test::TypeTexts types({"String | Number", "String", "Any"});
  TarnelType* own = types.typeOf("String | Number");
  TarnelType* string = types.typeOf("String");
  struct Case {
    const char* what;
    bool branch;
    TarnelType* condition;
    bool conditionFirst; // the condition's edge made before the own type's
    const char* narrowed;
  } cases[] = {
      {"true branch: what holds when the test holds", true, isTest(x, string), false, "String"},
      {"false branch: what holds when it fails", false, isTest(x, string), false, "Number"},
      {"edges told apart by label, not by order", false, isTest(x, string), true, "Number"},
      {"a condition about another variable", true, isTest(y, string), false, "String | Number"},
      {"a condition with no constraints", true, BooleanType::create(true, VariableConstraints::createEmpty()),
       false, "String | Number"},
      {"a condition that is no Boolean", true, types.typeOf("Any"), false, "String | Number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetyperResolver retyper(c.branch, x);
    std::vector<Input> inputs = {{&EdgeLabels::ORIGINAL_TYPE, own}};
    inputs.insert(c.conditionFirst ? inputs.begin() : inputs.end(),
                  {&EdgeLabels::BRANCH_CONSTRAINT, c.condition});
    EXPECT_EQ(answer(retyper, inputs), c.narrowed);
    // The own type (a declared type, shared) is read, never written.
    EXPECT_EQ(test::u8(own->toString()), "String | Number");
    EXPECT_FALSE(own->isOptional());
  }
}

TEST_F(RetyperResolverTest, NoTypeUntilBothInputsHaveArrived) {
  RetyperResolver retyper(true, variable(u"x"));
  EXPECT_EQ(askUntyped(retyper, {&EdgeLabels::ORIGINAL_TYPE, &EdgeLabels::BRANCH_CONSTRAINT}), nullptr);
  // A node missing one of its two edges has nothing to narrow.
  test::TypeTexts types({"String"});
  EXPECT_EQ(answer(retyper, {{&EdgeLabels::ORIGINAL_TYPE, types.typeOf("String")}}), "none");
  EXPECT_EQ(
      answer(retyper, {{&EdgeLabels::BRANCH_CONSTRAINT, isTest(variable(u"x"), types.typeOf("String"))}}),
      "none");
}

} // namespace
} // namespace korvane::ts

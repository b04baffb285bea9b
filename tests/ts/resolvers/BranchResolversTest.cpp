#include "ts/resolvers/BranchResolvers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TypeTextSupport.h"
#include "FedNodeTestSupport.h"
#include "ts/FlowConstraints.h"
#include "ts/ScalarTypes.h"

namespace korvane::ts::resolvers {
namespace {

using BranchTypingTest = test::FedNodeTest;

// Each resolver fed as the builder feeds it: branches on IF_LABEL and ELSE_LABEL, a condition on
// CONDITION, a conditional element's value unlabelled.
TEST_F(BranchTypingTest, EachBranchKindAnswersItsValue) {
  IsTypeResolver is(nullptr);
  struct Row {
    const char* title;
    TarnelTypeResolver& resolver;
    const char* value; // unlabelled
    const char* first; // IF_LABEL
    const char* other; // ELSE_LABEL
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"if: both branches", IfElseResolver::instance(), nullptr, "String", "Number", "String | Number"},
      {"if: equal branches", IfElseResolver::instance(), nullptr, "String", "String", "String"},
      {"if: without else", IfElseResolver::instance(), nullptr, "String", nullptr, "none"},
      {"if: without the first branch", IfElseResolver::instance(), nullptr, nullptr, "Number", "none"},
      {"unless: both branches", UnlessElseResolver::instance(), nullptr, "Null", "Array<String>",
       "Null | Array<String>"},
      {"unless: without else", UnlessElseResolver::instance(), nullptr, "Null", nullptr, "none"},
      {"conditional element: optional", ConditionalTypeResolver::instance(), "String", nullptr, nullptr,
       "String (optional)"},
      {"conditional element: without value", ConditionalTypeResolver::instance(), nullptr, nullptr, nullptr,
       "none"},
      {"is: a Boolean", is, "String", nullptr, nullptr, "Boolean"},
      {"is: a Boolean without inputs", is, nullptr, nullptr, nullptr, "Boolean"},
  };
  std::vector<std::string> texts;
  for (const Row& row : rows)
    for (const char* t : {row.value, row.first, row.other})
      if (t != nullptr)
        texts.emplace_back(t);
  test::TypeTexts types(texts);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    std::vector<Input> inputs;
    if (row.value != nullptr)
      inputs.push_back({nullptr, types.typeOf(row.value)});
    // The condition is joined too and not read.
    inputs.push_back({&EdgeLabels::CONDITION, BooleanType::create(true, VariableConstraints::createEmpty())});
    if (row.first != nullptr)
      inputs.push_back({&EdgeLabels::IF_LABEL, types.typeOf(row.first)});
    if (row.other != nullptr)
      inputs.push_back({&EdgeLabels::ELSE_LABEL, types.typeOf(row.other)});
    EXPECT_EQ(answer(row.resolver, inputs), row.expected);
  }
}

// Joined edges that carry nothing yet give none, never a failure.
TEST_F(BranchTypingTest, InputsWithoutTypeGiveNone) {
  EXPECT_EQ(askUntyped(IfElseResolver::instance(), {&EdgeLabels::IF_LABEL, &EdgeLabels::ELSE_LABEL}),
            nullptr);
  EXPECT_EQ(askUntyped(UnlessElseResolver::instance(), {&EdgeLabels::IF_LABEL, &EdgeLabels::ELSE_LABEL}),
            nullptr);
  EXPECT_EQ(askUntyped(ConditionalTypeResolver::instance(), {nullptr}), nullptr);
}

// The value's own type keeps its flag: the optional one is a copy.
TEST_F(BranchTypingTest, AConditionalElementMarksACopy) {
  StringType* value = StringType::create();
  TypeNode* element = ran(ConditionalTypeResolver::instance(), {{nullptr, value}});
  TarnelType* answer = element->originalIncomingType();
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->isOptional());
  EXPECT_NE(answer, value);
  EXPECT_FALSE(value->isOptional());
  EXPECT_FALSE(element->incomingEdges()[0]->incomingType()->isOptional());
}

// `x is T` gives a plain Boolean whose constraints say nothing yet; each run a new one.
TEST_F(BranchTypingTest, ATypeTestIsABooleanWithoutLiteralOrConstraints) {
  IsTypeResolver is(nullptr);
  TypeNode* test = fed(is, {});
  auto* first = dyn_cast<BooleanType>(is.resolveReturnType(*test, context));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->value.has_value());
  EXPECT_EQ(first->constraints->posConstraints, nullptr);
  EXPECT_EQ(first->constraints->negConstraints, nullptr);
  EXPECT_NE(is.resolveReturnType(*test, context), first);
}

} // namespace
} // namespace korvane::ts::resolvers

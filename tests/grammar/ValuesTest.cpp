#include "NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

TEST(Values, EachKindOfPrimary) {
  expectTrees(
      &Grammar::value,
      {
          {"a", "VariableReferenceNode@0-1(NameIdentifier:a@0-1)"},
          // A brace-less pair is an object, never the reference a.
          {"a: 1",
           "ObjectNode@0-4+single(KeyValuePairNode@0-4(KeyNode@0-1(StringNode:a@0-1), NumberNode:1@3-4))"},
          // A qualified name is a reference, not a pair.
          {"zr::Core::upper", "VariableReferenceNode@0-15(NameIdentifier:zr::Core::upper@0-15)"},
          {"12", "NumberNode:12@0-2"},
          {"{}", "ObjectNode@0-2"},
          {"[]", "ArrayNode@0-2"},
          {"(a)", "VariableReferenceNode@1-2+enclosed[0-3](NameIdentifier:a@1-2)"},
          {"((a))", "VariableReferenceNode@2-3+enclosed[1-4]+enclosed[0-5](NameIdentifier:a@2-3)"},
          // The placeholder of an empty pair of parentheses.
          {"()", "MissingExpressionErrorAstNode:Missing Expression.@1-1+enclosed[0-2]+injected"},
          {"+", NO_MATCH},
      });
}

TEST(Values, BraceLessPairsThatStartWithAParenthesis) {
  expectTrees(
      &Grammar::value,
      {
          // The dynamic pair and its object start at the key expression, not at "(".
          {"(a): 1",
           "ObjectNode@1-6+single(KeyValuePairNode@1-6(DynamicKeyNode@1-5(VariableReferenceNode@1-2+enclosed[0-3](NameIdentifier:a@1-2)), NumberNode:1@5-6))"},
          // The conditional pair drops the enclosed object and reuses its key and value.
          {"(a: 1) if c",
           "ObjectNode@1-11+single(KeyValuePairNode@1-11(KeyNode@1-2(StringNode:a@1-2), NumberNode:1@4-5, VariableReferenceNode@10-11(NameIdentifier:c@10-11)))"},
          {"(a: 1) if (c)",
           "ObjectNode@1-13+single(KeyValuePairNode@1-13(KeyNode@1-2(StringNode:a@1-2), NumberNode:1@4-5, VariableReferenceNode@11-12(NameIdentifier:c@11-12)))"},
          {"(a: 1)if c",
           "ObjectNode@1-10+single(KeyValuePairNode@1-10(KeyNode@1-2(StringNode:a@1-2), NumberNode:1@4-5, VariableReferenceNode@9-10(NameIdentifier:c@9-10)))"},
          // A parenthesised condition ends at its ")".
          {"(a: 1) if (c) + 1",
           "ObjectNode@1-13+single(KeyValuePairNode@1-13(KeyNode@1-2(StringNode:a@1-2), NumberNode:1@4-5, VariableReferenceNode@11-12(NameIdentifier:c@11-12)))",
           " + 1"},
          // No single pair in the parentheses, or no keyword "if": the enclosed value stands.
          {"(a) if c", "VariableReferenceNode@1-2+enclosed[0-3](NameIdentifier:a@1-2)", " if c"},
          {"({a: 1}) if c",
           "ObjectNode@1-7+enclosed[0-8](KeyValuePairNode@2-6(KeyNode@2-3(StringNode:a@2-3), NumberNode:1@5-6))",
           " if c"},
          {"(a: 1) iffy",
           "ObjectNode@1-5+enclosed[0-6]+single(KeyValuePairNode@1-5(KeyNode@1-2(StringNode:a@1-2), NumberNode:1@4-5))",
           " iffy"},
      });
}

TEST(Values, AConditionalPairTakesOneCondition) {
  // "((a: 1) if c) if d" would lose c: refused where the second "if" stands.
  EXPECT_EQ(errorOf(&Grammar::value, "((a: 1) if c) if d"),
            "Invalid input 'i', expected a single condition for the key-value pair (line 1, column 15):\n");
  expectTrees(
      &Grammar::value,
      {{"((a: 1) if c)",
        "ObjectNode@2-12+enclosed[0-13]+single(KeyValuePairNode@2-12(KeyNode@2-3(StringNode:a@2-3), NumberNode:1@5-6, VariableReferenceNode@11-12(NameIdentifier:c@11-12)))"}});
}

TEST(Values, WhatEndsTheParse) {
  // After the ":" of a dynamic pair and after the "if" of a conditional pair there is no way back.
  for (const char* source : {"(a):", "(a): ]", "(a: 1) if", "(a: 1) if ]"}) {
    RuleRun r = GrammarHarness(source).run(&Grammar::value);
    EXPECT_TRUE(r.cut) << source;
    EXPECT_NE(errorOf(&Grammar::value, source), "") << source;
  }
  EXPECT_EQ(errorOf(&Grammar::value, "(a: 1) if (c"),
            "Unexpected end of input, expected ')' for if condition. (line 1, column 13):\n");
  EXPECT_EQ(errorOf(&Grammar::value, "(a ;)"),
            "Invalid input ' ', expected ')' for the enclosed expression. (line 1, column 3):\n");
}

TEST(Values, OneCallSuffixAfterAnyPrimary) {
  expectTrees(
      &Grammar::value,
      {
          {"f (1)",
           "FunctionCallNode@0-5(VariableReferenceNode@0-1(NameIdentifier:f@0-1), FunctionCallParametersNode@2-5(NumberNode:1@3-4))"},
          {"\"s\"(1)",
           "FunctionCallNode@0-6(StringNode:s@0-3, FunctionCallParametersNode@3-6(NumberNode:1@4-5))"},
          {"[1](1)",
           "FunctionCallNode@0-6(ArrayNode@0-3(NumberNode:1@1-2), FunctionCallParametersNode@3-6(NumberNode:1@4-5))"},
          // The call after a selector belongs to the chain.
          {"x.y(1)",
           "NullSafeNode@0-6(FunctionCallNode@0-6(BinaryOpNode:Value Selector@0-3(VariableReferenceNode@0-1(NameIdentifier:x@0-1), NameNode@2-3(StringNode:y@2-3)), FunctionCallParametersNode@3-6(NumberNode:1@4-5)))"},
          // A second call is a step of a chain.
          {"f(1)(2)",
           "NullSafeNode@0-7(FunctionCallNode@0-7(FunctionCallNode@0-4(VariableReferenceNode@0-1(NameIdentifier:f@0-1), FunctionCallParametersNode@1-4(NumberNode:1@2-3)), FunctionCallParametersNode@4-7(NumberNode:2@5-6)))"},
          // A tagged back-tick string, also with a blank before it.
          {"f `x`",
           "FunctionCallNode@0-5+tagged(VariableReferenceNode@0-1(NameIdentifier:f@0-1), FunctionCallParametersNode@2-5(ArrayNode@?+injected(StringNode:x@3-4), ArrayNode@5-5+injected))"},
      });
}

TEST(Values, TheParenthesesMarkIsAddedOnce) {
  GrammarHarness h("(a)");
  RuleRun r = h.run([](Grammar& g) {
    const parser::location::Position start = g.positionAt(0);
    g.advance();
    g.advance();
    g.advance();
    auto* node = g.make<parser::ast::NameIdentifier>(u"a");
    g.markEnclosedOnce(start, node);
    g.markEnclosedOnce(start, node);
    g.markEnclosedOnce(g.positionAt(1), node);
    return g.pushValue(peg::Value::node(node));
  });
  EXPECT_EQ(onlyNode(r.values), "NameIdentifier:a@?+enclosed[0-3]+enclosed[1-3]");
}

TEST(Values, SingleKeyValuePairTest) {
  GrammarHarness h("a: 1");
  RuleRun single = h.run(&Grammar::value);
  ASSERT_EQ(single.values.size(), 1u);
  EXPECT_TRUE(Grammar::isSingleKeyValuePair(single.values[0]));
  GrammarHarness bracedHarness("{a: 1}");
  RuleRun braced = bracedHarness.run(&Grammar::value);
  EXPECT_FALSE(Grammar::isSingleKeyValuePair(braced.values[0]));
  EXPECT_FALSE(Grammar::isSingleKeyValuePair(peg::Value::node(single.values[0].asNode()).present()));
  EXPECT_FALSE(Grammar::isSingleKeyValuePair(peg::Value::integer(1)));
}

} // namespace
} // namespace korvane::test

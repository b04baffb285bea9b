#include "NodeTree.h"
#include "parser/ast/functions/FunctionNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

TEST(Variables, ReferencesByNameAndByDollars) {
  expectTrees(
      &Grammar::variable,
      {
          {"a", "VariableReferenceNode@0-1(NameIdentifier:a@0-1)"},
          {"$", "VariableReferenceNode@0-1(NameIdentifier:$@0-1)"},
          {"$$", "VariableReferenceNode@0-2(NameIdentifier:$$@0-2)"},
          {"$$$ ", "VariableReferenceNode@0-3(NameIdentifier:$$$@0-3)", " "},
          // A dollar directly followed by a name is one reference only inside strings.
          {"$a", "VariableReferenceNode@0-1(NameIdentifier:$@0-1)", "a"},
          {"a::b::c", "VariableReferenceNode@0-7(NameIdentifier:a::b::c@0-7)"},
          {"l!a::b", "VariableReferenceNode@0-6(NameIdentifier:a::b!l@0-6)"},
          {"a :: b", "VariableReferenceNode@0-1(NameIdentifier:a@0-1)", " :: b"},
          // "!" not followed by a name is no loader.
          {"a!=b", "VariableReferenceNode@0-1(NameIdentifier:a@0-1)", "!=b"},
          {"a!", "VariableReferenceNode@0-1(NameIdentifier:a@0-1)", "!"},
          {"++", "VariableReferenceNode@0-2(NameIdentifier:++@0-2)"},
          // A name ending in "::" (or followed by no name after it) is a placeholder that
          // covers the segments read; the parse goes on after the last "::".
          {"a::b::",
           "VariableReferenceNode@0-6(InvalidNameIdentifierError:a::b::inserted_Tarnel_Fake_Variable_______@0-6)"},
          {"a::if",
           "VariableReferenceNode@0-3(InvalidNameIdentifierError:a::inserted_Tarnel_Fake_Variable_______@0-3)",
           "if"},
          {"a::1b",
           "VariableReferenceNode@0-3(InvalidNameIdentifierError:a::inserted_Tarnel_Fake_Variable_______@0-3)",
           "1b"},
          {"if", NO_MATCH},
          {"1a", NO_MATCH},
          // The placeholder has no loader: a loader before an incomplete name is no name.
          {"l!a::", NO_MATCH},
      });
}

TEST(Variables, NamesAndTheirLocations) {
  // validFQN leaves locating to namedRef.
  expectTrees(&Grammar::validFQN, {{"a::b", "NameIdentifier:a::b@?"}});
  expectTrees(&Grammar::namedRef, {{"m!a::b x", "NameIdentifier:a::b!m@0-6", " x"}});
  expectTrees(&Grammar::namedVariable,
              {{"abc=", "NameIdentifier:abc@0-3", "="}, {"a::b", "NameIdentifier:a@0-1", "::b"}});
  expectTrees(&Grammar::variableDeclaration, {{"x", "NameIdentifier:x@0-1"}, {"null", NO_MATCH}});
  // In "$name" the reference covers the dollar, its name only the name.
  expectTrees(&Grammar::dollarNamedVariable,
              {{"$abc", "VariableReferenceNode@0-4(NameIdentifier:abc@1-4)"}, {"$ a", NO_MATCH}});
}

TEST(Variables, InequalityWithoutBlanksIsNoLoader) {
  GrammarHarness h("a!=b");
  RuleRun r = h.run(&Grammar::expr);
  EXPECT_EQ(onlyNode(r.values), "BinaryOpNode:!=@0-4(VariableReferenceNode@0-1(NameIdentifier:a@0-1), "
                                "VariableReferenceNode@3-4(NameIdentifier:b@3-4))");
}

TEST(Variables, Assignments) {
  expectTrees(&Grammar::variableAssignment,
              {
                  {"a = 1", "UsingVariableAssignment@0-5(NameIdentifier:a@0-1, NumberNode:1@4-5)"},
                  {"a=1,", "UsingVariableAssignment@0-3(NameIdentifier:a@0-1, NumberNode:1@2-3)", ","},
              });
  // The initial value alone may fail (a default value is optional); after the name of an
  // assignment the parse ends.
  expectTrees(&Grammar::variableInitialValue,
              {{" = 1", "NumberNode:1@3-4"}, {" == 1", NO_MATCH}, {" = ", NO_MATCH}});
  EXPECT_EQ(errorOf(&Grammar::variableAssignment, "a 1"),
            "Invalid input '1', expected = (line 1, column 3):\n");
  EXPECT_EQ(GrammarHarness("a 1").run(&Grammar::variableAssignment).cut, true);
}

TEST(Variables, InvalidNamesBecomePlaceholders) {
  expectTrees(&Grammar::invalidNameDeclaration,
              {
                  {"1abc x", "InvalidVariableNameIdentifierError:1abc@0-4", " x"},
                  {"_a", "InvalidVariableNameIdentifierError:_a@0-2"},
                  {"if", NO_MATCH},
                  {"-", NO_MATCH},
              });
  // A reserved word in a field position is an invalid field name.
  expectTrees(&Grammar::invalidFieldNameDeclaration, {{"if", "InvalidFieldNameIdentifierError:if@0-2"},
                                                      {"1abc", "InvalidFieldNameIdentifierError:1abc@0-4"}});
  GrammarHarness h("if");
  RuleRun r = h.run(&Grammar::invalidFieldNameDeclaration);
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_TRUE(u8(*r.values[0].asNode()->errorMessage())
                  .starts_with("Invalid field name identifier. Reason: The name `if` is a reserved word."));
}

TEST(Variables, FunctionParametersWithTheTrailingPlaceholderLast) {
  GrammarHarness h("");
  Grammar& g = h.grammar();
  auto* a = g.make<parser::ast::FunctionParameter>(g.make<parser::ast::NameIdentifier>(u"a"));
  auto* b = g.make<parser::ast::FunctionParameter>(g.make<parser::ast::NameIdentifier>(u"b"));
  EXPECT_EQ(
      nodeTree(g.createFunctionParameters({a}, b)),
      "FunctionParameters@?(FunctionParameter@?(NameIdentifier:a@?), FunctionParameter@?(NameIdentifier:b@?))");
  EXPECT_EQ(g.createFunctionParameters({a, b}, std::nullopt)->paramList.size(), 2u);
}

} // namespace
} // namespace korvane::test

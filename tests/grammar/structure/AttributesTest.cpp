/*
 * Parses a key followed by an attribute list and compares the tree and the unread rest, then tries
 * the two attribute name rules on their own. A malformed list is no error at this level: the key
 * matches alone and the list's text is left over. A missing value, or a missing condition with
 * white space after "if", keeps the list and puts an injected placeholder in the gap. Only an "if"
 * directly before ")" cuts the parse.
 */
#include "../NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// The key "a" with the attribute list that starts at offset 2 and the given items.
std::string keyWith(int end, const std::string& items) {
  // The list is the last part of the key, so both nodes end at the same offset and one argument
  // serves for both. Empty items leave out the child parentheses: keyWith(5, "") ends in
  // "AttributesNode@2-5)".
  return "KeyNode@0-" + std::to_string(end) + "(StringNode:a@0-1, AttributesNode@2-" + std::to_string(end) +
         (items.empty() ? "" : "(" + items + ")") + ")";
}

TEST(Attributes, Lists) {
  // Fits only the rows where "x: 1" starts at offset 4; the row with extra spaces spells out its
  // own offsets.
  const std::string x1 = "NameValuePairNode@4-8(NameNode@4-5(StringNode:x@4-5), NumberNode:1@7-8)";
  // A trailing comma only moves the end of the list, from 9 to 10, and leaves the item as it was.
  // In "p#x" the local name comes before the namespace in the tree, although it is written after
  // it, and the namespace range includes the "#". A list is taken whole or not at all: in "a @(x:
  // 1,,)" the valid first item is dropped too, and even the space before "@" is given back.
  expectTrees(
      &Grammar::key,
      {
          {"a @(x: 1)", keyWith(9, x1)},
          {"a @( x : 1 )",
           keyWith(12, "NameValuePairNode@5-10(NameNode@5-6(StringNode:x@5-6), NumberNode:1@9-10)")},
          {"a @()", keyWith(5, "")},
          // A lone comma is the trailing comma; no mark either way.
          {"a @(,)", keyWith(6, "")},
          {"a @(x: 1,)", keyWith(10, x1)},
          {"a @(x:)",
           keyWith(
               7,
               "NameValuePairNode@4-6(NameNode@4-5(StringNode:x@4-5), "
               "MissingExpressionErrorAstNode:missing attribute value expression. i.e {a @(myAttr: true): 123 }@6-6+injected)")},
          {"a @(p#x: 1)",
           keyWith(
               11,
               "NameValuePairNode@4-10(NameNode@4-7(StringNode:x@6-7, NamespaceNode@4-6(NameIdentifier:p@4-5)), NumberNode:1@9-10)")},
          {"a @(\"a b\": 1)",
           keyWith(13, "NameValuePairNode@4-12(NameNode@4-9(StringNode:a b@4-9), NumberNode:1@11-12)")},
          {"a @((k): v)",
           keyWith(
               11,
               "NameValuePairNode@4-10(DynamicNameNode@4-7(VariableReferenceNode@5-6+enclosed[4-7](NameIdentifier:k@5-6)), "
               "VariableReferenceNode@9-10(NameIdentifier:v@9-10))")},
          // No list: the key stands alone and the "@" is left to the caller.
          {"a@(x: 1)", "KeyNode@0-1(StringNode:a@0-1)", "@(x: 1)"},
          {"a @(x: 1,,)", "KeyNode@0-1(StringNode:a@0-1)", " @(x: 1,,)"},
          {"a @(x: 1 y: 2)", "KeyNode@0-1(StringNode:a@0-1)", " @(x: 1 y: 2)"},
          {"a @(x: 1", "KeyNode@0-1(StringNode:a@0-1)", " @(x: 1"},
      });
}

// The condition becomes a third child of the pair, whose range runs from the inner "(" to the end
// of the condition, including its ")" if it has one: 4-17 for "(x: 1) if (c)". Unlike in array
// elements, no white space is needed before "if". Without an "if", the same "(x: 1)" is read as an
// expression and gives an object node.
TEST(Attributes, ConditionalAndEnclosedItems) {
  // Name and value as they stand one character further in, after the inner "(". Each row writes
  // the pair's own range, since its end depends on the condition.
  const std::string x = "NameNode@5-6(StringNode:x@5-6), NumberNode:1@8-9";
  expectTrees(
      &Grammar::key,
      {
          {"a @((x: 1) if c)", keyWith(16, "NameValuePairNode@4-15(" + x +
                                               ", VariableReferenceNode@14-15(NameIdentifier:c@14-15))")},
          {"a @((x: 1) if (c))", keyWith(18, "NameValuePairNode@4-17(" + x +
                                                 ", VariableReferenceNode@15-16(NameIdentifier:c@15-16))")},
          {"a @((x: 1)if(c))", keyWith(16, "NameValuePairNode@4-15(" + x +
                                               ", VariableReferenceNode@13-14(NameIdentifier:c@13-14))")},
          {"a @((x: 1) if )",
           keyWith(15,
                   "NameValuePairNode@4-14(" + x +
                       ", MissingExpressionErrorAstNode:missing conditional expression.@13-14+injected)")},
          {"a @((x:) if c)",
           keyWith(
               14,
               "NameValuePairNode@4-13(NameNode@5-6(StringNode:x@5-6), "
               "MissingExpressionErrorAstNode:missing attribute value expression. i.e {a @((myAttr: true) if(1 > 2)): 123 }@7-7+injected, "
               "VariableReferenceNode@12-13(NameIdentifier:c@12-13))")},
          // An enclosed item is the expression itself.
          {"a @((x: 1))",
           keyWith(
               11,
               "ObjectNode@5-9+enclosed[4-10]+single(KeyValuePairNode@5-9(KeyNode@5-6(StringNode:x@5-6), NumberNode:1@8-9))")},
          {"a @((attrs))",
           keyWith(12, "VariableReferenceNode@5-10+enclosed[4-11](NameIdentifier:attrs@5-10)")},
          {"a @(a: 1, (b: 2) if c, (extra))",
           keyWith(
               31,
               "NameValuePairNode@4-8(NameNode@4-5(StringNode:a@4-5), NumberNode:1@7-8), "
               "NameValuePairNode@10-21(NameNode@11-12(StringNode:b@11-12), NumberNode:2@14-15, VariableReferenceNode@20-21(NameIdentifier:c@20-21)), "
               "VariableReferenceNode@24-29+enclosed[23-30](NameIdentifier:extra@24-29)")},
          // No white space may precede ":" in the conditional form: the list fails.
          {"a @((x : 1) if c)", "KeyNode@0-1(StringNode:a@0-1)", " @((x : 1) if c)"},
      });
  // After the "if" of a conditional attribute a condition must follow.
  GrammarHarness h("a @((x: 1) if)");
  // With a space before the ")" the row above gets a placeholder over that space, 13-14; without
  // one there is no recovery.
  EXPECT_TRUE(h.run(&Grammar::key).cut);
}

// A quoted name loses its quotes in the text but not in the range: 'x y' is five characters, 0-5.
// A reserved word or a leading digit is a plain mismatch, which leaves the caller free to try
// something else.
TEST(Attributes, Names) {
  expectTrees(&Grammar::attributeName,
              {
                  {"x", "NameNode@0-1(StringNode:x@0-1)"},
                  {"p#x", "NameNode@0-3(StringNode:x@2-3, NamespaceNode@0-2(NameIdentifier:p@0-1))"},
                  {"'x y'", "NameNode@0-5(StringNode:x y@0-5)"},
                  // No invalid-name recovery here.
                  {"if", NO_MATCH},
                  {"1a", NO_MATCH},
              });
  EXPECT_EQ(errorOf(&Grammar::attributeName, "*"),
            "Invalid input '*', expected `Valid Field Name` (line 1, column 1):\n");
  // The parentheses are what make a name dynamic: they are part of the node's range and also stay
  // as the enclosed mark on the expression inside. A bare "k" is left to the plain name rule.
  expectTrees(&Grammar::dynamicAttributeName,
              {{"(k)", "DynamicNameNode@0-3(VariableReferenceNode@1-2+enclosed[0-3](NameIdentifier:k@1-2))"},
               {"k", NO_MATCH}});
}

} // namespace
} // namespace korvane::test

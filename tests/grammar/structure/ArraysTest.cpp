/*
 * Parses array literals through the value rule and compares the node trees, offsets and marks with
 * expected text. Incomplete input is expected to end in one of two ways. A lone "[" or a missing
 * tail still yields a tree, with an injected placeholder node, so it sits among the tree rows. A
 * wrong separator or an unfinished condition is a syntax error, checked by its message or by the
 * cut.
 */
#include "../NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// Expected text of a bare variable reference, whose node and identifier share one range. The end
// comes from the name's length: ref("rest", 5) gives both parts "@5-9". A reference in parentheses
// that keeps its enclosed mark must be written out instead.
std::string ref(const char* name, int start) {
  const std::string at =
      "@" + std::to_string(start) + "-" + std::to_string(start + static_cast<int>(std::string(name).size()));
  return "VariableReferenceNode" + at + "(NameIdentifier:" + name + at + ")";
}

// The range shown after "trailing" is that of the last element, not of the comma: in "[1, 2,]" it
// is 4-5, the place of the 2. In "[ ," the placeholder covers the bracket and the space, and the
// comma stays unread.
TEST(Arrays, ElementsAndTrailingComma) {
  expectTrees(
      &Grammar::value,
      {
          {"[]", "ArrayNode@0-2"},
          {"[ ]", "ArrayNode@0-3"},
          {"[1, 2]", "ArrayNode@0-6(NumberNode:1@1-2, NumberNode:2@4-5)"},
          {"[1, 2,]", "ArrayNode@0-7+trailing[4-5](NumberNode:1@1-2, NumberNode:2@4-5)"},
          {"[1,]", "ArrayNode@0-4+trailing[1-2](NumberNode:1@1-2)"},
          {"[[1], [[]]]", "ArrayNode@0-11(ArrayNode@1-4(NumberNode:1@2-3), ArrayNode@6-10(ArrayNode@7-9))"},
          // "[" with nothing that starts an element: the placeholder takes the array's place.
          {"[",
           "MissingTokenErrorAstNode:missing `]` for closing the array expression. i.e [1] or [1 ~ something()]@0-1+injected"},
          {"[ ,",
           "MissingTokenErrorAstNode:missing `]` for closing the array expression. i.e [1] or [1 ~ something()]@0-2+injected",
           ","},
      });
}

// A missing tail gets an empty range right after the "~", 4-4 in "[1 ~]", while the array still
// runs to its "]". A conditional element can be the head, its condition ending before the "~".
TEST(Arrays, HeadAndTail) {
  expectTrees(
      &Grammar::value,
      {
          {"[1 ~ rest]", "HeadTailArrayNode@0-10(NumberNode:1@1-2, " + ref("rest", 5) + ")"},
          {"[1 ~]",
           "HeadTailArrayNode@0-5(NumberNode:1@1-2, "
           "MissingExpressionErrorAstNode:missing tail expression. i.e [1 ~ something()]@4-4+injected)"},
          {"[(a) if c ~ t]", "HeadTailArrayNode@0-14(ConditionalNode@1-9(" + ref("a", 2) + ", " +
                                 ref("c", 8) + "), " + ref("t", 12) + ")"},
      });
}

// The value comes first and the condition second. The range starts at the "(" of the value and
// takes in the ")" of an enclosed condition: 1-11 in "[(a) if (c)]", though c itself is 9-10. For
// the nested pair, c becomes the third child of the key-value pair and d the condition of the
// outer node.
TEST(Arrays, ConditionalElements) {
  expectTrees(
      &Grammar::value,
      {
          // The value keeps no mark of the parentheses.
          {"[(a) if c, b]", "ArrayNode@0-13(ConditionalNode@1-9(" + ref("a", 2) + ", " + ref("c", 8) + "), " +
                                ref("b", 11) + ")"},
          {"[(a) if (c)]", "ArrayNode@0-12(ConditionalNode@1-11(" + ref("a", 2) + ", " + ref("c", 9) + "))"},
          {"[(a) if(c)]", "ArrayNode@0-11(ConditionalNode@1-10(" + ref("a", 2) + ", " + ref("c", 8) + "))"},
          {"[b, ( a ) if c]", "ArrayNode@0-15(" + ref("b", 1) + ", ConditionalNode@4-14(" + ref("a", 6) +
                                  ", " + ref("c", 13) + "))"},
          // A conditional pair as a conditional element keeps both conditions.
          {"[((a: 1) if c) if d]",
           "ArrayNode@0-20(ConditionalNode@1-19(ObjectNode@3-13+single(KeyValuePairNode@3-13(KeyNode@3-4(StringNode:a@3-4), "
           "NumberNode:1@6-7, " +
               ref("c", 12) + ")), " + ref("d", 18) + "))"},
          // Without white space before "if" the element is a parenthesised expression.
          {"[(a)]", "ArrayNode@0-5(VariableReferenceNode@2-3+enclosed[1-4](NameIdentifier:a@2-3))"},
      });
}

// Columns count from 1, so the second comma of "[1,,2]", at offset 3, is column 4. In "[1 2]" the
// error is at the space, not at the 2. Once "~" has been read, only "]" may follow the tail.
TEST(Arrays, SyntaxErrors) {
  const char* elements = "']' or ',' for the array expression.";
  struct Case {
    const char* source;
    std::string error;
  } cases[] = {
      {"[1,,2]", std::string("Invalid input ',', expected ") + elements + " (line 1, column 4):\n"},
      {"[1 2]", std::string("Invalid input ' ', expected ") + elements + " (line 1, column 3):\n"},
      {"[1, 2", std::string("Unexpected end of input, expected ") + elements + " (line 1, column 6):\n"},
      // Only the first element can be a head.
      {"[1, 2 ~ 3]", std::string("Invalid input ' ', expected ") + elements + " (line 1, column 6):\n"},
      // A condition in parentheses ends at its ")".
      {"[(a) if (c) or d]",
       std::string("Invalid input ' ', expected ") + elements + " (line 1, column 12):\n"},
      {"[(a)if c]", std::string("Invalid input 'i', expected ") + elements + " (line 1, column 5):\n"},
      {"[1 ~ a, b]",
       "Invalid input ',', expected missing `]` for the Head Tail array expression i.e [1 ~ something()]. (line 1, column 7):\n"},
      {"[(a) if (c]", "Invalid input ']', expected ')' for if condition. (line 1, column 11):\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(&Grammar::value, c.source), c.error) << c.source;
  // After the "if" of a conditional element a condition must follow.
  for (const char* source : {"[(a) if]", "[(a) if ]"}) {
    // The run must end in a cut, not a plain mismatch. The message is only required not to be
    // empty, so its wording can change without breaking this test.
    GrammarHarness h(source);
    EXPECT_TRUE(h.run(&Grammar::value).cut) << source;
    EXPECT_NE(errorOf(&Grammar::value, source), "") << source;
  }
}

} // namespace
} // namespace korvane::test

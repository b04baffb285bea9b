/*
 * Checks object expressions through the value rule: plain and dynamic keys, conditional members,
 * expansions and head-tail objects, then a pair without braces through its own rule. Expected
 * trees are literals with a span on each node, and a helper writes the common pair of a plain key
 * and a number. Recoverable gaps, such as a missing field value, appear as placeholders inside a
 * matched tree. The last test covers input that is refused, with the exact message and column, and
 * the points after which the parser is committed.
 */
#include "../NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// Works only for an unquoted key and a number as value, because widths are taken from the texts.
// For example pair("b", 7, "2", 10) gives a member at 7-11, its key at 7-8 and its number at
// 10-11.
std::string pair(const char* key, int keyStart, const char* value, int valueStart) {
  // Turns a text and its start into a span: "a" at 1 becomes "@1-2".
  auto at = [](const char* text, int start) {
    return "@" + std::to_string(start) + "-" +
           std::to_string(start + static_cast<int>(std::string(text).size()));
  };
  return "KeyValuePairNode@" + std::to_string(keyStart) + "-" +
         std::to_string(valueStart + static_cast<int>(std::string(value).size())) + "(KeyNode" +
         at(key, keyStart) + "(StringNode:" + key + at(key, keyStart) + "), NumberNode:" + value +
         at(value, valueStart) + ")";
}

TEST(Objects, BracedObjects) {
  // A missing value is replaced by a zero-width node right after the colon, at 3-3 for "{a:}", and
  // the member ends there too. With a prefix and attributes the key covers them all, 1-13 in
  // "{ex#a @(x: 1): 2}", and its children come as name, namespace, attributes.
  expectTrees(
      &Grammar::value,
      {
          {"{}", "ObjectNode@0-2"},
          {"{ }", "ObjectNode@0-3"},
          {"{a: 1, b: 2}", "ObjectNode@0-12(" + pair("a", 1, "1", 4) + ", " + pair("b", 7, "2", 10) + ")"},
          // A trailing comma marks the object with the location of its last member.
          {"{a: 1,}", "ObjectNode@0-7+trailing[1-5](" + pair("a", 1, "1", 4) + ")"},
          {"{a: 1, b: 2,}",
           "ObjectNode@0-13+trailing[7-11](" + pair("a", 1, "1", 4) + ", " + pair("b", 7, "2", 10) + ")"},
          {"{a:}",
           "ObjectNode@0-4(KeyValuePairNode@1-3(KeyNode@1-2(StringNode:a@1-2), "
           "MissingExpressionErrorAstNode:Missing Object Field Expression. e.g  {a: 123}@3-3+injected))"},
          // Invalid names are placeholder keys; a quoted reserved word is a plain key.
          {"{if: 1}",
           "ObjectNode@0-7(KeyValuePairNode@1-6(KeyNode@1-3(InvalidFieldNameIdentifierError:if@1-3), NumberNode:1@5-6))"},
          {"{1: 2}",
           "ObjectNode@0-6(KeyValuePairNode@1-5(KeyNode@1-2(InvalidFieldNameIdentifierError:1@1-2), NumberNode:2@4-5))"},
          {"{\"if\": 1}",
           "ObjectNode@0-9(KeyValuePairNode@1-8(KeyNode@1-5(StringNode:if@1-5), NumberNode:1@7-8))"},
          {"{ex#a @(x: 1): 2}",
           "ObjectNode@0-17(KeyValuePairNode@1-16(KeyNode@1-13(StringNode:a@4-5, NamespaceNode@1-4(NameIdentifier:ex@1-3), "
           "AttributesNode@6-13(NameValuePairNode@8-12(NameNode@8-9(StringNode:x@8-9), NumberNode:1@11-12))), NumberNode:2@15-16))"},
      });
}

TEST(Objects, ParenthesisedMembers) {
  // The key expression keeps its own span 2-3 and records its parentheses separately as 1-4. The
  // offsets fit only a source that begins with "{(k)".
  const std::string k = "VariableReferenceNode@2-3+enclosed[1-4](NameIdentifier:k@2-3)";
  // What follows the ")" decides the member: a colon makes the content a dynamic key, "if" makes
  // the pair inside conditional, and neither makes it an expansion. A condition becomes the third
  // child of the pair. For "if (c)" the condition stays at 12-13 while the pair runs on to 14,
  // over the closing parenthesis; an expansion, in contrast, takes its parentheses into its own
  // span.
  expectTrees(
      &Grammar::value,
      {
          // Dynamic pairs: the key spans from the key expression to after ": ", the member from "(".
          {"{(k): v}", "ObjectNode@0-8(KeyValuePairNode@1-7(DynamicKeyNode@2-6(" + k +
                           "), VariableReferenceNode@6-7(NameIdentifier:v@6-7)))"},
          {"{(k) @(x: 1): v}",
           "ObjectNode@0-16(KeyValuePairNode@1-15(DynamicKeyNode@2-14(" + k +
               ", AttributesNode@5-12(NameValuePairNode@7-11(NameNode@7-8(StringNode:x@7-8), NumberNode:1@10-11))), "
               "VariableReferenceNode@14-15(NameIdentifier:v@14-15)))"},
          {"{(k):}",
           "ObjectNode@0-6(KeyValuePairNode@1-5(DynamicKeyNode@2-5(" + k +
               "), MissingExpressionErrorAstNode:Missing Object Field Expression. e.g {(myVar): 123}@5-5+injected))"},
          // Conditional pairs.
          {"{(a: 1) if c}",
           "ObjectNode@0-13(KeyValuePairNode@1-12(KeyNode@2-3(StringNode:a@2-3), NumberNode:1@5-6, "
           "VariableReferenceNode@11-12(NameIdentifier:c@11-12)))"},
          {"{(a: 1) if (c)}",
           "ObjectNode@0-15(KeyValuePairNode@1-14(KeyNode@2-3(StringNode:a@2-3), NumberNode:1@5-6, "
           "VariableReferenceNode@12-13(NameIdentifier:c@12-13)))"},
          // An expansion is located over its parentheses.
          {"{(obj)}", "ObjectNode@0-7(VariableReferenceNode@1-6+enclosed[1-6](NameIdentifier:obj@2-5))"},
          {"{(obj), a: 1}",
           "ObjectNode@0-13(VariableReferenceNode@1-6+enclosed[1-6](NameIdentifier:obj@2-5), " +
               pair("a", 8, "1", 11) + ")"},
      });
}

TEST(Objects, HeadTailObjects) {
  // Key, head value and tail are direct children, with no pair node between them, and the key may
  // be plain or dynamic. Only one pair can stand before "~": the error cases below refuse "{a: 1,
  // b: 2 ~ rest}".
  expectTrees(
      &Grammar::value,
      {
          {"{a: 1 ~ rest}", "HeadTailObjectNode@0-13(KeyNode@1-2(StringNode:a@1-2), NumberNode:1@4-5, "
                            "VariableReferenceNode@8-12(NameIdentifier:rest@8-12))"},
          {"{(k): 1 ~ rest}",
           "HeadTailObjectNode@0-15(DynamicKeyNode@2-6(VariableReferenceNode@2-3+enclosed[1-4](NameIdentifier:k@2-3)), "
           "NumberNode:1@6-7, VariableReferenceNode@10-14(NameIdentifier:rest@10-14))"},
      });
}

TEST(Objects, BraceLessPairs) {
  // The result is still an ObjectNode, marked as single and with the same span as its pair. The
  // quoted key is written out because its quotes widen it to 0-3 while its text is one character.
  // A double colon does not count as the separator, so "a :: b" gives no match.
  expectTrees(
      &Grammar::singleKeyValuePairObj,
      {
          {"a: 1", "ObjectNode@0-4+single(" + pair("a", 0, "1", 3) + ")"},
          {"\"a\" : 1",
           "ObjectNode@0-7+single(KeyValuePairNode@0-7(KeyNode@0-3(StringNode:a@0-3), NumberNode:1@6-7))"},
          {"a :: b", NO_MATCH},
          {"{a: 1}", NO_MATCH},
          {"a", NO_MATCH},
      });
}

TEST(Objects, SyntaxErrors) {
  // Shared tail of the messages raised where a member has ended and neither a comma nor "}"
  // follows. Columns count from 1: the second comma of "{a: 1,,}" is at offset 6 and is reported
  // as column 7. When an "if" or "~" cannot continue the member, the error points at the blank
  // before it, as in "{(a: 1) ifc}", where column 8 is the blank after ")".
  const char* closing = "`}` or ',' for the object expression.";
  struct Case {
    const char* source;
    std::string error;
  } cases[] = {
      {"{a: 1,,}", std::string("Invalid input ',', expected ") + closing + " (line 1, column 7):\n"},
      {"{a: 1", std::string("Unexpected end of input, expected ") + closing + " (line 1, column 6):\n"},
      {"{(a: 1) ifc}", std::string("Invalid input ' ', expected ") + closing + " (line 1, column 8):\n"},
      {"{({a: 1}) if c}", std::string("Invalid input ' ', expected ") + closing + " (line 1, column 10):\n"},
      {"{(a: 1) if c ~ rest}",
       std::string("Invalid input ' ', expected ") + closing + " (line 1, column 13):\n"},
      {"{a: 1, b: 2 ~ rest}",
       std::string("Invalid input ' ', expected ") + closing + " (line 1, column 12):\n"},
      {"{(obj}", "Invalid input '}', expected ')' for object expression. (line 1, column 6):\n"},
      {"{a: 1 ~ rest",
       "Unexpected end of input, expected '}' for the Head Tail expression. e.g {key: 123 ~ tailKVExpression()} (line 1, column 13):\n"},
      {"{a:: 1}",
       "Invalid input \"::\", expected Namespace, Alpha Numeric Character or : (line 1, column 3):\n"},
      {"{a@(x: 1): 2}",
       "Invalid input '@', expected Namespace, Alpha Numeric Character or : (line 1, column 3):\n"},
      // A pair takes one condition: "((a: 1) if c) if d" would lose c.
      {"{((a: 1) if c) if d}",
       "Invalid input 'i', expected a single condition for the key-value pair (line 1, column 16):\n"},
  };
  // The cases also fix limits that the trees do not show: a conditional pair cannot be the head
  // before "~", a braced object in parentheses takes no "if", and "@" needs a blank after the key,
  // unlike in object types, where "{a@(" is accepted.
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(&Grammar::value, c.source), c.error) << c.source;
  // After "{", "~" and the "if" of a conditional member the parse cannot go back.
  for (const char* source : {"{a", "{a: 1 ~ }", "{(a: 1) if }"}) {
    // Each source ends right after one of these points or lacks what must follow it: "{a" has no
    // colon, "{a: 1 ~ }" no tail, "{(a: 1) if }" no condition. Only the flag is checked here, not
    // the message.
    GrammarHarness h(source);
    EXPECT_TRUE(h.run(&Grammar::value).cut) << source;
  }
}

} // namespace
} // namespace korvane::test

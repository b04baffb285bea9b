/*
 * Checks the trees, unread input and error texts that the value rule gives for selectors written
 * after a value. Each row pairs a source with the printed form of its tree, where @a-b are start
 * and end offsets in the source; a third string, when given, is the input left unread. Expected
 * trees are put together from P and name(), so the offsets passed in must agree with the source
 * text. Malformed selectors fall in two groups: some yield a placeholder node and still parse,
 * others are syntax errors.
 */
#include "NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// Printed tree of the variable p at offset 0. It fits only sources that begin with p, so "(p).f"
// and the nested v.f trees spell out their own reference nodes.
const std::string P = "VariableReferenceNode@0-1(NameIdentifier:p@0-1)";

// Builds the printed tree of a plain name: the end is start plus the length of the text, so
// name("f", 2) gives NameNode@2-3(StringNode:f@2-3). Quoted and prefixed names cover more than
// their text (the quotes in p."f" make it 2-5), so those rows are written out.
std::string name(const char* text, int start) {
  const int end = start + static_cast<int>(std::string(text).size());
  const std::string at = "@" + std::to_string(start) + "-" + std::to_string(end);
  return "NameNode" + at + "(StringNode:" + text + at + ")";
}

// The characters after the dot pick the operator, and for @ and ^ a name decides between a binary
// and a unary node: p.@a has the name as second operand, p.@ has only the value. White space
// before a name or star is taken, which moves the name in "p. *f" from 3 to 4. Without a name it
// is given back: "p. + 1" ends at 2 and leaves " + 1".
TEST(Selectors, DotForms) {
  expectTrees(
      &Grammar::value,
      {
          {"p.f", "NullSafeNode@0-3(BinaryOpNode:Value Selector@0-3(" + P + ", " + name("f", 2) + "))"},
          {"p.\"f\"",
           "NullSafeNode@0-5(BinaryOpNode:Value Selector@0-5(" + P + ", NameNode@2-5(StringNode:f@2-5)))"},
          {"p.ns0#f", "NullSafeNode@0-7(BinaryOpNode:Value Selector@0-7(" + P +
                          ", NameNode@2-7(StringNode:f@6-7, NamespaceNode@2-6(NameIdentifier:ns0@2-5))))"},
          {"p.*f",
           "NullSafeNode@0-4(BinaryOpNode:MultiValue Selector (.*)@0-4(" + P + ", " + name("f", 3) + "))"},
          {"p. *f",
           "NullSafeNode@0-5(BinaryOpNode:MultiValue Selector (.*)@0-5(" + P + ", " + name("f", 4) + "))"},
          // The two multi-attribute forms build equal nodes.
          {"p.*@a", "NullSafeNode@0-5(BinaryOpNode:.*@@0-5(" + P + ", " + name("a", 4) + "))"},
          {"p.@*a", "NullSafeNode@0-5(BinaryOpNode:.*@@0-5(" + P + ", " + name("a", 4) + "))"},
          {"p.@a",
           "NullSafeNode@0-4(BinaryOpNode:Attribute selector (.@)@0-4(" + P + ", " + name("a", 3) + "))"},
          {"p.@", "NullSafeNode@0-3(UnaryOpNode:All Attribute Selector (.@)@0-3(" + P + "))"},
          {"p.^", "NullSafeNode@0-3(UnaryOpNode:All Schema Selector (.^)@0-3(" + P + "))"},
          {"p.^m",
           "NullSafeNode@0-4(BinaryOpNode:Schema Value Selector (.^)@0-4(" + P + ", " + name("m", 3) + "))"},
          {"p.#", "NullSafeNode@0-3(UnaryOpNode:Namespace Selector (.#)@0-3(" + P + "))"},
          {"p.&f",
           "NullSafeNode@0-4(BinaryOpNode:Object Key Filter (.&)@0-4(" + P + ", " + name("f", 3) + "))"},
          {"p.& f",
           "NullSafeNode@0-5(BinaryOpNode:Object Key Filter (.&)@0-5(" + P + ", " + name("f", 4) + "))"},
          // A missing name is a placeholder, also at the end of the input.
          {"p.", "NullSafeNode@0-2(BinaryOpNode:Value Selector@0-2(" + P +
                     ", MissingKeySelector:Missing Field Name for Selector Expression.@2-2+injected))"},
          {"p. + 1",
           "NullSafeNode@0-2(BinaryOpNode:Value Selector@0-2(" + P +
               ", MissingKeySelector:Missing Field Name for Selector Expression.@2-2+injected))",
           " + 1"},
          // An invalid field name is a placeholder name.
          {"p.if", "NullSafeNode@0-4(BinaryOpNode:Value Selector@0-4(" + P +
                       ", NameNode@2-4(InvalidFieldNameIdentifierError:if@2-4)))"},
      });
}

// Two dots build a unary node over the value, and a child selector written right after them wraps
// that node and marks it +includeThis. In p..f the unary node keeps 0-3 while the binary node
// around it ends at 4. Alone, before a bracket or before a third dot the node carries no mark.
TEST(Selectors, Descendants) {
  // Each source here begins with p.., so the range 0-3 holds for all rows. The operand is left out
  // because the printed form puts the mark between range and operand.
  const std::string descendants = "UnaryOpNode:Descendants Selector ..@0-3";
  expectTrees(&Grammar::value,
              {
                  {"p..", "NullSafeNode@0-3(" + descendants + "(" + P + "))"},
                  {"p.. ", "NullSafeNode@0-3(" + descendants + "(" + P + "))", " "},
                  {"p..f", "NullSafeNode@0-4(BinaryOpNode:Value Selector@0-4(" + descendants +
                               "+includeThis(" + P + "), " + name("f", 3) + "))"},
                  {"p..*f", "NullSafeNode@0-5(BinaryOpNode:MultiValue Selector (.*)@0-5(" + descendants +
                                "+includeThis(" + P + "), " + name("f", 4) + "))"},
                  {"p..@a", "NullSafeNode@0-5(BinaryOpNode:Attribute selector (.@)@0-5(" + descendants +
                                "+includeThis(" + P + "), " + name("a", 4) + "))"},
                  {"p..#", "NullSafeNode@0-4(UnaryOpNode:Namespace Selector (.#)@0-4(" + descendants +
                               "+includeThis(" + P + ")))"},
                  {"p..^", "NullSafeNode@0-4(UnaryOpNode:All Schema Selector (.^)@0-4(" + descendants +
                               "+includeThis(" + P + ")))"},
                  {"p..&f", "NullSafeNode@0-5(BinaryOpNode:Object Key Filter (.&)@0-5(" + descendants +
                                "+includeThis(" + P + "), " + name("f", 4) + "))"},
                  // A bracket selector after ".." leaves the descendants node unmarked.
                  {"p..[0]", "NullSafeNode@0-6(BinaryOpNode:Dynamic Selector@0-6+bracket(" + descendants +
                                 "(" + P + "), NumberNode:0@4-5))"},
                  // No child form starts with ".": the third dot starts the next selector.
                  {"p...f", "NullSafeNode@0-5(BinaryOpNode:Value Selector@0-5(" + descendants + "(" + P +
                                "), " + name("f", 4) + "))"},
              });
}

// The range of a bracket selector runs through the closing bracket, and +bracket sets it apart
// from the dot form. The content decides the operator: in p[f] the f is an expression, a variable
// reference under Dynamic Selector, while p["f"] holds a name and gives Value Selector, as p."f"
// does. An empty p[] gets a placeholder name at 2-2, directly behind the bracket.
TEST(Selectors, BracketForms) {
  // A filter condition is wrapped in a function with two injected parameters, $ and $$, whose
  // positions print as @?. The function takes the range of the condition, 3-8 for $ > 1; an empty
  // condition leaves it with zero width at 3-3, around a placeholder expression.
  expectTrees(
      &Grammar::value,
      {
          {"p[f]", "NullSafeNode@0-4(BinaryOpNode:Dynamic Selector@0-4+bracket(" + P +
                       ", VariableReferenceNode@2-3(NameIdentifier:f@2-3)))"},
          {"p[ 0 ]",
           "NullSafeNode@0-6(BinaryOpNode:Dynamic Selector@0-6+bracket(" + P + ", NumberNode:0@3-4))"},
          // A quoted text right after "[" is a name.
          {"p[\"f\"]", "NullSafeNode@0-6(BinaryOpNode:Value Selector@0-6+bracket(" + P +
                           ", NameNode@2-5(StringNode:f@2-5)))"},
          {"p['f']", "NullSafeNode@0-6(BinaryOpNode:Value Selector@0-6+bracket(" + P +
                         ", NameNode@2-5(StringNode:f@2-5)))"},
          // A back-tick string is an expression.
          {"p[`b`]", "NullSafeNode@0-6(BinaryOpNode:Dynamic Selector@0-6+bracket(" + P +
                         ", StringInterpolationNode@2-5(StringNode:b@3-4)))"},
          // An expression followed by "#" is a prefixed name.
          {"p[ns0#f]", "NullSafeNode@0-8(BinaryOpNode:Value Selector@0-8+bracket(" + P +
                           ", NameNode@2-7(StringNode:f@6-7, NamespaceNode@2-6(NameIdentifier:ns0@2-5))))"},
          {"p[]", "NullSafeNode@0-3(BinaryOpNode:Value Selector@0-3+bracket(" + P +
                      ", MissingKeySelector:Missing Field Name for Selector Expression.@2-2+injected))"},
          {"p[*f]", "NullSafeNode@0-5(BinaryOpNode:MultiValue Selector (.*)@0-5+bracket(" + P + ", " +
                        name("f", 3) + "))"},
          {"p[*(v.f)]",
           "NullSafeNode@0-9(BinaryOpNode:MultiValue Selector (.*)@0-9+bracket(" + P +
               ", NullSafeNode@4-7+enclosed[3-8](BinaryOpNode:Value Selector@4-7(VariableReferenceNode@4-5(NameIdentifier:v@4-5), " +
               name("f", 6) + "))))"},
          {"p[*@a]", "NullSafeNode@0-6(BinaryOpNode:.*@@0-6+bracket(" + P + ", " + name("a", 4) + "))"},
          {"p[&v.f]",
           "NullSafeNode@0-7(BinaryOpNode:Object Key Filter (.&)@0-7+bracket(" + P +
               ", NullSafeNode@3-6(BinaryOpNode:Value Selector@3-6(VariableReferenceNode@3-4(NameIdentifier:v@3-4), " +
               name("f", 5) + "))))"},
          {"p[@]", "NullSafeNode@0-4(UnaryOpNode:All Attribute Selector (.@)@0-4+bracket(" + P + "))"},
          {"p[@a]", "NullSafeNode@0-5(BinaryOpNode:Attribute selector (.@)@0-5+bracket(" + P + ", " +
                        name("a", 3) + "))"},
          {"p[@*a]", "NullSafeNode@0-6(BinaryOpNode:.*@@0-6+bracket(" + P + ", " + name("a", 4) + "))"},
          {"p[?$]",
           "NullSafeNode@0-5(BinaryOpNode:Filter Selector ([?()])@0-5+bracket(" + P +
               ", FunctionNode@3-4(FunctionParameters@?(FunctionParameter@?(NameIdentifier:$@?+injected), "
               "FunctionParameter@?(NameIdentifier:$$@?+injected)), VariableReferenceNode@3-4(NameIdentifier:$@3-4))))"},
          // The condition is an or-level expression over $ and $$.
          {"p[?$ > 1]",
           "NullSafeNode@0-9(BinaryOpNode:Filter Selector ([?()])@0-9+bracket(" + P +
               ", FunctionNode@3-8(FunctionParameters@?(FunctionParameter@?(NameIdentifier:$@?+injected), "
               "FunctionParameter@?(NameIdentifier:$$@?+injected)), BinaryOpNode:>@3-8("
               "VariableReferenceNode@3-4(NameIdentifier:$@3-4), NumberNode:1@7-8))))"},
          {"p[?]",
           "NullSafeNode@0-4(BinaryOpNode:Filter Selector ([?()])@0-4+bracket(" + P +
               ", FunctionNode@3-3(FunctionParameters@?(FunctionParameter@?(NameIdentifier:$@?+injected), "
               "FunctionParameter@?(NameIdentifier:$$@?+injected)), "
               "MissingExpressionErrorAstNode:Missing filter selector expression.@3-3+injected)))"},
      });
}

// The modifier picks the kind of the wrapper around a chain: none gives NullSafeNode, ! gives
// NullUnSafeNode and ? gives ExistsSelectorNode. It must touch the chain, so "p.f !" leaves " !"
// unread. In p.f!=c the ! is taken as a modifier and only =c remains.
TEST(Selectors, ChainsModifiersAndWhiteSpace) {
  // The range 0-3 covers p.f itself. A modifier widens the wrapper to 0-4 but not this node, and
  // rows with white space before the dot cannot use it because their offsets shift.
  const std::string selection = "BinaryOpNode:Value Selector@0-3(" + P + ", " + name("f", 2) + ")";
  // In p[0].f(1)[2] each step encloses the one before it and starts at 0, so the ends grow from 4
  // for [0] to 6 for .f, 9 for the call and 12 for the last bracket.
  expectTrees(
      &Grammar::value,
      {
          // A value without selector or call has no wrapper.
          {"p", P},
          {"p.f!", "NullUnSafeNode@0-4(" + selection + ")"},
          {"p.f?", "ExistsSelectorNode@0-4(" + selection + ")"},
          // The modifier follows the chain directly.
          {"p.f !", "NullSafeNode@0-3(" + selection + ")", " !"},
          {"p.f ?", "NullSafeNode@0-3(" + selection + ")", " ?"},
          {"p.f!=c", "NullUnSafeNode@0-4(" + selection + ")", "=c"},
          // White space and comments may precede each step.
          {"p .f", "NullSafeNode@0-4(BinaryOpNode:Value Selector@0-4(" + P + ", " + name("f", 3) + "))"},
          {"p\n.f", "NullSafeNode@0-4(BinaryOpNode:Value Selector@0-4(" + P + ", " + name("f", 3) + "))"},
          {"p/*c*/.f", "NullSafeNode@0-8(BinaryOpNode:Value Selector@0-8(" + P + ", " + name("f", 7) + "))"},
          {"p.f (1)", "NullSafeNode@0-7(FunctionCallNode@0-7(" + selection +
                          ", FunctionCallParametersNode@4-7(NumberNode:1@5-6)))"},
          {"p.f x", "NullSafeNode@0-3(" + selection + ")", " x"},
          // Selectors and calls mix; one wrapper encloses the whole chain.
          {"p[0].f(1)[2]",
           "NullSafeNode@0-12(BinaryOpNode:Dynamic Selector@0-12+bracket(FunctionCallNode@0-9(BinaryOpNode:Value Selector@0-6("
           "BinaryOpNode:Dynamic Selector@0-4+bracket(" +
               P + ", NumberNode:0@2-3), " + name("f", 5) +
               "), FunctionCallParametersNode@6-9(NumberNode:1@7-8)), NumberNode:2@10-11))"},
          // Selector nodes start where the value starts, inside its parentheses.
          {"(p).f",
           "NullSafeNode@1-5(BinaryOpNode:Value Selector@1-5(VariableReferenceNode@1-2+enclosed[0-3](NameIdentifier:p@1-2), " +
               name("f", 4) + "))"},
      });
}

// An operator such as & or @* with no name after it is an error, where a bare dot or an empty
// bracket pair recovers. Columns count from 1: the ] at offset 3 of p[*] is reported at column 4,
// and an error at the end of the three characters of p.& also at column 4, one past the last.
TEST(Selectors, SyntaxErrors) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"p.&", "Unexpected end of input, expected FieldName (line 1, column 4):\n"},
      {"p.@*", "Unexpected end of input, expected `Valid Field Name` (line 1, column 5):\n"},
      {"p.*@", "Unexpected end of input, expected `Valid Field Name` (line 1, column 5):\n"},
      {"p..@*", "Unexpected end of input, expected `Valid Field Name` (line 1, column 6):\n"},
      {"p[*]", "Invalid input ']', expected FieldName (line 1, column 4):\n"},
      {"p[0", "Unexpected end of input, expected ']' for the selector expression. (line 1, column 4):\n"},
      // A quoted name after "[" is a name, so more expression text cannot follow it.
      {"p[\"a\" + b]", "Invalid input ' ', expected ']' for the selector expression. (line 1, column 6):\n"},
      // The name form of "*" reads "*v" and then meets ".".
      {"p[*v.f]", "Invalid input '.', expected ']' for the selector expression. (line 1, column 5):\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(&Grammar::value, c.source), c.error) << c.source;
  // Only the failure is pinned here, not its wording. An empty string from errorOf stands for a
  // parse without a syntax error, which the two placeholder forms below must give.
  EXPECT_NE(errorOf(&Grammar::value, "p[&]"), "");
  EXPECT_EQ(errorOf(&Grammar::value, "p."), "");
  EXPECT_EQ(errorOf(&Grammar::value, "p[]"), "");
}

} // namespace
} // namespace korvane::test

/*
 * Parses short calls and compares the printed tree, offsets and marks included, with an expected
 * string. Offsets count from zero and an end is exclusive, so the whole of "f()" is 0-3. Some
 * tests hand a rule and a table to expectTrees, with the unread rest as an optional third entry.
 * Those that need a syntax version, or that build the expected text from parts, run the value rule
 * on a harness of their own for each row and check the one node it pushed.
 */
#include "NodeTree.h"
#include "parser/ast/functions/FunctionCallNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// Node and name share one span that ends at start plus the name's length: ref("b", 5) gives
// "VariableReferenceNode@5-6(NameIdentifier:b@5-6)". A name in parentheses does not fit, since
// those add enclosed marks.
std::string ref(const char* name, int start) {
  const int end = start + static_cast<int>(std::string(name).size());
  const std::string at = "@" + std::to_string(start) + "-" + std::to_string(end);
  return "VariableReferenceNode" + at + "(NameIdentifier:" + name + at + ")";
}

TEST(Calls, ArgumentLists) {
  // The parameters node runs from the opening parenthesis to just after the closing one, so it
  // takes in inner white space that the arguments do not: in "f( a , b )" it spans 1-10 while a is
  // 3-4.
  expectTrees(
      &Grammar::value,
      {
          {"f()", "FunctionCallNode@0-3(" + ref("f", 0) + ", FunctionCallParametersNode@1-3)"},
          {"f(a, b)", "FunctionCallNode@0-7(" + ref("f", 0) + ", FunctionCallParametersNode@1-7(" +
                          ref("a", 2) + ", " + ref("b", 5) + "))"},
          {"f( a , b )", "FunctionCallNode@0-10(" + ref("f", 0) + ", FunctionCallParametersNode@1-10(" +
                             ref("a", 3) + ", " + ref("b", 7) + "))"},
          // A dangling comma leaves the placeholder as the last argument, just after it.
          {"f(a,)", "FunctionCallNode@0-5(" + ref("f", 0) + ", FunctionCallParametersNode@1-5(" +
                        ref("a", 2) +
                        ", MissingExpressionErrorAstNode:Missing Parameter Expression@4-4+injected))"},
          {"f(,)",
           "FunctionCallNode@0-4(" + ref("f", 0) +
               ", FunctionCallParametersNode@1-4(MissingExpressionErrorAstNode:Missing Parameter Expression@3-3+injected))"},
      });
  // A second comma, a semicolon or the end of the text is not repaired. Only the shared phrase is
  // searched for, as the offending character and its position differ between the sources.
  for (const char* source : {"f(a,,b)", "f(a;b)", "f(a"}) {
    EXPECT_TRUE(errorOf(&Grammar::value, source).find("expected ')' for the function call.") !=
                std::string::npos)
        << source << ": " << errorOf(&Grammar::value, source);
  }
  // The fail stands where the white space before the missing ")" begins.
  EXPECT_EQ(errorOf(&Grammar::value, "f(a ;)"),
            "Invalid input ' ', expected ')' for the function call. (line 1, column 4):\n");
}

// Parentheses around the callee stay as enclosed marks on the reference, innermost first. In
// "((f))(x)" the pairs span 1-4 and 0-5, so the call is 1-8 and offset 0 lies outside it.
TEST(Calls, TheCallStartsAtTheInnermostParenthesesOfItsCallee) {
  expectTrees(
      &Grammar::value,
      {
          {"(f)(x)", "FunctionCallNode@0-6(VariableReferenceNode@1-2+enclosed[0-3](NameIdentifier:f@1-2), "
                     "FunctionCallParametersNode@3-6(" +
                         ref("x", 4) + "))"},
          {"((f))(x)",
           "FunctionCallNode@1-8(VariableReferenceNode@2-3+enclosed[1-4]+enclosed[0-5](NameIdentifier:f@2-3), "
           "FunctionCallParametersNode@5-8(" +
               ref("x", 6) + "))"},
      });
}

TEST(Calls, NoCallWithoutArgumentsOrTypeArguments) {
  // Type arguments need syntax 2.5; without them "<" is left to the ladder.
  expectTrees(&Grammar::value, {{"f <x", ref("f", 0), " <x"}});
  // The call rule is also run by itself with the cursor at "x", where it must fail rather than
  // push a placeholder call.
  RuleRun r = GrammarHarness("f x").run([](Grammar& g) { return g.value() && g.ws() && g.functionCall(); });
  EXPECT_FALSE(r.matched);
}

TEST(Calls, TypeArgumentsFromSyntaxTwoPointFive) {
  const std::string typeArguments =
      "TypeParametersApplicationListNode@1-9(TypeReferenceNode@2-8(NameIdentifier:String@2-8))";
  struct Case {
    const char* source;
    std::string newer; // syntax 2.5
    std::string older; // syntax 2.4: "<" is left to the operators
    const char* rest;
  } cases[] = {
      {"f<String>(x)",
       "FunctionCallNode@0-12(" + ref("f", 0) + ", FunctionCallParametersNode@9-12(" + ref("x", 10) + "), " +
           typeArguments + ")",
       ref("f", 0), ""},
      // Type arguments without arguments: a call of the placeholder alone, neither located; the
      // call ends after the white space that follows the type arguments.
      {"f<String> x",
       "FunctionCallNode@0-10(" + ref("f", 0) +
           ", FunctionCallParametersNode@?(MissingExpressionErrorAstNode:missing function call@?+injected), " +
           typeArguments + ")",
       ref("f", 0), "x"},
  };
  for (const Case& c : cases) {
    for (const bool newer : {true, false}) {
      GrammarHarness h(c.source);
      h.grammar().documentSyntaxVersion = newer ? utils::KorvaneVersion(2, 5) : utils::KorvaneVersion(2, 4);
      RuleRun r = h.run(&Grammar::value);
      EXPECT_EQ(onlyNode(r.values), newer ? c.newer : c.older) << c.source << " " << newer;
      // Under 2.4 the value ends after the one-letter name, so the rest is the source from offset
      // 1, such as "<String>(x)".
      EXPECT_EQ(r.rest, newer ? std::string(c.rest) : std::string(c.source).substr(1))
          << c.source << " " << newer;
    }
  }
}

TEST(Calls, TaggedBackTickStrings) {
  // There is one more literal than there are expressions, so "$(x)$(y)" gives three strings, all
  // empty here. An empty string has no text to point at and is placed at the end of the source, as
  // is an empty array of expressions; otherwise that array spans from its first expression to its
  // last.
  struct Case {
    const char* source;
    const char* literals;
    const char* expressions;
  } cases[] = {
      {"f``", "ArrayNode@?+injected(StringNode@3-3+injected)", "ArrayNode@3-3+injected"},
      {"f`abc`", "ArrayNode@?+injected(StringNode:abc@2-5)", "ArrayNode@6-6+injected"},
      {"f`a$(x)b`", "ArrayNode@?+injected(StringNode:a@2-3, StringNode:b@7-8)",
       "ArrayNode@5-6+injected(VariableReferenceNode@5-6+interpolated(NameIdentifier:x@5-6))"},
      {"f`$(x)`", "ArrayNode@?+injected(StringNode@7-7+injected, StringNode@7-7+injected)",
       "ArrayNode@4-5+injected(VariableReferenceNode@4-5+interpolated(NameIdentifier:x@4-5))"},
      {"f`$(x)$(y)`",
       "ArrayNode@?+injected(StringNode@11-11+injected, StringNode@11-11+injected, StringNode@11-11+injected)",
       "ArrayNode@4-9+injected(VariableReferenceNode@4-5+interpolated(NameIdentifier:x@4-5), "
       "VariableReferenceNode@8-9+interpolated(NameIdentifier:y@8-9))"},
      {"f`a$(x)`", "ArrayNode@?+injected(StringNode:a@2-3, StringNode@8-8+injected)",
       "ArrayNode@5-6+injected(VariableReferenceNode@5-6+interpolated(NameIdentifier:x@5-6))"},
  };
  for (const Case& c : cases) {
    // The back-ticked text takes the place of the argument list, so the parameters start at the
    // first back tick, offset 1.
    const int end = static_cast<int>(std::string(c.source).size());
    const std::string span = "@1-" + std::to_string(end);
    GrammarHarness h(c.source);
    RuleRun r = h.run(&Grammar::value);
    EXPECT_EQ(onlyNode(r.values), "FunctionCallNode@0-" + std::to_string(end) + "+tagged(" + ref("f", 0) +
                                      ", FunctionCallParametersNode" + span + "(" + c.literals + ", " +
                                      c.expressions + "))")
        << c.source;
  }
}

// The two parameters are not in the text and so have no location, unlike the written "$" in the
// body. An empty condition becomes a placeholder body, and "]" stays unread for the caller.
TEST(Calls, FilterConditionIsAFunctionOfDollarAndDollarDollar) {
  expectTrees(
      &Grammar::filterSelectorLambda,
      {
          {"$",
           "FunctionNode@0-1(FunctionParameters@?(FunctionParameter@?(NameIdentifier:$@?+injected), "
           "FunctionParameter@?(NameIdentifier:$$@?+injected)), VariableReferenceNode@0-1(NameIdentifier:$@0-1))"},
          {"]",
           "FunctionNode@0-0(FunctionParameters@?(FunctionParameter@?(NameIdentifier:$@?+injected), "
           "FunctionParameter@?(NameIdentifier:$$@?+injected)), "
           "MissingExpressionErrorAstNode:Missing filter selector expression.@0-0+injected)",
           "]"},
      });
}

} // namespace
} // namespace korvane::test

/*
 * Checks how the Grammar's function-literal and lambda rules turn text into FunctionNode trees,
 * mostly by comparing the printed tree and its offsets with expected text that fn() and located()
 * build. Some gaps, such as a missing body, are filled with placeholder nodes and the rule still
 * matches. A parameter list that does not close ends functionLiteral in a syntax error, while
 * lambdaLiteral just does not match. Later tests read the nodes themselves, for locations that the
 * printed text leaves out, and run very deep nesting on a thread with a chosen stack size.
 */
#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/MissingFunctionParameter.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;
using parser::ast::FunctionNode;
using parser::ast::FunctionParameters;

// Printed form of the type node that stands in when a colon has no type after it, as in "(a): = 1"
// or "(a:) -> a".
const std::string kMissingType = "TypeReferenceNode(inserted_Tarnel_Fake_Variable_______,None,None,None)";
// Printed form of the parameter that a trailing comma produces: "(a,)" yields two parameters, a
// and this one.
const std::string kMissingParameter = "FunctionParameter(inserted_Tarnel_Fake_Variable_______,None,None)";

// Builds the printed form of a FunctionNode, with "None" for an absent return type or type
// parameter list. For example, fn("", "NumberNode(1)") gives
// "FunctionNode(FunctionParameters(),NumberNode(1),None,None)".
std::string fn(const std::string& params, const std::string& body, const std::string& returnType = "None",
               const std::string& typeParameters = "None") {
  return "FunctionNode(FunctionParameters(" + params + ")," + body + "," + returnType + "," + typeParameters +
         ")";
}
// Wraps a node's text as a value stack holding just that node, so a stray extra value would fail
// the comparison. The end offset is exclusive: "() = 1" has six characters and is located at 0-6.
std::string located(const std::string& node, int start, int end) {
  return "[" + node + " @" + std::to_string(start) + "-" + std::to_string(end) + "]";
}

TEST(Functions, FunctionLiterals) {
  const std::string a = "FunctionParameter(a,None,None)";
  const std::string aT = "FunctionParameter(a,None,TypeReferenceNode(T,None,None,None))";
  // The located() strings are temporaries, so their c_str() pointers live only until this full
  // expression ends. When the separator is missing, the node still covers the blank before the
  // unread text: "(a) == 1" ends at 4 and leaves "== 1".
  expectRuleCases(
      &Grammar::functionLiteral,
      {
          {"(a, b) = a",
           located(fn(a + ",FunctionParameter(b,None,None)", "VariableReferenceNode(a)"), 0, 10).c_str()},
          {"<T>(a: T): T = a",
           located(fn(aT, "VariableReferenceNode(a)", "TypeReferenceNode(T,None,None,None)",
                      "TypeParametersListNode(List(TypeParameterNode(T,None)))"),
                   0, 16)
               .c_str()},
          {"(a) : ? = a",
           located(fn(a, "VariableReferenceNode(a)", "DynamicReturnTypeNode()"), 0, 11).c_str()},
          {"(a): = 1", located(fn(a, "NumberNode(1)", kMissingType), 0, 8).c_str()},
          {"() = 1", located(fn("", "NumberNode(1)"), 0, 6).c_str()},
          {"(a,) = 1", located(fn(a + "," + kMissingParameter, "NumberNode(1)"), 0, 8).c_str()},
          // Without "=" (or with "==") the body is a missing-token placeholder.
          {"(a)",
           located(
               fn(a,
                  "MissingTokenErrorAstNode(Missing Function Body Separator. i.e fun a(name: String) = 'ZR Rock "
                  "$(a)',=)"),
               0, 3)
               .c_str()},
          {"(a) == 1",
           located(
               fn(a,
                  "MissingTokenErrorAstNode(Missing Function Body Separator. i.e fun a(name: String) = 'ZR Rock $(a)',=)"),
               0, 4)
               .c_str(),
           "== 1"},
          {"(a) =",
           located(
               fn(a,
                  "MissingExpressionErrorAstNode(Missing Function Body Expression. i.e fun a(name: String) = "
                  "'ZR Rock $(a)')"),
               0, 5)
               .c_str()},
          // "::" never opens a return type.
          {"(a) :: T = 1",
           located(fn(a,
                      "MissingTokenErrorAstNode(Missing Function Body Separator. i.e fun a(name: String) = "
                      "'ZR Rock $(a)',=)"),
                   0, 4)
               .c_str(),
           ":: T = 1"},
          // No "(" after the name: no function literal, and nothing consumed.
          {"= 1", ""},
      });
}

// Once functionLiteral has read "(", a list that cannot go on must close, or the parse ends with
// this message. Columns count from one: in "(a, 1) = 1" the unexpected '1' is at index 4, reported
// as column 5.
TEST(Functions, AFunctionParameterListMustClose) {
  struct Case {
    const char* input;
    const char* error;
  } cases[] = {
      {"(a b) = 1",
       "Invalid input ' ', expected missing `)` for the function parameters. fun a() = 1 (line 1, column 3):\n"},
      // A default value needs an expression: the parameter ends before "=".
      {"(a =) = 1",
       "Invalid input ' ', expected missing `)` for the function parameters. fun a() = 1 (line 1, column 3):\n"},
      {"(a, 1) = 1",
       "Invalid input '1', expected missing `)` for the function parameters. fun a() = 1 (line 1, column 5):\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrammarHarness(c.input).syntaxError(&Grammar::functionLiteral), c.error) << c.input;
}

// A lambda starts like a parenthesised expression, so input without a usable arrow must fail
// quietly and leave other rules their chance. That is why "(a b)" is no match here but a syntax
// error for functionLiteral, and why "(x): -> x" gets no inserted return type.
TEST(Functions, Lambdas) {
  const std::string a = "FunctionParameter(a,None,None)";
  expectRuleCases(
      &Grammar::lambdaLiteral,
      {
          {"(a, b) -> a",
           located(fn(a + ",FunctionParameter(b,None,None)", "VariableReferenceNode(a)"), 0, 11).c_str()},
          {"() -> 1", located(fn("", "NumberNode(1)"), 0, 7).c_str()},
          {"<T>(x: T) -> x", located(fn("FunctionParameter(x,None,TypeReferenceNode(T,None,None,None))",
                                        "VariableReferenceNode(x)", "None",
                                        "TypeParametersListNode(List(TypeParameterNode(T,None)))"),
                                     0, 14)
                                 .c_str()},
          {"(a: Number = 1) -> a",
           located(fn("FunctionParameter(a,NumberNode(1),TypeReferenceNode(Number,None,None,None))",
                      "VariableReferenceNode(a)"),
                   0, 20)
               .c_str()},
          {"(x): String -> x", located(fn("FunctionParameter(x,None,None)", "VariableReferenceNode(x)",
                                          "TypeReferenceNode(String,None,None,None)"),
                                       0, 16)
                                   .c_str()},
          {"( a , b )  ->  a",
           located(fn(a + ",FunctionParameter(b,None,None)", "VariableReferenceNode(a)"), 0, 16).c_str()},
          {"(a) ->",
           located(fn(a, "MissingExpressionErrorAstNode(Missing Lambda Expression.)"), 0, 6).c_str()},
          {"(a:) -> a",
           located(fn("FunctionParameter(a,None," + kMissingType + ")", "VariableReferenceNode(a)"), 0, 9)
               .c_str()},
          {"(a,) -> a", located(fn(a + "," + kMissingParameter, "VariableReferenceNode(a)"), 0, 9).c_str()},
          // Parenthesised expressions are no lambdas: no match, no error.
          {"(a)", ""},
          {"(1 + 2)", ""},
          {"(a b)", ""},
          {"(a", ""},
          {"(x): -> x", ""},
          {"a -> a", ""},
      });
}

TEST(Functions, ParameterAndListLocations) {
  // The list's span takes in both parentheses, 0-17, while a parameter runs from its name to the
  // end of its default value without the blanks around it: "a : T = 1" is 2-11.
  GrammarHarness h("( a : T = 1 , b ) -> a");
  RuleRun r = h.run(&Grammar::lambdaLiteral);
  auto* function = parser::ast::cast<FunctionNode>(onlyNode(r));
  EXPECT_EQ(span(function->params), "0-17");
  ASSERT_EQ(function->params->paramList.size(), 2u);
  EXPECT_EQ(span(function->params->paramList[0]), "2-11");
  EXPECT_EQ(span(function->params->paramList[0]->variable), "2-3");
  EXPECT_EQ(span(function->params->paramList[1]), "14-15");

  // The placeholder carries the injected mark, which tells it from a parameter that was written.
  // It sits after the comma at index 2, not at the closing parenthesis.
  GrammarHarness dangling("(a, ) -> a");
  RuleRun d = dangling.run(&Grammar::lambdaLiteral);
  const auto* placeholder = parser::ast::cast<FunctionNode>(onlyNode(d))->params->paramList[1];
  EXPECT_TRUE(parser::ast::isa<parser::ast::MissingFunctionParameter>(placeholder));
  EXPECT_TRUE(placeholder->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  EXPECT_EQ(placeholder->location().startPosition.index(), 3); // just after the comma
}

TEST(Functions, BodiesAndDefaultsAreExpressions) {
  // A default value may itself be a lambda. Only the outer node's location is printed, so the
  // inner function appears without offsets.
  expectRuleCases(
      &Grammar::lambdaLiteral,
      {
          {"(f = (x) -> x) -> f",
           "[FunctionNode(FunctionParameters(FunctionParameter(f,FunctionNode(FunctionParameters(FunctionParameter(x,"
           "None,None)),VariableReferenceNode(x),None,None),None)),VariableReferenceNode(f),None,None) @0-19]"},
      });
  // The body must take the whole sum. Had it stopped at "a", the rest would be " + b" and the body
  // would not be a BinaryOpNode.
  GrammarHarness h("(a, b) -> a + b");
  RuleRun r = h.run(&Grammar::lambdaLiteral);
  EXPECT_EQ(r.rest, "");
  const AstNode* body = parser::ast::cast<FunctionNode>(onlyNode(r))->body;
  EXPECT_EQ(body->className(), std::string("BinaryOpNode"));
  EXPECT_EQ(span(body), "10-15");
}

TEST(Functions, NestedBodiesAreBoundedByTheNestingGuard) {
  // Each step puts one more lambda in the body of the one before: chain(2) is "() -> () -> 1".
  auto chain = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
      text += "() -> ";
    return text + "1";
  };
  std::string shallow, deep;
  // The 64 MiB stack is set explicitly, so the outcome does not hang on the stack of the thread
  // that runs the tests. The results are captured by reference and compared after the call.
  runOnSmallStack(
      [&] {
        shallow = GrammarHarness(chain(30)).syntaxError(&Grammar::lambdaLiteral);
        deep = GrammarHarness(chain(100'000)).syntaxError(&Grammar::lambdaLiteral);
      },
      64 * 1024 * 1024);
  EXPECT_EQ(shallow, "");
  EXPECT_EQ(deep, "failure: The script is nested too deeply to compile.");
}

} // namespace
} // namespace korvane::test

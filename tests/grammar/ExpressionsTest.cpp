// The operator ladder: what each level builds, where its nodes start and end (UTF-16 offsets),
// the placeholders for missing operands, the marks of the prefix forms and parentheses, and the
// texts of the parses that end at a fail or a cut.
#include <pthread.h>

#include <optional>
#include <thread>

#include "TestSupport.h"
#include "GrammarHarness.h"
#include "TreeText.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "utils/ThreadStack.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;

// In the tree text a node is its name and start-end, the end exclusive. "^(0-3)" lists parentheses
// around the node, "!" opens a placeholder with its message, and " |" is followed by the text left
// unread. So "(a) or b" gives a@1-2^(0-3) inside OrNode@0-8.
struct TreeCase {
  const char* source;
  const char* tree; // parseTree of `expr`
};

void expectTrees(const std::vector<TreeCase>& cases) {
  for (const TreeCase& c : cases)
    EXPECT_EQ(parseTree(c.source), c.tree) << "source: " << c.source;
}

// Both levels group to the left, and "and" binds tighter than "or": "a or b and c" is an OrNode
// whose right operand is AndNode@5-12.
TEST(Expressions, BooleanLevels) {
  expectTrees({
      {"a or b", "OrNode@0-6(a@0-1, b@5-6)"},
      {"(a) or b", "OrNode@0-8(a@1-2^(0-3), b@7-8)"},
      {"a or b or c", "OrNode@0-11(OrNode@0-6(a@0-1, b@5-6), c@10-11)"},
      {"a and b and c", "AndNode@0-13(AndNode@0-7(a@0-1, b@6-7), c@12-13)"},
      {"a or b and c", "OrNode@0-12(a@0-1, AndNode@5-12(b@5-6, c@11-12))"},
      {"a and b or c and d", "OrNode@0-18(AndNode@0-7(a@0-1, b@6-7), AndNode@11-18(c@11-12, d@17-18))"},
      {"a and b == c", "AndNode@0-12(a@0-1, ==@6-12(b@6-7, c@11-12))"},
      {"a or(b)", "OrNode@0-7(a@0-1, b@5-6^(4-7))"},
      // The word "order" is a name: an infix call.
      {"a order b", "FunctionCallNode@0-9(order@2-7, FunctionCallParametersNode(a@0-1, b@8-9))"},
      {"a or", "OrNode@0-4(a@0-1, !Missing Boolean Expression@4-4)"},
      // A placeholder spans the white space between the last text and the cursor.
      {"a and ", "AndNode@0-6(a@0-1, !Missing Boolean Expression@5-6)"},
      // No level takes the white space after its last operand.
      {"a or b  ", "OrNode@0-6(a@0-1, b@5-6) |  "},
  });
}

// The two spellings take different operands. "!" stops after one, so "!a or b" is a negation
// inside an or, while "not" takes the whole or-expression, as in not@0-10 for "not a or b", and
// ends before "default".
TEST(Expressions, Negations) {
  expectTrees({
      {"!a", "not@0-2(a@1-2)"},
      {"! a", "not@0-3(a@2-3)"},
      {"!a or b", "OrNode@0-7(not@0-2(a@1-2), b@6-7)"},
      {"!a == b", "==@0-7(not@0-2(a@1-2), b@6-7)"},
      {"!!a", "no match"},
      {"not a or b", "not@0-10(OrNode@4-10(a@4-5, b@9-10))"},
      {"a and not b or c", "AndNode@0-16(a@0-1, not@6-16(OrNode@10-16(b@10-11, c@15-16)))"},
      {"not a default b", "DefaultNode@0-15(not@0-5(a@4-5), b@14-15)"},
      {"not not a", "not@0-9(not@4-9(a@8-9))"},
      {"not ", "not@0-4(!Missing Boolean Expression@3-4)"},
      // Without white space after it the word is a name.
      {"not", "not@0-3"},
  });
  // Both spellings print as "not" in the tree text, so the annotation is what tells them apart.
  GrammarHarness h("!a");
  RuleRun r = h.run(&Grammar::expr);
  const parser::ast::AstNode* bang = r.values.at(0).asNode();
  ASSERT_EQ(bang->annotations().size(), 1u);
  EXPECT_EQ(bang->annotation<parser::annotation::BooleanNotTypeAnnotation>()->notType,
            parser::annotation::NotType::Exclamation);

  GrammarHarness w("not a");
  const parser::ast::AstNode* word = w.run(&Grammar::expr).values.at(0).asNode();
  ASSERT_EQ(word->annotations().size(), 2u);
  EXPECT_EQ(u8(word->annotations()[0]->toString()), "BooleanNotTypeAnnotation(Word)");
  EXPECT_EQ(u8(word->annotations()[1]->toString()), "DeprecatedAnnotation(2.2.0)");
}

// Relational operators bind tighter than equality ones, and both levels group to the left. The
// right side of "is" is a type, not an expression, and the keyword needs white space after it: "a
// isString" becomes an infix call and "a is" leaves " is" unread.
TEST(Expressions, EqualityAndRelationalLevels) {
  expectTrees({
      {"a == b", "==@0-6(a@0-1, b@5-6)"},
      {"a==b", "==@0-4(a@0-1, b@3-4)"},
      {"a\n// note\n== b", "==@0-14(a@0-1, b@13-14)"},
      {"a == b != c ~= d", "~=@0-16(!=@0-11(==@0-6(a@0-1, b@5-6), c@10-11), d@15-16)"},
      {"a == b < c", "==@0-10(a@0-1, <@5-10(b@5-6, c@9-10))"},
      {"a < b == c < d", "==@0-14(<@0-5(a@0-1, b@4-5), <@9-14(c@9-10, d@13-14))"},
      {"a < b > c", ">@0-9(<@0-5(a@0-1, b@4-5), c@8-9)"},
      {"a <= b", "<=@0-6(a@0-1, b@5-6)"},
      {"a >= b", ">=@0-6(a@0-1, b@5-6)"},
      {"a << b", "<<@0-6(a@0-1, b@5-6)"},
      {"a ==", "==@0-4(a@0-1, !Missing Expression@4-4)"},
      {"a == == b", "==@0-9(==@0-5(a@0-1, !Missing Expression@4-5), b@8-9)"},
      {"(a) == b", "==@0-8(a@1-2^(0-3), b@7-8)"},
      {"a is String", "is@0-11(a@0-1, Type String@5-11)"},
      {"a is String == true", "==@0-19(is@0-11(a@0-1, Type String@5-11), true@15-19)"},
      {"a is String is Boolean", "is@0-22(is@0-11(a@0-1, Type String@5-11), Type Boolean@15-22)"},
      {"a is", "a@0-1 | is"},
      {"a isString",
       "FunctionCallNode@0-10(isString@2-10, FunctionCallParametersNode(a@0-1, !Missing Expression@10-10))"},
      {"a is )", "is@0-5(a@0-1, Type inserted_Tarnel_Fake_Variable_______@4-5) |)"},
  });
}

// "as" binds tightest, then "*" and "/", then "+" and "-"; "a + b >> c" shifts the sum. After an
// operand a minus is a subtraction even in "a -1", and "//" begins a comment, not a division, so
// "a //b" ends after a.
TEST(Expressions, AdditiveMultiplicativeAndCoercionLevels) {
  expectTrees({
      {"a + b", "+@0-5(a@0-1, b@4-5)"},
      {"a+b", "+@0-3(a@0-1, b@2-3)"},
      {"1 + 2 * 3", "+@0-9(1@0-1, *@4-9(2@4-5, 3@8-9))"},
      {"1 - 2 - 3", "-@0-9(-@0-5(1@0-1, 2@4-5), 3@8-9)"},
      {"a + b >> c", ">>@0-10(+@0-5(a@0-1, b@4-5), c@9-10)"},
      {"a >> 2 << 1", "<<@0-11(>>@0-6(a@0-1, 2@5-6), 1@10-11)"},
      {"a * b / c", "/@0-9(*@0-5(a@0-1, b@4-5), c@8-9)"},
      {"a * b as Number", "*@0-15(a@0-1, as@4-15(b@4-5, Type Number@9-15))"},
      {"a as String as Number", "as@0-21(as@0-11(a@0-1, Type String@5-11), Type Number@15-21)"},
      {"a -1", "-@0-4(a@0-1, 1@3-4)"},
      {"a - 1", "-@0-5(a@0-1, 1@4-5)"},
      {"a - -1", "-@0-6(a@0-1, -1@4-6)"},
      {"a / b", "/@0-5(a@0-1, b@4-5)"},
      {"a/b", "/@0-3(a@0-1, b@2-3)"},
      {"a / / b", "a@0-1 | / / b"},
      {"a //b", "a@0-1 | //b"},
      {"a / // note\nb", "/@0-13(a@0-1, b@12-13)"},
      {"a +", "+@0-3(a@0-1, !Missing addition expression.@3-3)"},
      {"a -", "-@0-3(a@0-1, !Missing minus expression.@3-3)"},
      {"a >>", ">>@0-4(a@0-1, !Missing Shift Expression.@4-4)"},
      {"a <<", "<<@0-4(a@0-1, !Missing Shift Expression.@4-4)"},
      {"a *", "*@0-3(a@0-1, !Missing Division Expression.@3-3)"},
      {"a /", "/@0-3(a@0-1, !Missing Division Expression.@3-3)"},
      {"a as )", "as@0-5(a@0-1, Type inserted_Tarnel_Fake_Variable_______@4-5) |)"},
      {"a as", "a@0-1 | as"},
      {"(a) * b", "*@0-7(a@1-2^(0-3), b@6-7)"},
  });
  // "->" and "++" are no additive operators: the level ends after a.
  GrammarHarness h("a -> b");
  // Runs the rule of one level alone, so that rest shows where this level stopped and not what a
  // level above it went on to take.
  EXPECT_EQ(h.run(&Grammar::additiveExpr).rest, " -> b");
  GrammarHarness p("a ++ b");
  EXPECT_EQ(p.run(&Grammar::additiveExpr).rest, " ++ b");
  GrammarHarness a("a as(String)");
  EXPECT_EQ(a.run(&Grammar::coerceExpr).rest, " as(String)");
}

// A minus right before a digit gives one negative number node, but "-(5)" gives an operator over
// 5. The operator takes a whole or-expression, so "-a + b" negates the sum, yet it ends before
// "default". Parentheses around a node are listed from the inside out.
TEST(Expressions, UnaryLevel) {
  expectTrees({
      {"-x", "-@0-2(x@1-2)"},
      {"-5", "-5@0-2"},
      {"-2.5e3", "-2.5e3@0-6"},
      {"-(5)", "-@0-4(5@2-3^(1-4))"},
      {"- -a", "-@0-4(-@2-4(a@3-4))"},
      {"-a + b", "-@0-6(+@1-6(a@1-2, b@5-6))"},
      {"-a or b", "-@0-7(OrNode@1-7(a@1-2, b@6-7))"},
      {"-a default b", "DefaultNode@0-12(-@0-2(a@1-2), b@11-12)"},
      {"- 5", "no match"},
      {"--a", "--a@0-3"},
      {"???", "UndefinedExpressionNode@0-3"},
      {"??", "no match"},
      {"????", "UndefinedExpressionNode@0-3 |?"},
      {"(a)", "a@1-2^(0-3)"},
      {"( a )", "a@2-3^(0-5)"},
      {"((a))", "a@2-3^(1-4)(0-5)"},
      {"()", "!Missing Expression.@1-1^(0-2)"},
  });
}

// "default" and infix calls share a chain that groups to the left, so in "a default b f c" the
// call to f takes the DefaultNode as its first argument. Their right operand is a full
// or-expression; that of "<~" is narrower, and "a <~ b + c" leaves " + c" unread.
TEST(Expressions, PostfixForms) {
  expectTrees({
      {"a default b", "DefaultNode@0-11(a@0-1, b@10-11)"},
      {"(a) default b", "DefaultNode@0-13(a@1-2^(0-3), b@12-13)"},
      {"((a)) default b", "DefaultNode@1-15(a@2-3^(1-4)(0-5), b@14-15)"},
      {"a default", "DefaultNode@0-9(a@0-1, !Missing default expression.@9-9)"},
      {"a default b default c", "DefaultNode@0-21(DefaultNode@0-11(a@0-1, b@10-11), c@20-21)"},
      {"a default b or c", "DefaultNode@0-16(a@0-1, OrNode@10-16(b@10-11, c@15-16))"},
      {"a or b default c", "DefaultNode@0-16(OrNode@0-6(a@0-1, b@5-6), c@15-16)"},
      {"a map b", "FunctionCallNode@0-7(map@2-5, FunctionCallParametersNode(a@0-1, b@6-7))"},
      {"a map b filter c",
       "FunctionCallNode@0-16(filter@8-14, FunctionCallParametersNode(FunctionCallNode@0-7(map@2-5, "
       "FunctionCallParametersNode(a@0-1, b@6-7)), c@15-16))"},
      {"a map b or c",
       "FunctionCallNode@0-12(map@2-5, FunctionCallParametersNode(a@0-1, OrNode@6-12(b@6-7, c@11-12)))"},
      {"(a) f b", "FunctionCallNode@0-7(f@4-5, FunctionCallParametersNode(a@1-2^(0-3), b@6-7))"},
      {"a default b f c",
       "FunctionCallNode@0-15(f@12-13, FunctionCallParametersNode(DefaultNode@0-11(a@0-1, b@10-11), c@14-15))"},
      {"a f", "FunctionCallNode@0-3(f@2-3, FunctionCallParametersNode(a@0-1, !Missing Expression@3-3))"},
      // A back-tick string after the name: no infix call (a tagged string is a value).
      {"a f `x`", "a@0-1 | f `x`"},
      // Without the braces of a match or an update, the word is the name of an infix call.
      {"a match b", "FunctionCallNode@0-9(match@2-7, FunctionCallParametersNode(a@0-1, b@8-9))"},
      {"a update b", "FunctionCallNode@0-10(update@2-8, FunctionCallParametersNode(a@0-1, b@9-10))"},
      {"a <~ b", "<~@0-6(a@0-1, b@5-6)"},
      {"a <~ b default c", "DefaultNode@0-16(<~@0-6(a@0-1, b@5-6), c@15-16)"},
      {"a <~ b + c", "<~@0-6(a@0-1, b@5-6) | + c"},
      {"a <~", "<~@0-4(a@0-1, !Missing metadata expression.@4-4)"},
      {"a ", "a@0-1 | "},
  });
  GrammarHarness h("a f b");
  const auto* call = h.run(&Grammar::expr).values.at(0).asNode();
  EXPECT_TRUE(call->hasAnnotation<parser::annotation::InfixNotationFunctionCallAnnotation>());
  EXPECT_EQ(parser::ast::cast<parser::ast::FunctionCallNode>(call)->typeParameters, nullptr);
}

// With several pairs around the left operand, "((a)) + b" begins at 1, not 0. In "((a) or b) and
// c" the left operand is the OrNode, whose own pair is 0-10, so the AndNode begins at 0.
TEST(Expressions, OperatorsStartAtTheInnermostParenthesesOfTheirLeftOperand) {
  expectTrees({
      {"((a)) + b", "+@1-9(a@2-3^(1-4)(0-5), b@8-9)"},
      {"((a)) f b", "FunctionCallNode@1-9(f@6-7, FunctionCallParametersNode(a@2-3^(1-4)(0-5), b@8-9))"},
      {"((a) or b) and c", "AndNode@0-16(OrNode@1-9^(0-10)(a@2-3^(1-4), b@8-9), c@15-16)"},
      {"( (a) ) <~ b", "<~@2-12(a@3-4^(2-5)(0-7), b@11-12)"},
  });
}

// The quoted text is 8 bytes of UTF-8 but 5 code units: two quotes, one for the letter and two for
// the emoji. That puts "+" at 6 and a at 8; byte offsets would put a at 11.
TEST(Expressions, OffsetsCountUtf16CodeUnits) {
  // "é" is one code unit, the emoji two.
  expectTrees({{"\"\xC3\xA9\xF0\x9F\x98\x80\" + a", "+@0-9(\"\xC3\xA9\xF0\x9F\x98\x80\"@0-5, a@8-9)"}});
}

// The if node lists its body first, then the condition, then the else branch, so the offsets in
// the tree text do not rise from left to right.
TEST(Expressions, ElseEndsAnInfixChain) {
  // "else" is reserved, so the body of the if stops before it.
  EXPECT_EQ(parseTree("if (c) a else b"), "IfNode@0-15(a@7-8, c@4-5, b@14-15)");
}

// A part left out becomes a placeholder whose range includes the white space before the cursor:
// the missing body in "if (a) else c" is 6-7. An "unless" that lacks a parenthesis does not match,
// and a longer word such as iffy is a plain name.
TEST(Expressions, ConditionalForms) {
  expectTrees({
      {"if (a) b else c", "IfNode@0-15(b@7-8, a@4-5, c@14-15)"},
      {"if(a)b else c", "IfNode@0-13(b@5-6, a@3-4, c@12-13)"},
      {"if (a) b", "IfNode@0-8(b@7-8, a@4-5, !Missing Else@8-8)"},
      {"if () b else c", "IfNode@0-14(b@6-7, !Missing If Condition Expression@4-4, c@13-14)"},
      {"if (a) else c", "IfNode@0-13(!Missing If Body Expression@6-7, a@4-5, c@12-13)"},
      {"if (a) b else", "IfNode@0-13(b@7-8, a@4-5, !Missing else Expression@13-13)"},
      {"unless (a) b else c", "UnlessNode@0-19(b@11-12, a@8-9, c@18-19)"},
      {"unless (a) b", "UnlessNode@0-12(b@11-12, a@8-9, !Missing Else expression@12-12)"},
      {"unless () b else c", "UnlessNode@0-18(b@10-11, !Missing Unless Condition Expression@8-8, c@17-18)"},
      {"unless (a) else c", "UnlessNode@0-17(!Missing Unless Body Expression@10-11, a@8-9, c@16-17)"},
      {"unless a", "no match"},
      {"unless (a", "no match"},
      {"iffy", "iffy@0-4"},
      {"unlessX", "unlessX@0-7"},
  });
  GrammarHarness h("if (a) b");
  const auto* node = h.run(&Grammar::expr).values.at(0).asNode();
  const auto* missingElse = node->children().back();
  EXPECT_EQ(u8(missingElse->toString()), "MissingTokenErrorAstNode(Missing Else,else)");
}

TEST(Expressions, DoAndUsingForms) {
  expectTrees({
      {"do { 1 }", "DoBlockNode@0-8(HeaderNode, 1@5-6)"},
      {"do{1}", "DoBlockNode@0-5(HeaderNode, 1@3-4)"},
      {"using (a = 1, b = a) a + b",
       "UsingNode@0-26(UsingVariableAssignments(UsingVariableAssignment@7-12(NameIdentifier@7-8, 1@11-12), "
       "UsingVariableAssignment@14-19(NameIdentifier@14-15, a@18-19)), +@21-26(a@21-22, b@25-26))"},
      {"using (a = 1,) a", "no match"},
      {"using () a", "no match"},
      {"using (a = 1)", "no match"},
  });
  // The source writes no header, so the block gets a generated one, marked as injected and without
  // a location because no text belongs to it.
  GrammarHarness h("do { 1 }");
  const auto* block = h.run(&Grammar::expr).values.at(0).asNode();
  const auto* header = block->children().front();
  EXPECT_TRUE(header->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  EXPECT_EQ(header->storedLocation(), nullptr);
}

// Columns count from 1, so the end of "(a", offset 2, is column 3. In "(1 2)" the error points to
// the space after 1, because the expression does not take the white space that follows it.
TEST(Expressions, ParsesThatEndAtAFailOrACut) {
  struct ErrorCase {
    const char* source;
    const char* error;
  };
  const ErrorCase cases[] = {
      {"(a", "Unexpected end of input, expected ')' for the enclosed expression. (line 1, column 3):\n"},
      {"(1 2)", "Invalid input ' ', expected ')' for the enclosed expression. (line 1, column 3):\n"},
      {"if a", "Invalid input 'a', expected '(' for the if expression. (line 1, column 4):\n"},
      {"if (a 1", "Invalid input ' ', expected ')' for the if expression. (line 1, column 6):\n"},
      {"do { 1", "Unexpected end of input, expected '}' for the do block (line 1, column 7):\n"},
      {"do 1", "Invalid input '1', expected { (line 1, column 4):\n"},
      // The keyword with its white space is one atomic token: the error is reported where it begins.
      {"using a",
       "Invalid input \"using a\", expected ???, booleanNotExpr, not or using (line 1, column 1):\n"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(GrammarHarness(c.source).syntaxError(&Grammar::expr), c.error) << c.source;
}

TEST(Expressions, LongChainsAreLoopsNotRecursion) {
  // 20,000 operators of one level, on a thread with a small stack.
  std::string source = "a";
  for (int i = 0; i < 20000; ++i)
    source += i % 2 ? " + a" : " - a";
  std::string tree;
  // The outcome leaves the thread as a string, so the check can run here once join has returned.
  // An unread rest counts as a failure, since a level that stopped early would still match.
  std::thread t([&] {
    GrammarHarness h(source);
    RuleRun r = h.run(&Grammar::expr);
    tree = r.matched && r.rest.empty() ? "ok" : r.stack;
  });
  t.join();
  EXPECT_EQ(tree, "ok");
}

TEST(Expressions, AParenthesisedExpressionTriedTwiceIsParsedOnce) {
  // A dynamic key and a value both try the parentheses at one position: the second attempt
  // replays the first, and the marks are added once.
  GrammarHarness h("((((a))))");
  AstNode* first = nullptr;
  AstNode* second = nullptr;
  int64_t firstWork = 0;
  RuleRun r = h.run([&](Grammar& g) {
    if (!g.enclosedExpr())
      return false;
    first = g.valueStack().pop().asNode();
    firstWork = g.workDone();
    // Takes the parser back to the start of the text. The journal size is the current one because
    // the first value has already been popped and nothing on the stack is left to undo.
    g.restoreState(peg::Mark{0, 0, g.valueStack().journalSize()});
    if (!g.enclosedExpr())
      return false;
    second = g.valueStack().pop().asNode();
    return true;
  });
  ASSERT_TRUE(r.matched);
  // Equal pointers show that the first node was reused, and the work counter below that the inner
  // levels were not parsed again.
  EXPECT_EQ(first, second);
  EXPECT_LT(h.grammar().workDone() - firstWork, 10);
  // One range for each of the four pairs, inner first; marks added twice would give eight.
  EXPECT_EQ(treeText(first), "a@4-5^(3-6)(2-7)(1-8)(0-9)");
}

// Parses the text as a whole expression on a thread with a 512 KiB stack, the smallest a host may
// give the library: "ok", the syntax-error text, or the failure text.
[[maybe_unused]] std::string parseOnSmallStack(const std::string& source) {
  std::string outcome;
  test::runOnSmallStack([&] {
    const std::string error = GrammarHarness(source).syntaxError(&Grammar::expr);
    outcome = error.empty() ? "ok" : error.substr(0, error.find(" ("));
  });
  return outcome;
}

[[maybe_unused]] std::string nestedParentheses(int depth, const char* inner = "a + 1") {
  return std::string(depth, '(') + inner + std::string(depth, ')');
}

#ifndef KORVANE_LARGE_FRAMES
TEST(Expressions, TheDeepestNestingAllowedFitsA512KiBStack) {
  // The nesting limit follows the stack (a pair of parentheses counts twice: the parentheses and
  // the expression inside): find the deepest text that parses there.
  const std::string tooDeep = "failure: The script is nested too deeply to compile.";
  // The search keeps low at a depth taken to parse and high at one taken to fail, and ends when
  // they are neighbours; the first depth tried is 500. The two starting bounds are not tried
  // themselves.
  int low = 1, high = 1000;
  while (high - low > 1) {
    const int mid = low + (high - low) / 2;
    (parseOnSmallStack(nestedParentheses(mid)) == "ok" ? low : high) = mid;
  }
  EXPECT_GE(low, 40);
  // The search treats every outcome other than "ok" as too deep; this shows that the first failing
  // depth fails through the nesting limit and not for another reason.
  EXPECT_EQ(parseOnSmallStack(nestedParentheses(low + 1)), tooDeep);
  // A failed parse runs the error analysis at the same depth.
  EXPECT_EQ(parseOnSmallStack(nestedParentheses(low, "a +* 1")),
            "Invalid input '*', expected ')' for the enclosed expression.");
  // Spaces replace the odd positions, since "--a" is read as a single leaf and would not nest. Of
  // the 45 characters 23 remain minus signs, each one a further level.
  std::string minus(45, '-');
  for (size_t i = 1; i < minus.size(); i += 2)
    minus[i] = ' ';
  EXPECT_EQ(parseOnSmallStack(minus + "a"), "ok");
}
#endif

// This runs on the test's own thread, at a depth far beyond the limit: the parser must report the
// failure itself before the stack runs out. The "failure:" prefix sets it apart from a syntax
// error.
TEST(Expressions, DeepNestingFailsCleanly) {
  std::string source(5000, '(');
  source += "a";
  source += std::string(5000, ')');
  EXPECT_EQ(GrammarHarness(source).syntaxError(&Grammar::expr),
            "failure: The script is nested too deeply to compile.");
}

} // namespace
} // namespace korvane::test

/*
 * Runs the annotation, pattern and update rules on short sources and compares the printed tree,
 * the unread input or the syntax error with fixed text. Tables of cases go through two helpers,
 * one for sources that a rule should read to the end or refuse, one for the messages of sources
 * that do not parse. Two further tests parse a source once and look into the nodes, for locations
 * and injected names. Each case gets its own harness, so no parse state passes from one to the
 * next.
 */
#include "DocumentTestSupport.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/updates/UpdateNodes.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using namespace parser::ast;

// `value` is the printed result in expectWhole and the error message in expectErrors.
struct Case {
  const char* source;
  const char* value;
};

// A case passes when the printed value is the expected one and, after a match, nothing is left
// unread. A rule that stops early therefore fails even if the tree of the part it read is right.
void expectWhole(GrammarHarness::RuleFn rule, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Shown s = showRule(c.source, rule);
    EXPECT_EQ(s.value, c.value) << c.source;
    // These two texts stand for runs that left no tree, so there is no unread rest to judge.
    if (s.value != "no match" && s.value != "cut") {
      EXPECT_EQ(s.rest, "") << c.source;
    }
  }
}

// An empty expected text asks only for a syntax error (its expectations come from rules of other
// sections).
void expectErrors(GrammarHarness::RuleFn rule, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string error = GrammarHarness(c.source).syntaxError(rule);
    // Searching backwards from position 0 makes this a prefix test. A source that parses gives ""
    // and fails it, and so does a message that starts with "Unexpected end of input"; other
    // messages are compared whole, down to their final line break.
    if (*c.value == '\0')
      EXPECT_NE(error.rfind("Invalid input", 0), std::string::npos) << c.source << ": " << error;
    else
      EXPECT_EQ(error, c.value) << c.source;
  }
}

TEST(AnnotationRules, ListsAndArguments) {
  // `None` means no parentheses, as in "@Internal", while "@Foo()" has an arguments node that is
  // empty. An argument without a value, as in "@A(x)" or "@A(x = )", still parses: a placeholder
  // node carrying the message takes the place of the value.
  expectWhole(
      &Grammar::annotations,
      {
          {"", "[]"},
          {"@Internal", "[AnnotationNode(Internal,None) @0-9]"},
          {"@Foo()", "[AnnotationNode(Foo,AnnotationArgumentsNode()) @0-6]"},
          {"@Foo ()", "[AnnotationNode(Foo,AnnotationArgumentsNode()) @0-7]"},
          {"@A @B(x = 1)", "[AnnotationNode(A,None) @0-2, AnnotationNode(B,AnnotationArgumentsNode("
                           "AnnotationArgumentNode(x,NumberNode(1)))) @3-12]"},
          {"@Deprecated(since = \"2.3.0\", replacement = \"zr::Core::entriesOf\")",
           "[AnnotationNode(Deprecated,AnnotationArgumentsNode(AnnotationArgumentNode(since,StringNode(2.3.0)),"
           "AnnotationArgumentNode(replacement,StringNode(zr::Core::entriesOf)))) @0-65]"},
          {"@a::b::C(x = 1)",
           "[AnnotationNode(a::b::C,AnnotationArgumentsNode(AnnotationArgumentNode(x,NumberNode(1)))) @0-15]"},
          {"@A(x)",
           "[AnnotationNode(A,AnnotationArgumentsNode(AnnotationArgumentNode(x,MissingExpressionErrorAstNode("
           "Missing annotation argument expression e.g @Since(version = '2.3.0'))))) @0-5]"},
          {"@A(x = )",
           "[AnnotationNode(A,AnnotationArgumentsNode(AnnotationArgumentNode(x,MissingExpressionErrorAstNode("
           "Missing annotation argument expression e.g @Since(version = '2.3.0'))))) @0-8]"},
      });
  // Without white space between them the list ends after the first.
  Shown s = showRule("@A(x = 1)@B", &Grammar::annotations);
  // expectWhole would reject this source for its unread rest, so the rest is checked by hand.
  EXPECT_EQ(s.rest, "@B");
  expectErrors(&Grammar::annotations,
               {
                   {"@A(x = 1,)", "Invalid input ',', expected ')' for annotation. (line 1, column 9):\n"},
                   {"@A(1)", "Invalid input '1', expected ')' for annotation. (line 1, column 4):\n"},
                   {"@A(type = 1)", "Invalid input 't', expected ')' for annotation. (line 1, column 4):\n"},
               });
  // Asks for some error and leaves its wording open.
  EXPECT_NE(GrammarHarness("@ A").syntaxError(&Grammar::annotations), "");
}

TEST(PatternRules, CaseForms) {
  // A case without a name prints `$` in the name's place. The word `matches` can itself be a name:
  // in "case matches matches /a/" the first one is, while in "case matches /a+/" it is the
  // operator and the name is `$`. The default case prints its result before its name, the literal
  // case its name before its result. Two `else` cases in one list are accepted by this rule.
  expectWhole(
      &Grammar::patterns,
      {
          {"{}", "PatternExpressionsNode() @0-2"},
          {"{   }", "PatternExpressionsNode() @0-5"},
          {"{ case 1 -> 'a' else -> 'b' }",
           "PatternExpressionsNode(LiteralPatternNode(NumberNode(1),$,StringNode(a)),DefaultPatternNode(StringNode(b),$)) @0-29"},
          {"{ else v -> v }", "PatternExpressionsNode(DefaultPatternNode(VariableReferenceNode(v),v)) @0-15"},
          {"{ case null -> 0 }",
           "PatternExpressionsNode(LiteralPatternNode(NullNode(),$,NumberNode(0))) @0-18"},
          {"{ case -1 -> 0 case |2020-01-01| -> 1 }",
           "PatternExpressionsNode(LiteralPatternNode(NumberNode(-1),$,NumberNode(0)),"
           "LiteralPatternNode(LocalDateNode(2020-01-01),$,NumberNode(1))) @0-39"},
          {"{ case x if (a) -> 0 }",
           "PatternExpressionsNode(ExpressionPatternNode(VariableReferenceNode(a),x,NumberNode(0))) @0-22"},
          {"{ case x if(a) -> 0 }",
           "PatternExpressionsNode(ExpressionPatternNode(VariableReferenceNode(a),x,NumberNode(0))) @0-21"},
          {"{ case x if a -> 0 }",
           "PatternExpressionsNode(ExpressionPatternNode(VariableReferenceNode(a),x,NumberNode(0))) @0-20"},
          {"{ case s matches /a+/ -> s case matches /a+/ -> 1 }",
           "PatternExpressionsNode(RegexPatternNode(RegexNode(a+),s,VariableReferenceNode(s)),"
           "RegexPatternNode(RegexNode(a+),$,NumberNode(1))) @0-51"},
          {"{ case matches matches /a/ -> 1 }",
           "PatternExpressionsNode(RegexPatternNode(RegexNode(a),matches,NumberNode(1))) @0-33"},
          {"{ case is String -> 1 case s is String -> 2 case s: 1 -> 3 }",
           "PatternExpressionsNode(TypePatternNode(TypeReferenceNode(String,None,None,None),$,NumberNode(1)),"
           "TypePatternNode(TypeReferenceNode(String,None,None,None),s,NumberNode(2)),"
           "LiteralPatternNode(NumberNode(1),s,NumberNode(3))) @0-60"},
          {"{ case [ ] -> 0 case [h ~ t] -> h case {k: v ~ t} -> k case {} -> 1 }",
           "PatternExpressionsNode(EmptyArrayPatternNode(NumberNode(0)),DeconstructArrayPatternNode(h,t,"
           "VariableReferenceNode(h)),DeconstructObjectPatternNode(k,v,t,VariableReferenceNode(k)),"
           "EmptyObjectPatternNode(NumberNode(1))) @0-69"},
          {"{\n  else -> 1 // first\n  else -> 2\n}",
           "PatternExpressionsNode(DefaultPatternNode(NumberNode(1),$),DefaultPatternNode(NumberNode(2),$)) @0-36"},
          {"[]", "no match"},
      });
  // Columns count from 1 and point to where the list stopped, not to the character that looks
  // wrong: in "{ case 1 -> 2 ]" the last case ends after column 13, so the blank at column 14 is
  // reported and not the bracket at 15.
  expectErrors(&Grammar::patterns,
               {
                   {"{ case 1 -> 2",
                    "Unexpected end of input, expected '}' for the Pattern Matching. (line 1, column 14):\n"},
                   {"{ case 1 -> 2 ]",
                    "Invalid input ' ', expected '}' for the Pattern Matching. (line 1, column 14):\n"},
                   {"{ case x -> 0 }", ""},
                   {"{ case x: null -> 0 }", ""},
                   {"{ case x if (a) or b -> 0 }", ""},
                   {"{ case x if!y -> 0 }", ""},
                   {"{ case s is(String) -> 1 }", ""},
                   {"{ case 1 -> }", ""},
               });
}

TEST(PatternRules, LocationsAndInjectedNames) {
  GrammarHarness h("{ case 1 -> 'a'\n  else -> 'b' }");
  auto* list = cast<PatternExpressionsNode>(parseWith(h, &Grammar::patterns));
  ASSERT_NE(list, nullptr);
  // Both elements are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(list->patterns.size(), 2u);
  // Ends are exclusive: `case` starts at 2 and 'a' fills 12 to 14, which gives 2-15, without the
  // line break at 15.
  EXPECT_EQ(GrammarHarness::show(list->patterns[0]),
            "LiteralPatternNode(NumberNode(1),$,StringNode(a)) @2-15");
  // The line break and two blanks fill 15 to 17, so `else` starts at 18; 'b' fills 26 to 28.
  EXPECT_EQ(GrammarHarness::show(list->patterns[1]), "DefaultPatternNode(StringNode(b),$) @18-29");
  auto* first = cast<LiteralPatternNode>(list->patterns[0]);
  auto* second = cast<DefaultPatternNode>(list->patterns[1]);
  // The source names neither case, so the parser supplies `$` and marks it as injected.
  EXPECT_EQ(GrammarHarness::show(first->name), "NameIdentifier $ +injected");
  // Compares addresses: both names read `$`, yet each case has a node of its own.
  EXPECT_NE(first->name, second->name);
}

TEST(UpdateRules, CaseForms) {
  // The printed fields are the value's name, the index's name, the path, the `!` flag, the
  // condition and the new value. Names that are not given become `$` and `$$`, so "case (v, i) at
  // [0]" prints v,i and "case .a" prints $,$$. Each path step holds the next one as its last
  // field, which is why ".a.b[0].@c.*d" nests five deep. Unlike the pattern list, "{}" is no match
  // here.
  expectWhole(
      &Grammar::updateExpressions,
      {
          {"{ case aValue at .a -> aValue }",
           "UpdateExpressionsNode(UpdateExpressionNode(aValue,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(a),None),"
           "None),false,None,VariableReferenceNode(aValue))) @0-31"},
          {"{ case (v, i) at [0] -> v }",
           "UpdateExpressionsNode(UpdateExpressionNode(v,i,ArrayIndexUpdateSelectorNode(NumberNode(0),None),false,None,"
           "VariableReferenceNode(v))) @0-27"},
          {"{ case .a -> 2 }",
           "UpdateExpressionsNode(UpdateExpressionNode($,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(a),None),None),"
           "false,None,NumberNode(2))) @0-16"},
          {"{ case x at .a.b[0].@c.*d! if (x) -> 1 }",
           "UpdateExpressionsNode(UpdateExpressionNode(x,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(a),None),"
           "FieldNameUpdateSelectorNode(NameNode(StringNode(b),None),ArrayIndexUpdateSelectorNode(NumberNode(0),"
           "AttributeNameUpdateSelectorNode(NameNode(StringNode(c),None),MultiFieldNameUpdateSelectorNode(NameNode("
           "StringNode(d),None),None))))),true,VariableReferenceNode(x),NumberNode(1))) @0-40"},
          {"{ case .a -> 1 case .b -> 2 }",
           "UpdateExpressionsNode(UpdateExpressionNode($,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(a),None),None),"
           "false,None,NumberNode(1)),UpdateExpressionNode($,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(b),None),"
           "None),false,None,NumberNode(2))) @0-29"},
          {"{ case x at -> 1 }",
           "UpdateExpressionsNode(UpdateExpressionNode(x,$$,MissingSelectorExpressionErrorAstNode(Missing Update Selector "
           "Expression. i.e {a: 1} update {\n case aValue at .a -> aValue + 1\n}),false,None,NumberNode(1))) @0-18"},
          {"{ case x at .a }",
           "UpdateExpressionsNode(UpdateExpressionNode(x,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(a),None),None),"
           "false,None,MissingTokenErrorAstNode(Missing Case Update Expression i.e `{a: 1} update {\n case aValue at .a "
           "-> aValue + 1\n}`,->))) @0-16"},
          {"{ case x at .a if () -> 1 }",
           "UpdateExpressionsNode(UpdateExpressionNode(x,$$,FieldNameUpdateSelectorNode(NameNode(StringNode(a),None),None),"
           "false,MissingExpressionErrorAstNode(Missing If Condition Expression),NumberNode(1))) @0-27"},
          {"{}", "no match"},
      });
  // The `!` must touch the path: "*d!" above sets the flag, but in ".a ! ->" the blank ends the
  // case and column 16 is refused. A named value needs `at` before its path, so "case x .a" stops
  // at column 9, right after the name.
  expectErrors(
      &Grammar::updateExpressions,
      {
          {"{ case x at .a ! -> 1 }",
           "Invalid input '!', expected '}' for the Update expression. (line 1, column 16):\n"},
          {"{ case x at .a[1 -> 0 }",
           "Invalid input ' ', expected ']' for the Index selector expression. (line 1, column 17):\n"},
          {"{ case x .a -> 1 }",
           "Invalid input \" .\", expected Alpha Numeric Character or at (line 1, column 9):\n"},
          {"{ case x at ..a -> 1 }", ""},
      });
}

TEST(UpdateRules, PathStepsSpanTheRestOfThePath) {
  GrammarHarness h("{ case .a.b[0] -> 1 }");
  auto* list = cast<UpdateExpressionsNode>(parseWith(h, &Grammar::updateExpressions));
  ASSERT_NE(list, nullptr);
  // The path is a chain linked through `child`, starting at its leftmost step.
  auto* first = cast<UpdateSelectorNode>(list->expressions[0]->selector);
  // Counted from 0, "{ case " fills 0 to 6, so ".a" starts at 7.
  EXPECT_EQ(first->location().startPosition.index(), 7);
  // The first step ends at 14, after the "]" at 13, and not at 9 where ".a" itself ends: its span
  // takes in the steps that follow.
  EXPECT_EQ(first->location().endPosition.index(), 14);
  // The second step starts at its own dot, so starts move right along the chain while the end
  // stays.
  EXPECT_EQ(first->child->location().startPosition.index(), 9);
  EXPECT_EQ(first->child->child->location().startPosition.index(), 11);
  // The last step, "[0]", covers 11 to 13 and shares its end with the first.
  EXPECT_EQ(first->child->child->location().endPosition.index(), 14);
  // The case starts with its path, so its value name was supplied by the parser and has to carry
  // the mark.
  EXPECT_TRUE(list->expressions[0]->name->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
}

} // namespace
} // namespace korvane::test

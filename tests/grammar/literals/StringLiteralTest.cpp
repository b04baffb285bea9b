// Quoted and back-tick strings: how the text is cut into runs and embedded values, the escapes
// kept as written, the quote and interpolation marks, the locations, and the cost of strings
// nested through their embedded expressions.
#include <chrono>

#include "grammar/GrammarHarness.h"
#include "grammar/TreeText.h"
#include "parser/annotation/Marks.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;

// The marks of a node, in order, as their text forms.
std::string marks(const AstNode* node) {
  std::string out;
  for (const auto* m : node->annotations())
    out += (out.empty() ? "" : " ") + u8(m->toString());
  return out;
}

struct StringCase {
  const char* source;
  const char* tree; // parseTree of `string`
};

TEST(StringLiteral, QuotedStrings) {
  const StringCase cases[] = {
      {"\"\"", "\"\"@0-2"},
      {"''", "\"\"@0-2"},
      {"\"abc\"", "\"abc\"@0-5"},
      {"\"a$(x)b\"", "StringInterpolationNode@0-8(\"a\"@1-2, x@4-5, \"b\"@6-7)"},
      {"\"$(x)\"", "StringInterpolationNode@0-6(x@3-4)"},
      {"\"$a$b\"", "StringInterpolationNode@0-6(a@1-3, b@3-5)"},
      {"\"$('it')\"", "\"it\"@0-9"},
      {"\"$( x )\"", "StringInterpolationNode@0-8(x@4-5)"},
      {"\"$(\n// c\nx)\"", "StringInterpolationNode@0-12(x@9-10)"},
      // Escapes stay as written; they only decide where a run ends.
      {"\"\\$x\"", "\"\\$x\"@0-5"},
      {"\"\\\"\"", "\"\\\"\"@0-4"},
      {"\"\\\\\"", "\"\\\\\"@0-4"},
      {"'it\\'s'", "\"it\\'s\"@0-7"},
      {"\"it\\'s\"", "\"it\\'s\"@0-7"},
      {"\"\\q\"", "\"\\q\"@0-4"},
      {"\"\\u00e9\"", "\"\\u00e9\"@0-8"},
      {"\"\\u12\"", "\"\\u12\"@0-6"},
      {"\"\\u12345\"", "\"\\u12345\"@0-9"},
      {"\"a\nb\"", "\"a\nb\"@0-5"},
      {"\"a\"b", "\"a\"@0-3 |b"},
      // "$" starting no embedded value, a reference followed by '(', an open string.
      {"\"$a(1)\"", "no match"},
      {"\"abc", "no match"},
      {"\"abc\\\"", "no match"},
      {"'$'", "StringInterpolationNode@0-3($@1-2)"},
  };
  for (const StringCase& c : cases)
    EXPECT_EQ(parseTree(c.source, &Grammar::string), c.tree) << c.source;
}

TEST(StringLiteral, TheEndOfInputCharacterInsideQuotesIsAnOrdinaryCharacter) {
  // The runtime reads a U+FFFF inside the text as a character; only the real end ends a run.
  EXPECT_EQ(parseTree("\"a\xEF\xBF\xBF\"", &Grammar::string), "\"a\xEF\xBF\xBF\"@0-4");
}

TEST(StringLiteral, QuoteAndInterpolationMarks) {
  {
    GrammarHarness h("\"abc\"");
    const AstNode* node = h.run(&Grammar::string).values.at(0).asNode();
    // The run's own mark, then the literal's.
    EXPECT_EQ(marks(node), "QuotedStringAnnotation(\") QuotedStringAnnotation(\")");
  }
  {
    GrammarHarness h("''");
    EXPECT_EQ(marks(h.run(&Grammar::string).values.at(0).asNode()), "QuotedStringAnnotation(')");
  }
  {
    GrammarHarness h("\"a$(x)$y\"");
    const AstNode* node = h.run(&Grammar::string).values.at(0).asNode();
    EXPECT_EQ(marks(node), "QuotedStringAnnotation(\")");
    const auto parts = node->children();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(marks(parts[0]), "QuotedStringAnnotation(\")");
    EXPECT_EQ(marks(parts[1]), "InterpolationExpressionAnnotation(true)");
    EXPECT_EQ(marks(parts[2]), "InterpolationExpressionAnnotation(false)");
  }
  {
    // The one part that is itself a string becomes the literal, keeping its own marks first.
    GrammarHarness h("\"$('it')\"");
    EXPECT_EQ(marks(h.run(&Grammar::string).values.at(0).asNode()),
              "QuotedStringAnnotation(') QuotedStringAnnotation(') InterpolationExpressionAnnotation(true) "
              "QuotedStringAnnotation(\")");
  }
}

TEST(StringLiteral, BackTickStrings) {
  const StringCase cases[] = {
      {"``", "StringInterpolationNode@0-2"},
      {"`abc`", "StringInterpolationNode@0-5(\"abc\"@1-4)"},
      {"`a$(x)b`", "StringInterpolationNode@0-8(\"a\"@1-2, x@4-5, \"b\"@6-7)"},
      {"`$x`", "StringInterpolationNode@0-4(x@1-3)"},
      {"`$`", "StringInterpolationNode@0-3($@1-2)"},
      {"`$$`", "StringInterpolationNode@0-4($$@1-3)"},
      {"`a$$b`", "StringInterpolationNode@0-6(\"a\"@1-2, $$@2-4, \"b\"@4-5)"},
      {"`$a$b`", "StringInterpolationNode@0-6(a@1-3, b@3-5)"},
      {"`$(a)$(b)`", "StringInterpolationNode@0-10(a@3-4, b@7-8)"},
      {"`$(x)(y)`", "StringInterpolationNode@0-9(x@3-4, \"(y)\"@5-8)"},
      {"`$ (x)`", "StringInterpolationNode@0-7($@1-2, \" (x)\"@2-6)"},
      {"`${x}`", "StringInterpolationNode@0-6($@1-2, \"{x}\"@2-5)"},
      {"`$if`", "StringInterpolationNode@0-5($@1-2, \"if\"@2-4)"},
      {"`$( x )`", "StringInterpolationNode@0-8(x@4-5)"},
      // The three escapes keep their backslash; others are no escapes.
      {"`\\``", "StringInterpolationNode@0-4(\"\\`\"@1-3)"},
      {"`\\$(x)`", "StringInterpolationNode@0-7(\"\\$(x)\"@1-6)"},
      {"`\\\\`", "StringInterpolationNode@0-4(\"\\\\\"@1-3)"},
      {"`\\n\\t\\u0041`", "StringInterpolationNode@0-12(\"\\n\\t\\u0041\"@1-11)"},
      {"`a\"b'c`", "StringInterpolationNode@0-7(\"a\"b'c\"@1-6)"},
      // What ends the whole parse.
      {"`$x(1)`", "cut"},
      {"`$$(`", "cut"},
      {"`$()`", "cut"},
      {"`$( )`", "cut"},
      {"`abc", "cut"},
      {"`abc\\`", "cut"},
  };
  for (const StringCase& c : cases)
    EXPECT_EQ(parseTree(c.source, &Grammar::string), c.tree) << c.source;

  GrammarHarness h("`a$x`");
  const AstNode* node = h.run(&Grammar::string).values.at(0).asNode();
  EXPECT_EQ(marks(node), "QuotedStringAnnotation(`)");
  EXPECT_EQ(marks(node->children().at(0)), "QuotedStringAnnotation(`)");
  EXPECT_EQ(marks(node->children().at(1)), "InterpolationExpressionAnnotation(false)");
  EXPECT_EQ(
      GrammarHarness("`abc").syntaxError(&Grammar::string),
      "Unexpected end of input, expected backTickStringSegment or $( <expression> ) (line 1, column 5):\n");
}

TEST(StringLiteral, NameString) {
  EXPECT_EQ(parseTree("total", &Grammar::nameString), "\"total\"@0-5");
  EXPECT_EQ(parseTree("total.x", &Grammar::nameString), "\"total\"@0-5 |.x");
  EXPECT_EQ(parseTree("if", &Grammar::nameString), "no match");
  GrammarHarness h("total");
  EXPECT_EQ(marks(h.run(&Grammar::nameString).values.at(0).asNode()), "");
}

// "$("...")" nested `depth` times around x, in double quotes.
std::string nestedInterpolation(int depth) {
  std::string s = "x";
  for (int i = 0; i < depth; ++i)
    s = "\"a$(" + s + ")b\"";
  return s;
}

// The work of parsing the text as an expression, and whether it read it whole.
int64_t workOf(const std::string& source, bool& whole) {
  GrammarHarness h(source);
  RuleRun r = h.run(&Grammar::expr);
  whole = r.matched && r.rest.empty();
  return h.grammar().workDone();
}

TEST(StringLiteral, NestedInterpolationCostsLinearWork) {
  bool whole15 = false;
  bool whole30 = false;
  const int64_t work15 = workOf(nestedInterpolation(15), whole15);
  const auto start = threadCpuTime();
  const int64_t work30 = workOf(nestedInterpolation(30), whole30);
  const auto elapsed = threadCpuTime() - start;
  EXPECT_TRUE(whole15);
  EXPECT_TRUE(whole30);
  // Twice the depth, about twice the work (a doubling per level would be 2^15 times as much).
  EXPECT_LT(work30, 3 * work15);
  EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(StringLiteral, AStringTriedTwiceAtOnePositionIsParsedOnce) {
  // Keys try a string before values do: the second attempt replays the first, the same node.
  const std::string source = nestedInterpolation(30);
  GrammarHarness h(source);
  AstNode* first = nullptr;
  AstNode* second = nullptr;
  int64_t firstWork = 0;
  RuleRun r = h.run([&](Grammar& g) {
    if (!g.string())
      return false;
    first = g.valueStack().pop().asNode();
    firstWork = g.workDone();
    g.restoreState(peg::Mark{0, 0, g.valueStack().journalSize()});
    if (!g.string())
      return false;
    second = g.valueStack().pop().asNode();
    return true;
  });
  ASSERT_TRUE(r.matched);
  EXPECT_EQ(first, second);
  EXPECT_LT(h.grammar().workDone() - firstWork, 10);
  // Marks were added once.
  EXPECT_EQ(marks(first), "QuotedStringAnnotation(\")");
}

} // namespace
} // namespace korvane::test

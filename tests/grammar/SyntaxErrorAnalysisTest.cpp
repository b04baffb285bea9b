// The error analysis of a failed document parse: the error texts where comments and strings stand
// near the error (the analysis answers the parts that cannot match there without running them, and
// reads comment bodies in one step, unless it takes traces inside them), and the memory a failed
// parse keeps.
#include <string>

#include "GrammarHarness.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

TEST(SyntaxErrorAnalysis, TextsBesideCommentsAndStrings) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"%zr 2.0\n---\n[1, 2 /* c */, )",
       "Invalid input ')', expected ']' or ',' for the array expression. (line 3, column 16):\n"},
      {"%zr 2.0\n---\n[1, 2 // c\n",
       "Invalid input ' ', expected ']' or ',' for the array expression. (line 3, column 6):\n"},
      {"%zr 2.0\n---\n\"abc\" ++ )",
       "Invalid input \"++ )\", expected Attribute<'@('(Name:Value)+')'>, : or Function Call (line 3, column 7):\n"},
      // The error lies inside a comment that never closes: the traces are taken inside its body.
      {"%zr 2.0\n---\n[\"a\", 'b', `c`, /* open",
       "Invalid input \"/* open\", expected Conditional Element<'('Expr')' 'if' '(' Expr ')'> or Expression "
       "(line 3, column 17):\n"},
      {"%zr 2.0\n---\n{a: \"x\" /** d */ b: 1}",
       "Invalid input ':', expected `}` or ',' for the object expression. (line 3, column 19):\n"},
      {"%zr 2.0\n---\n\"unterminated",
       "Unexpected end of input, expected doubleQuoteStringSegment or $( <expression> ) (line 3, column 14):\n"},
      {"%zr 2.0\n---\n[1, /* c */ 'a' /* d */ 2]",
       "Invalid input ' ', expected ']' or ',' for the array expression. (line 3, column 16):\n"},
      {"%zr 2.0\n---\na: 'b' // c\n  c: 1", "Invalid input \": \", expected * (line 4, column 4):\n"},
      {"/* a */ %zr 2.0 /* b */\n---\n1 /* c */ 2",
       "Invalid input '2', expected Attribute<'@('(Name:Value)+')'>, : or Function Call (line 3, column 11):\n"},
      // Recovered by placeholders: no syntax error.
      {"%zr 2.0\nvar x = 1 // c\n---\nx +", ""},
      {"%zr 2.0\n---\n// c\n", ""},
  };
  for (const Case& c : cases) {
    for (const bool attach : {true, false}) {
      GrammarHarness h(c.script, attach);
      EXPECT_EQ(h.syntaxError(&Grammar::document), c.error) << c.script << (attach ? "" : " (comments not recorded)");
    }
  }
}

// The runs that analyse a syntax error build trees of their own; the request keeps only what the
// first run built, about as much as the parse of the same script without its error.
TEST(SyntaxErrorAnalysis, FailedParseKeepsNoMoreThanOneRun) {
  std::string clean = "%zr 2.0\n---\n";
  for (int i = 0; i < 400; ++i) clean += (i > 0 ? " + [v" : "[v") + std::to_string(i) + ", 'x' /* c */]";
  for (const std::string& broken : {clean + " + )", clean + " + 'x' /* c */ + )"}) {
    GrammarHarness ok(clean);
    ASSERT_EQ(ok.syntaxError(&Grammar::document), "");
    GrammarHarness failed(broken);
    ASSERT_NE(failed.syntaxError(&Grammar::document), "");
    EXPECT_LT(failed.arena().bytesAllocated(), ok.arena().bytesAllocated() * 5 / 4) << broken.substr(clean.size());
  }
}

}  // namespace
}  // namespace korvane::test

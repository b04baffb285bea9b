// The error analysis of a failed document parse: the error texts where comments and strings stand
// near the error (the analysis answers the parts that cannot match there without running them, and
// reads comment bodies in one step, unless it takes traces inside them), the memory a failed
// parse keeps, and the repetition steps the analysis runs in the plain form first: the errors are
// those of the fully traced analysis, and the work stays within a small factor of a clean parse.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzCorpus.h"
#include "GrammarHarness.h"
#include "peg/ErrorFormatter.h"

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
      EXPECT_EQ(h.syntaxError(&Grammar::document), c.error)
          << c.script << (attach ? "" : " (comments not recorded)");
    }
  }
}

// The runs that analyse a syntax error build trees of their own; the request keeps only what the
// first run built, about as much as the parse of the same script without its error.
TEST(SyntaxErrorAnalysis, FailedParseKeepsNoMoreThanOneRun) {
  std::string clean = "%zr 2.0\n---\n";
  for (int i = 0; i < 400; ++i)
    clean += (i > 0 ? " + [v" : "[v") + std::to_string(i) + ", 'x' /* c */]";
  for (const std::string& broken : {clean + " + )", clean + " + 'x' /* c */ + )"}) {
    GrammarHarness ok(clean);
    ASSERT_EQ(ok.syntaxError(&Grammar::document), "");
    GrammarHarness failed(broken);
    ASSERT_NE(failed.syntaxError(&Grammar::document), "");
    EXPECT_LT(failed.arena().bytesAllocated(), ok.arena().bytesAllocated() * 5 / 4)
        << broken.substr(clean.size());
  }
}

// The outcome of a document parse with or without plain steps in the error analysis, and the work
// the parse counted.
struct Analysed {
  peg::ParseResult result;
  std::string text; // the formatted error, or the failure, or "" for a success
  int64_t work;
};

Analysed parseDocument(const utils::Text& text, bool plainSteps) {
  const parser::SafeStringBasedParserInput input(text);
  utils::Arena arena;
  const parser::ast::NameIdentifier resource(u"test");
  Grammar g(input, arena, &resource);
  peg::ParserLimits limits = g.limits();
  limits.plainStepsInAnalysis = plainSteps;
  g.setLimits(limits);
  peg::ParseResult r = g.runRule(&Grammar::document);
  std::string shown;
  if (r.isSyntaxError())
    shown = u8(peg::ErrorFormatter().format(r.error(), input));
  if (r.isFailure())
    shown = "failure: " + u8(r.failure().message);
  return Analysed{std::move(r), std::move(shown), g.workDone()};
}

// Scripts and mutations of them: each cut at several points and with a stray bracket put in.
std::vector<utils::Text> variantsOf(const utils::Text& script) {
  std::vector<utils::Text> out{script};
  const size_t n = script.size();
  for (size_t k = 1; k < 6; ++k)
    out.push_back(script.substr(0, n * k / 6));
  out.push_back(script.substr(0, n / 3) + u")" + script.substr(n / 3));
  out.push_back(script.substr(0, n / 2) + u"[" + script.substr(n / 2));
  out.push_back(script.substr(0, 2 * n / 3) + u" + ," + script.substr(2 * n / 3));
  return out;
}

std::vector<utils::Text> generatedScripts() {
  std::vector<utils::Text> out;
  std::string ops = "%zr 2.0\n---\n";
  std::string vars = "%zr 2.0\n";
  std::string objects = "%zr 2.0\n---\n[";
  for (int i = 0; i < 60; ++i) {
    ops += (i > 0 ? " + v" : "v") + std::to_string(i);
    vars += "var v" + std::to_string(i) + " = {a: [" + std::to_string(i) + ", 'x' /* c */]}\n";
    objects += (i > 0 ? ", {a: " : "{a: ") + std::to_string(i) + ", \"s$(v)\": [1, 2] // c\n}";
  }
  out.push_back(u16(ops));
  out.push_back(u16(vars + "---\n1"));
  out.push_back(u16(objects + "]"));
  std::string nest = "%zr 2.0\n---\n";
  for (int i = 0; i < 40; ++i)
    nest += i % 2 == 0 ? "[1, " : "{a: ";
  out.push_back(u16(nest + "2"));
  return out;
}

// Every script of the fuzz corpus (its script part, each byte read as a character) and a few
// generated ones, in every variant: the analysis with plain steps reports what the fully traced
// analysis reports (positions, every trace, the text, or the same failure).
TEST(SyntaxErrorAnalysis, PlainStepsKeepEveryErrorOfTheTracedAnalysis) {
  std::vector<utils::Text> scripts = generatedScripts();
  for (utils::Text& script : test::fuzzCorpusScripts())
    scripts.push_back(std::move(script));
  ASSERT_GT(scripts.size(), 500u);
  size_t errors = 0;
  for (const utils::Text& script : scripts) {
    for (const utils::Text& variant : variantsOf(script)) {
      const Analysed fast = parseDocument(variant, true);
      const Analysed slow = parseDocument(variant, false);
      ASSERT_EQ(fast.result.kind(), slow.result.kind()) << u8(variant);
      EXPECT_EQ(fast.text, slow.text) << u8(variant);
      if (slow.result.isSyntaxError()) {
        ++errors;
        EXPECT_TRUE(fast.result.error() == slow.result.error()) << u8(variant);
      }
    }
  }
  EXPECT_GT(errors, 2000u);
}

// A syntax error at the end of a flat list: the whole parse (first run and analysis) counts about
// three times the work of the clean parse (the steps near the error are traced), never more than
// the fully traced analysis (which reads every brace-less pair the plain form skips). Deep inside
// nested brackets, where every step around the error is rejected, the rejected plain steps cost
// at most one more clean parse.
TEST(SyntaxErrorAnalysis, WorkOfAnErrorAtTheEndStaysNearTheCleanParse) {
  struct Case {
    std::string clean;
    std::string broken;
    bool flat;
  };
  std::string ops = "%zr 2.0\n---\n";
  std::string vars = "%zr 2.0\n";
  std::string objects = "%zr 2.0\n---\n[";
  for (int i = 0; i < 3000; ++i) {
    ops += (i > 0 ? " + v" : "v") + std::to_string(i % 100);
    vars += "var v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    objects += (i > 0 ? ", {a: " : "{a: ") + std::to_string(i) + "}";
  }
  std::string open = "%zr 2.0\n---\n";
  std::string close;
  for (int i = 0; i < 300; ++i) {
    open += "[0, ";
    close += "]";
  }
  const Case cases[] = {
      {ops, ops + " + )", true},
      {vars + "---\n1", vars + "var w = )\n---\n1", true},
      {objects + "]", objects + ", {a: 1} {b: 2}]", true},
      {open + "1" + close, open + "1, )" + close, false},
  };
  for (const Case& c : cases) {
    const Analysed clean = parseDocument(u16(c.clean), true);
    ASSERT_TRUE(clean.result.succeeded()) << c.clean.substr(0, 40);
    const Analysed fast = parseDocument(u16(c.broken), true);
    const Analysed slow = parseDocument(u16(c.broken), false);
    ASSERT_TRUE(fast.result.isSyntaxError()) << c.broken.substr(c.clean.size() - 20);
    EXPECT_EQ(fast.text, slow.text);
    if (c.flat) {
      EXPECT_LE(fast.work, 3 * clean.work + clean.work / 100) << c.broken.substr(c.clean.size() - 20);
      EXPECT_LE(fast.work, slow.work) << c.broken.substr(c.clean.size() - 20);
    } else {
      EXPECT_LE(fast.work, slow.work + clean.work);
    }
  }
}

} // namespace
} // namespace korvane::test

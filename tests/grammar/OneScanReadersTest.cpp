// Names, qualified names and white space are read by one scan in a parse (outside the error
// analysis's tracing form). Each reader must leave exactly what its rule expression leaves: the
// outcome, the cursor, the value stack, the string builder and the recorded comments.
#include <map>
#include <string>

#include "GrammarHarness.h"
#include "grammar/GrammarRules.h"
#include "parser/ast/CommentNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using namespace peg;

// The builder and the comments are copied into strings here because the harness that holds them
// ends with runWith; `comments` is keyed by each comment's offset.
struct Outcome {
  RuleRun run;
  std::string sb;
  std::map<int32_t, std::string> comments;
};

Outcome runWith(const char* source, const std::function<bool(Grammar&)>& rule) {
  GrammarHarness h(source);
  // The builder starts with text in it, so a reader that leaves it alone where the other clears or
  // fills it shows up as a difference.
  h.grammar().sb() = u"stale";
  Outcome out;
  out.run = h.run(rule);
  out.sb = u8(h.grammar().sb());
  // Text and type number form one string, so comments of two runs compare by content and not by
  // node.
  for (const auto& [offset, comment] : h.grammar()._comments) out.comments[offset] = u8(comment->text) + "/" + std::to_string(static_cast<int>(comment->commentType));
  return out;
}

// Asks for agreement alone: whether a text should match is not stated, so a mistake shared by both
// forms passes.
void expectSame(const char* source, const Outcome& fast, const Outcome& expression) {
  EXPECT_EQ(fast.run.matched, expression.run.matched) << source;
  EXPECT_EQ(fast.run.cursor, expression.run.cursor) << source;
  EXPECT_EQ(fast.run.stack, expression.run.stack) << source;
  EXPECT_EQ(fast.sb, expression.sb) << source;
  EXPECT_EQ(fast.comments, expression.comments) << source;
}

// Builds the expression that calls a grammar method and carries its name; `#name` takes that name
// from the argument, so the two cannot drift apart.
#define RULE(name) \
  dsl::Call<&Grammar::name> { {}, KORVANE_PEG_UTEXT_(#name) }

// Near misses stand side by side, such as the word "if", the longer "iff" and "if!a", or "a:",
// "a::" and "a::if".
const char* const kNameTexts[] = {
    "abc1_x", "a", "Z9", "if", "iff", "ifx y", "null", "nullable", "default", "private", "privates", "async", "as",
    "a\xC3\xA9", "_a", "1a", "", " a", "++", "++x", "+++", "+x", "+", "--", "--1", "---", "-", "-x",
    "a!b", "a!", "a!1", "if!a", "m!a::b", "a::b::c", "a::", "a::if", "a :: b", "a:b", "a:", "if::a", "x!=y",
    "payload.a", "a\x01", "abc def",
};

TEST(OneScanReaders, NameReadsWhatTheNameExpressionReads) {
  for (const char* source : kNameTexts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.validName(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      return g.rule(u"Name Identifier", seq(RULE(validNameStartText), RULE(validNameTest), RULE(notAKeyword)));
    });
    expectSame(source, fast, expression);
  }
}

TEST(OneScanReaders, QualifiedNameReadsWhatItsExpressionReads) {
  for (const char* source : kNameTexts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.fullQualifiedName(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      // Spells out the outer sequence; the three parts are still the grammar's own methods.
      return g.rule(u"fullQualifiedName", seq(RULE(loader), RULE(fullQualifiedNamePrefix), RULE(nameIdentifier)));
    });
    expectSame(source, fast, expression);
  }
}

TEST(OneScanReaders, WhiteSpaceReadsWhatItsExpressionReads) {
  const char* const texts[] = {
      "", "x", " \t\f\r\nx", "  /* a */ /** b\n * c */\n// d\nx", "/", "/x", " / x", "//", "// open", "/*", "/* open",
      "/**", "/**/", " /* a *//* b */x", "\vx", "\xC2\xA0x", "  \n  ", "/* a */ /",
  };
  for (const char* source : texts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.ws(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      // zeroOrMore also succeeds on nothing, so "" and "x" match with the cursor still at 0.
      return g.rule(u"ws", quiet(zeroOrMore(firstOf(RULE(comment), cls(g.whiteSpaceOrNewLineChar)))));
    });
    expectSame(source, fast, expression);
  }
}

#undef RULE

}  // namespace
}  // namespace korvane::test

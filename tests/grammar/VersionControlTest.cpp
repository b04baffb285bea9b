/*
 * Exercises the version gate since(): it passes when the document's syntax version is at least the
 * one asked for, fails when that version is lower or unset, and in both cases reads no input and
 * pushes no value.
 */
#include "GrammarHarness.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

TEST(VersionControl, GatesOnTheDocumentVersion) {
  struct Case {
    std::optional<utils::KorvaneVersion> document;
    bool passes;
  } cases[] = {
      {utils::KorvaneVersion(2, 5), true},  {utils::KorvaneVersion(2, 6), true},
      {utils::KorvaneVersion(3, 0), true},  {utils::KorvaneVersion(2, 10), true}, // minors compare as numbers
      {utils::KorvaneVersion(2, 4), false}, {utils::KorvaneVersion(2, 0), false},
      {utils::KorvaneVersion(1, 9), false}, {std::nullopt, false},
  };
  for (const Case& c : cases) {
    GrammarHarness h("x");
    h.grammar().documentSyntaxVersion = c.document;
    RuleRun r = h.run([](Grammar& g) { return g.since(u"2.5"); });
    EXPECT_EQ(r.matched, c.passes) << (c.document ? u8(c.document->toString()) : "none");
    EXPECT_EQ(r.cursor, 0);
    EXPECT_EQ(r.stack, "[]");
  }
}

TEST(VersionControl, OnlyASetVersionIsNamedInSyntaxErrors) {
  auto gated = [](Grammar& g) { return g.since(u"2.5") && g.dot(); };
  GrammarHarness old("x");
  old.grammar().documentSyntaxVersion = utils::KorvaneVersion(2, 0);
  EXPECT_EQ(old.syntaxError(gated), "Invalid input 'x', expected since (line 1, column 1):\n");
  GrammarHarness unset("x");
  EXPECT_EQ(unset.syntaxError(gated), "Invalid input 'x', expected ??? (line 1, column 1):\n");
}

} // namespace
} // namespace korvane::test

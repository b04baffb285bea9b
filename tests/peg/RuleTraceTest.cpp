/*
 * Checks how failure traces are compared and shortened: how many leading frames several traces
 * share, which frames a single trace drops before it is reported, and when two traces count as
 * equal. Each trace is a list of frames, outermost first, plus the terminal that did not match.
 * The helpers build frames with and without a name, and the table tests feed them through the code
 * and compare frame counts or the frames left over. Named frames, rule calls and atomic frames get
 * special treatment in both cuts, so the tables vary their order.
 */
#include "peg/RuleTrace.h"

#include "TestSupport.h"

namespace korvane::test {
namespace {

using namespace peg;

// A frame known only by its kind; named() gives the frames that carry a rule's name instead.
NonTerminal f(FrameKind kind, int32_t offset) {
  return NonTerminal{NonTerminalKey::of(kind), offset};
}
NonTerminal named(const char16_t* name, int32_t offset) {
  return NonTerminal{NonTerminalKey::named(name), offset};
}
// The terminal defaults to 'x', so traces differ only in their frames unless a test passes another
// character.
RuleTrace trace(std::vector<NonTerminal> frames, char16_t c = u'x') {
  return RuleTrace(std::move(frames), Terminal::charMatch(c));
}
using K = FrameKind;

// A run of named frames and their rule calls counts only once a plain frame closes it. In the
// first case the Sequence counts and the two named calls after it stay open up to the difference,
// which gives 1 and not 5. In the third case the closing Sequence brings the run in, which gives
// 3.
TEST(RuleTraceTest, CommonNonAtomicPrefixLength) {
  const std::vector<NonTerminal> tailA = {f(K::Optional, 1)};
  const std::vector<NonTerminal> tailB = {f(K::ZeroOrMore, 2)};
  struct Case {
    const char* name;
    std::vector<NonTerminal> shared;
    int32_t expected;
  } cases[] = {
      {"named run after a plain frame",
       {f(K::Sequence, 0), named(u"a", 0), f(K::RuleCall, 0), named(u"b", 0), f(K::RuleCall, 0)},
       1},
      {"rule call before the name", {f(K::RuleCall, 0), named(u"a", 0)}, 1},
      {"plain frame closes the run", {named(u"a", 0), f(K::RuleCall, 0), f(K::Sequence, 0)}, 3},
      {"stops at an atomic frame", {f(K::Sequence, 0), f(K::Atomic, 0), f(K::Sequence, 0)}, 1},
      {"named run up to an atomic frame", {named(u"a", 0), f(K::RuleCall, 0), f(K::Atomic, 0)}, 0},
  };
  for (const auto& c : cases) {
    // Both traces start with the same frames and then part at once, since the tails differ in kind
    // and offset. The result can therefore not exceed the length of the shared part.
    std::vector<NonTerminal> a = c.shared, b = c.shared;
    a.insert(a.end(), tailA.begin(), tailA.end());
    b.insert(b.end(), tailB.begin(), tailB.end());
    // Different terminals as well: they have no influence on the prefix of the frames.
    const RuleTrace traces[] = {trace(a), trace(b, u'y')};
    EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength(traces), c.expected) << c.name;
  }
}

TEST(RuleTraceTest, CommonPrefixOfPlainFrames) {
  // With a single trace everything is shared, yet the name is still an open run at the end, so
  // nothing counts.
  const RuleTrace one[] = {trace({named(u"a", 0)})};
  EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength(one), 0);
  EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength({}), 0);

  const RuleTrace equal[] = {trace({f(K::Sequence, 0), f(K::FirstOf, 1)}),
                             trace({f(K::Sequence, 0), f(K::FirstOf, 1)})};
  EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength(equal), 2);
  // Dropping the whole prefix is allowed and leaves a trace without frames.
  EXPECT_EQ(equal[0].dropFrames(2).frameCount(), 0u);

  // The shorter trace bounds the prefix.
  const RuleTrace longer[] = {trace({f(K::Sequence, 0)}), trace({f(K::Sequence, 0), f(K::Optional, 0)})};
  EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength(longer), 1);

  // Frames of the same kind at different offsets are different frames.
  const RuleTrace offsets[] = {trace({f(K::Sequence, 0)}), trace({f(K::Sequence, 1)})};
  EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength(offsets), 0);
}

TEST(RuleTraceTest, DropUnreportedPrefix) {
  struct Case {
    const char* name;
    std::vector<NonTerminal> frames;
    // Index of the first frame that survives; equal to the number of frames when all are dropped.
    size_t firstKept;
  } cases[] = {
      {"chain followed by a construct at the index",
       {f(K::Sequence, -4), named(u"a", -4), f(K::RuleCall, -4), f(K::FirstOf, 0), f(K::Sequence, 0)},
       1},
      {"earlier construct breaks the chain",
       {named(u"a", -4), f(K::RuleCall, -4), f(K::Sequence, -4), named(u"b", -1), f(K::RuleCall, -1)},
       3},
      {"inside an atomic frame",
       {f(K::Sequence, -2), f(K::Atomic, -2), f(K::Sequence, -2), f(K::StringMatch, -2)},
       2},
      {"plain frames only", {f(K::Sequence, 0), f(K::Optional, 0)}, 2},
  };
  // In the second case the Sequence at -4 separates the name a from the later b at -1, so the cut
  // moves on to index 3. In the third case the atomic frame goes too, and the two frames inside it
  // remain.
  for (const auto& c : cases) {
    const RuleTrace t = trace(c.frames);
    const RuleTrace cut = t.dropUnreportedPrefix();
    // An assertion that ends the test, because the loop below uses this count to index the
    // expected frames.
    ASSERT_EQ(cut.frameCount(), c.frames.size() - c.firstKept) << c.name;
    for (size_t i = 0; i < cut.frameCount(); ++i)
      EXPECT_EQ(cut.frame(i), c.frames[c.firstKept + i]) << c.name;
    EXPECT_EQ(cut.terminal(), t.terminal());
  }
}

TEST(RuleTraceTest, DropUnreportedPrefixReturnsTheSameTraceWhenNothingIsCut) {
  const RuleTrace empty = trace({});
  EXPECT_TRUE(empty.dropUnreportedPrefix().sameAs(empty));
  // The name comes first and an atomic frame follows its rule call, so the Sequence behind it does
  // not break the chain and nothing is cut.
  const RuleTrace chain = trace({named(u"a", -2), f(K::RuleCall, -2), f(K::Atomic, -2), f(K::Sequence, -2)});
  EXPECT_TRUE(chain.dropUnreportedPrefix().sameAs(chain));
  const RuleTrace failed({}, Terminal::fail(u"a digit"));
  const RuleTrace both[] = {failed};
  EXPECT_EQ(RuleTrace::commonNonAtomicPrefixLength(both), 0);
  EXPECT_TRUE(failed.dropUnreportedPrefix().sameAs(failed));
}

TEST(RuleTraceTest, ValueEquality) {
  EXPECT_EQ(trace({named(u"a", 1)}), trace({named(u"a", 1)}));
  EXPECT_NE(trace({named(u"a", 1)}), trace({named(u"a", 2)}));
  EXPECT_NE(trace({named(u"a", 1)}), trace({named(u"b", 1)}));
  // Only equal traces are compared by hash, since different ones may share a hash.
  EXPECT_EQ(trace({named(u"a", 1)}).hash(), trace({named(u"a", 1)}).hash());
  // The operands are built separately, so equality has to look at the negated terminal: 'a' equals
  // 'a' and differs from 'b' with the same length of 1.
  const Terminal notA = Terminal::notPredicate(NotPredicateBase::ofTerminal(Terminal::charMatch(u'a')), 1);
  EXPECT_EQ(notA, Terminal::notPredicate(NotPredicateBase::ofTerminal(Terminal::charMatch(u'a')), 1));
  EXPECT_NE(notA, Terminal::notPredicate(NotPredicateBase::ofTerminal(Terminal::charMatch(u'b')), 1));
  EXPECT_EQ(Terminal::charPredicateMatch(CharPredicate::Digit()),
            Terminal::charPredicateMatch(CharPredicate::Digit()));
}

} // namespace
} // namespace korvane::test

/*
 * Checks how a message collector stores, merges and renders diagnostics, each a pair of a message
 * and a source location. The fixture supplies the arena that messages are made in and the source
 * text that locations point into; each test fills fresh collectors and compares lists by text and
 * start index. Between them the tests pin down insertion order, the skipping of equal pairs, the
 * split between errors and warnings, and the exact error text.
 */
#include "parser/MessageCollector.h"

#include "TestSupport.h"
#include "parser/ParsingMessages.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/StreamingReasons.h"
#include "utils/Arena.h"

namespace korvane::parser {
namespace {

using ast::NameIdentifier;
using location::Position;
using location::TarnelLocation;

class Collector : public ::testing::Test {
 protected:
  // A default argument cannot name the fixture's own input, so null stands for it.
  TarnelLocation at(int32_t start, int32_t end, const SafeStringBasedParserInput* in = nullptr) const {
    if (in == nullptr)
      in = &input;
    return TarnelLocation(Position::indexed(start, in), Position::indexed(end, in),
                          NameIdentifier::ANONYMOUS_NAME());
  }
  // Renders each entry as its text, an @ and its start index, such as "Dynamic access.@2". The end
  // index is left out, so these comparisons do not check it.
  std::vector<utils::Text> texts(const std::vector<MessageEntry>& entries) const {
    std::vector<utils::Text> out;
    for (const auto& [loc, m] : entries)
      out.push_back(m->message() + u"@" + utils::toText(loc.startPosition.index()));
    return out;
  }

  // Entries hold pointers to messages made here. The fixture's members outlive the collectors
  // local to a test body, so those pointers stay valid.
  utils::Arena arena;
  SafeStringBasedParserInput input{u"var a = 1\nvar a = 2\n"};
};

TEST_F(Collector, RecordsInOrderAndSkipsEqualPairs) {
  MessageCollector c;
  SafeStringBasedParserInput sameText{u"var a = 1\nvar a = 2\n"};
  const auto* dup = arena.make<DuplicatedVariableMessage>(u"a");
  // Six calls leave four entries: a differing location (0 against 10) or a differing text (a
  // against b) is enough to make a new pair.
  c.error(dup, at(0, 9))
      .error(dup, at(10, 19))
      // an equal message at an equal location (another input with the same text) adds nothing
      .error(arena.make<DuplicatedVariableMessage>(u"a"), at(0, 9, &sameText))
      .error(arena.make<DuplicatedVariableMessage>(u"b"), at(0, 9))
      // classes without fields are all equal
      .error(arena.make<OnlyOneDefaultPattern>(), at(4, 5))
      .error(arena.make<OnlyOneDefaultPattern>(), at(4, 5));
  EXPECT_EQ(texts(c.errorMessages()),
            (std::vector<utils::Text>{u"Duplicated variable: `a`.@0", u"Duplicated variable: `a`.@10",
                                      u"Duplicated variable: `b`.@0", u"Default can be only one.@4"}));
  EXPECT_TRUE(c.warningMessages().empty());
}

TEST_F(Collector, GenericMessagesAreDistinctDiagnostics) {
  MessageCollector c;
  const auto make = [&] {
    return arena.make<DefaultMessage>(u"MissingExpression", u"Missing Expression",
                                      MessageCategory::ParsingPhaseCategory);
  };
  const DefaultMessage* once = make();
  // Generic messages compare by identity: the second make() has the same text and place but is
  // kept, while repeating the first pointer is skipped, which gives two entries.
  c.error(once, at(3, 3)).error(make(), at(3, 3)).error(once, at(3, 3));
  EXPECT_EQ(c.errorMessages().size(), 2u);
}

TEST_F(Collector, ErrorsAndWarningsAreSeparateLists) {
  MessageCollector c;
  const auto* dup = arena.make<DuplicatedSyntaxDirective>();
  // The same pointer at the same place goes into both lists, so the duplicate test must work per
  // list.
  c.warning(dup, at(0, 3));
  EXPECT_FALSE(c.hasErrors());
  c.error(dup, at(0, 3));
  EXPECT_TRUE(c.hasErrors());
  EXPECT_EQ(c.errorMessages().size(), 1u);
  EXPECT_EQ(c.warningMessages().size(), 1u);
}

TEST_F(Collector, MergingKeepsOrderAndSkipsWhatIsThere) {
  const auto* e1 = arena.make<DuplicatedVariableMessage>(u"e1");
  const auto* e2 = arena.make<DuplicatedVariableMessage>(u"e2");
  const auto* e3 = arena.make<DuplicatedVariableMessage>(u"e3");
  const auto* w1 = arena.make<DynamicAccess>();
  MessageCollector a, b;
  a.error(e1, at(0, 1)).error(e2, at(0, 1));
  b.error(arena.make<DuplicatedVariableMessage>(u"e2"), at(0, 1)).error(e3, at(0, 1)).warning(w1, at(2, 3));

  // The first merge adds only e3 and the warning, since b's own e2 equals the one in a. The second
  // merge and the merge of a into itself must change nothing.
  a.mergeWith(b).mergeWith(b).mergeWith(a);
  EXPECT_EQ(texts(a.errorMessages()),
            (std::vector<utils::Text>{u"Duplicated variable: `e1`.@0", u"Duplicated variable: `e2`.@0",
                                      u"Duplicated variable: `e3`.@0"}));
  EXPECT_EQ(texts(a.warningMessages()), (std::vector<utils::Text>{u"Dynamic access.@2"}));
  EXPECT_EQ(b.errorMessages().size(), 2u);
  EXPECT_EQ(b.warningMessages().size(), 1u);
}

TEST_F(Collector, RendersErrorsWithTheirLocations) {
  MessageCollector c;
  EXPECT_EQ(c.errorMessageString(), u"");
  c.warning(arena.make<DynamicAccess>(), at(0, 3));
  EXPECT_EQ(c.errorMessageString(), u"");
  c.error(arena.make<DuplicatedVariableMessage>(u"a"), at(4, 5))
      .error(arena.make<DuplicatedVariableMessage>(u"a"), at(14, 15));
  // Entries are joined by one newline, with none at the end. Index 14 is four characters into the
  // second line, which starts at 10, hence column 5; the caret sits behind the three-character
  // prefix plus those four.
  EXPECT_EQ(c.errorMessageString(),
            u"Duplicated variable: `a`.\n\n1| var a = 1\n       ^\nLocation:\nanonymous (line: 1, column:5)\n"
            u"Duplicated variable: `a`.\n\n2| var a = 2\n       ^\nLocation:\nanonymous (line: 2, column:5)");
  EXPECT_EQ(MessageCollector::toMessageString(c.errorMessages()[0]),
            u"Duplicated variable: `a`.\n\n1| var a = 1\n       ^\nLocation:\nanonymous (line: 1, column:5)");

  std::vector<utils::Text> seen;
  c.foreachErrorMessage([&](const Message& m) { seen.push_back(m.message()); });
  EXPECT_EQ(seen, (std::vector<utils::Text>{u"Duplicated variable: `a`.", u"Duplicated variable: `a`."}));
}

TEST_F(Collector, ManyPairsStayInOrderWithoutDuplicates) {
  // Merging module messages into each request must not cost a scan per pair; the index keeps the
  // order and the duplicate test exact over thousands of pairs.
  MessageCollector source, target;
  utils::Text text(4000, u'x');
  SafeStringBasedParserInput longInput(text);
  for (int32_t i = 0; i < 4000; ++i) {
    // Only 50 texts occur, so messages repeat (0, 50, 100 and so on), but each location is new and
    // all 4000 pairs are distinct.
    source.error(arena.make<NegativeIndexAccess>(utils::toText(i % 50)), at(i, i, &longInput));
  }
  // The second merge offers 4000 pairs that are already there, so the size must stay at 4000.
  target.mergeWith(source).mergeWith(source);
  ASSERT_EQ(target.errorMessages().size(), 4000u);
  for (int32_t i = 0; i < 4000; ++i) {
    EXPECT_EQ(target.errorMessages()[static_cast<size_t>(i)].first.startPosition.index(), i);
  }
}

} // namespace
} // namespace korvane::parser

/*
 * Checks the literal nodes, which keep their source text and do not interpret it. The tests cover
 * equality by kind and text, the way short and long texts are stored, and the placeholder for a
 * missing URI. Nodes come from the fixture's arena, whose count of allocated bytes is also used to
 * measure what a node costs.
 */
#include "parser/ast/structure/LiteralNodes.h"

#include <algorithm>

#include "TestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/Message.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/StringNodes.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

class LiteralNodes : public ::testing::Test {
 protected:
  utils::Arena arena;
};

TEST_F(LiteralNodes, KeepTheirTextAsWritten) {
  struct Case {
    AstNode* a;
    AstNode* b;
    bool equal;
    const char16_t* text; // text form of a
  };
  // The texts need not suit their kind: BooleanNode("1") and TimeZoneNode against PeriodNode with
  // "-03:00" are there to prove that the kind alone keeps nodes apart.
  const Case cases[] = {
      {arena.make<NumberNode>(u"1.0"), arena.make<NumberNode>(u"1"), false, u"NumberNode(1.0)"},
      {arena.make<NumberNode>(u"-0"), arena.make<NumberNode>(u"-0"), true, u"NumberNode(-0)"},
      {arena.make<NumberNode>(u"1E3"), arena.make<NumberNode>(u"1e3"), false, u"NumberNode(1E3)"},
      {arena.make<BooleanNode>(u"true"), arena.make<BooleanNode>(u"true"), true, u"BooleanNode(true)"},
      {arena.make<BooleanNode>(u"1"), arena.make<NumberNode>(u"1"), false, u"BooleanNode(1)"},
      {arena.make<NumberNode>(u"1"), arena.make<StringNode>(u"1"), false, u"NumberNode(1)"},
      {arena.make<RegexNode>(u"a/b"), arena.make<RegexNode>(u"a/b"), true, u"RegexNode(a/b)"},
      {arena.make<LocalDateNode>(u"2021-03-04"), arena.make<LocalDateTimeNode>(u"2021-03-04"), false,
       u"LocalDateNode(2021-03-04)"},
      {arena.make<TimeNode>(u"10:15:30Z"), arena.make<LocalTimeNode>(u"10:15:30Z"), false,
       u"TimeNode(10:15:30Z)"},
      {arena.make<DateTimeNode>(u"2021-03-04T10:15:30Z"), arena.make<DateTimeNode>(u"2021-03-04T10:15:30Z"),
       true, u"DateTimeNode(2021-03-04T10:15:30Z)"},
      {arena.make<TimeZoneNode>(u"-03:00"), arena.make<PeriodNode>(u"-03:00"), false,
       u"TimeZoneNode(-03:00)"},
      {arena.make<PeriodNode>(u"P1D"), arena.make<PeriodNode>(u"PT1H"), false, u"PeriodNode(P1D)"},
      {arena.make<UriNode>(u""), arena.make<UriNode>(u""), true, u"UriNode()"},
      {arena.make<NullNode>(), arena.make<NullNode>(), true, u"NullNode()"},
      {arena.make<NullNode>(), arena.make<StringNode>(u"null"), false, u"NullNode()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    EXPECT_EQ(c.a->equals(c.b), c.equal);
    EXPECT_EQ(c.b->equals(c.a), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
    EXPECT_EQ(c.a->toString(), c.text);
    EXPECT_TRUE(c.a->children().empty());
    EXPECT_TRUE(c.a->is(family::LiteralExpression));
  }
}

// A text of up to four code units is kept in the node and takes nothing else from the arena; a
// longer one is copied into a block that starts with its length (two code units, so that a text
// past 65,535 units keeps its length whole).
TEST_F(LiteralNodes, ShortTextsStayInTheNodeAndLongerOnesInALengthPrefixedBlock) {
  // 4 is the longest text kept in the node and 5 the shortest that needs a block, while 70,000
  // does not fit a 16-bit length.
  for (const size_t length : {0, 1, 4, 5, 70'000}) {
    SCOPED_TRACE(length);
    utils::Text source(length, u'7');
    // A different last character would expose a text cut short by one. The check on the length is
    // needed because back() must not be called on an empty string.
    if (length > 0)
      source.back() = u'8';
    const size_t before = arena.bytesAllocated();
    const NumberNode* node = arena.make<NumberNode>(source);
    // For 5 units, with a header of two, the block takes 2 * (5 + 2) = 14 bytes; for 4 units it
    // takes none.
    const size_t block = length <= TextLiteralNode::kInlineUnits
                             ? 0
                             : sizeof(char16_t) * (length + TextLiteralNode::kBlockHeader);
    EXPECT_EQ(arena.bytesAllocated() - before, sizeof(NumberNode) + block);
    const utils::Text written = source;
    // Overwrites the caller's string after the node is built. If the node still pointed into it,
    // the next checks would read nines.
    std::fill(source.begin(), source.end(), u'9');
    EXPECT_EQ(node->literalValue(), written);
    EXPECT_EQ(node->text(), written);
    EXPECT_TRUE(node->equals(arena.make<NumberNode>(written)));
    utils::Text longer = written;
    // With one more character, a text of 4 moves from the node into a block, so this also compares
    // the two ways of storage with each other.
    longer.push_back(u'0');
    EXPECT_FALSE(node->equals(arena.make<NumberNode>(longer)));
  }
}

TEST_F(LiteralNodes, LiteralValueIsTheTextAndNullReadsNull) {
  // These nodes are made on the stack without an arena. "0.50" has exactly four units and "P1D"
  // three, so both fit inside the node.
  EXPECT_EQ(NumberNode(u"0.50").literalValue(), u"0.50");
  EXPECT_EQ(PeriodNode(u"P1D").literalValue(), u"P1D");
  // The null literal answers "null" here, while its text form is NullNode() with nothing between
  // the brackets.
  EXPECT_EQ(NullNode().literalValue(), u"null");
  EXPECT_EQ(NullNode().errorMessage(), nullptr);
}

// One node gets a location and a mark, the other neither, and they must still be equal.
TEST_F(LiteralNodes, LocationAndMarksDoNotCount) {
  auto* a = arena.make<NumberNode>(u"42");
  a->setLocation(&location::TarnelLocation::unknown());
  a->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  EXPECT_TRUE(a->equals(arena.make<NumberNode>(u"42")));
}

// The placeholder uses "invalidUri" as both its value and its message. A URI really written that
// way is therefore equal to it, and errorMessage() or isa tells them apart.
TEST_F(LiteralNodes, MissingUriIsTheUriInvalidUri) {
  auto* missing = arena.make<MissingUri>();
  auto* plain = arena.make<UriNode>(u"invalidUri");
  EXPECT_TRUE(missing->equals(plain));
  EXPECT_TRUE(plain->equals(missing));
  EXPECT_EQ(missing->hash(), plain->hash());
  EXPECT_FALSE(missing->equals(arena.make<UriNode>(u"http://x")));
  EXPECT_EQ(missing->toString(), u"UriNode(invalidUri)");
  EXPECT_EQ(missing->literalValue(), u"invalidUri");
  ASSERT_NE(missing->errorMessage(), nullptr);
  EXPECT_EQ(*missing->errorMessage(), u"invalidUri");
  EXPECT_EQ(plain->errorMessage(), nullptr);
  EXPECT_TRUE(isa<UriNode>(missing));
  // The relation runs one way: the placeholder is a UriNode, but a plain UriNode with the same
  // text is no placeholder.
  EXPECT_FALSE(isa<MissingUri>(plain));
  EXPECT_TRUE(missing->is(family::LiteralExpression | family::Placeholder));
  EXPECT_TRUE(missing->children().empty());

  const DefaultMessage* message = ErrorAstNode::message(*missing, arena);
  // The kind is reported as InvalidUri, which is not the class name, so do not derive one from the
  // other.
  EXPECT_EQ(message->kind, u"InvalidUri");
  EXPECT_EQ(message->message(), u"invalidUri");
}

} // namespace
} // namespace korvane::parser::ast

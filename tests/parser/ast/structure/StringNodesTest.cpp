/*
 * Checks string literals and interpolations as tree nodes: a string keeps its text exactly as
 * written, escapes included, while the quote character travels beside it as an annotation.
 * Equality and hashing look at the text or the ordered parts, so marks make no difference to them.
 * Each test gets its own arena from the fixture, and the nodes and annotations it makes live
 * there.
 */
#include "parser/ast/structure/StringNodes.h"

#include "TestSupport.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

using annotation::QuotedStringAnnotation;

class StringNodes : public ::testing::Test {
 protected:
  StringNode* quoted(const char16_t* value, char16_t quote) {
    auto* s = arena.make<StringNode>(value);
    s->annotate(arena.make<QuotedStringAnnotation>(quote));
    return s;
  }
  utils::Arena arena;
};

TEST_F(StringNodes, ValueIsKeptUndecodedAndTheQuoteIsOnlyAMark) {
  StringNode* dq = quoted(u"a\\nb", u'"');
  dq->annotate(arena.make<QuotedStringAnnotation>(u'"')); // a one-part literal carries the mark twice
  StringNode* sq = quoted(u"a\\nb", u'\'');
  auto* bare = arena.make<StringNode>(u"a\\nb");

  EXPECT_EQ(dq->literalValue(), u"a\\nb");
  // Four code units: a, backslash, n, b. Decoding the escape would leave three, with a real line
  // break, and such a node must compare unequal below.
  EXPECT_EQ(dq->value.size(), 4u);
  EXPECT_EQ(dq->annotationsBy<QuotedStringAnnotation>().size(), 2u);
  EXPECT_EQ(dq->quotedBy(), std::optional<char16_t>(u'"'));
  EXPECT_EQ(sq->quotedBy(), std::optional<char16_t>(u'\''));
  EXPECT_EQ(bare->quotedBy(), std::nullopt);
  // One of these has another quote mark and one has none, yet both must equal dq and share its
  // hash.
  for (StringNode* other : {sq, bare}) {
    EXPECT_TRUE(dq->equals(other));
    EXPECT_EQ(dq->hash(), other->hash());
  }
  EXPECT_FALSE(dq->equals(arena.make<StringNode>(u"a\nb")));
  EXPECT_EQ(dq->toString(), u"StringNode(a\\nb)");
  EXPECT_TRUE(dq->children().empty());
  EXPECT_TRUE(dq->is(family::LiteralExpression));
}

TEST_F(StringNodes, InterpolationListsItsPartsInOrder) {
  StringNode* text = quoted(u"a ", u'"');
  auto* expr = arena.make<NumberNode>(u"1");
  auto* interp = arena.make<StringInterpolationNode>(NodeList{text, expr});
  interp->annotate(arena.make<QuotedStringAnnotation>(u'`'));

  EXPECT_EQ(interp->children(), (NodeList{text, expr}));
  EXPECT_EQ(interp->quotedBy(), std::optional<char16_t>(u'`'));
  // The text part is rebuilt here without a quote mark, so marks are ignored inside the parts too.
  EXPECT_TRUE(
      interp->equals(arena.make<StringInterpolationNode>(NodeList{arena.make<StringNode>(u"a "), expr})));
  EXPECT_FALSE(interp->equals(arena.make<StringInterpolationNode>(NodeList{expr, text})));
  EXPECT_FALSE(interp->equals(arena.make<StringInterpolationNode>(NodeList{text})));
  EXPECT_FALSE(interp->equals(text));
  EXPECT_EQ(interp->toString(), u"StringInterpolationNode(List(StringNode(a ),NumberNode(1)))");

  // Not a literal: it has no literal text and is no expression of its own kind.
  EXPECT_FALSE(interp->is(family::LiteralValue));
  EXPECT_TRUE(interp->literalValue().empty());

  // An empty back-tick string is still an interpolation, with no elements.
  auto* empty = arena.make<StringInterpolationNode>(NodeList{});
  EXPECT_TRUE(empty->children().empty());
  EXPECT_FALSE(empty->equals(arena.make<StringNode>(u"")));
}

TEST_F(StringNodes, EmptyStringNodeIsFreshInjectedAndUnquoted) {
  StringNode* a = EmptyStringNode::create(arena);
  StringNode* b = EmptyStringNode::create(arena);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->equals(b));
  EXPECT_TRUE(a->equals(quoted(u"", u'"')));
  // The single annotation is the injected mark, which is why quotedBy finds nothing although the
  // node equals a quoted empty string.
  EXPECT_EQ(a->annotations().size(), 1u);
  EXPECT_TRUE(a->hasAnnotation<annotation::InjectedNodeAnnotation>());
  EXPECT_EQ(a->quotedBy(), std::nullopt);
  EXPECT_EQ(a->storedLocation(), nullptr);
  EXPECT_TRUE(a->value.empty());
}

} // namespace
} // namespace korvane::parser::ast

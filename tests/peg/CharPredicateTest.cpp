/*
 * Checks how character predicates are represented, combined and applied. The tests build
 * predicates from texts, ranges and functions, then look at the chosen kind as well as at the
 * characters accepted, because a union can accept the right characters and still end up in a
 * different representation. ASCII sets are held as two 64-bit masks, and other sets use an array,
 * a range or a function. The last tests cover the edges: the top bit of each mask word, and the
 * character value that also marks the end of input.
 */
#include "peg/CharPredicate.h"

#include "TestSupport.h"

namespace korvane::test {
namespace {

using peg::CharPredicate;
using peg::CharRange;
using Kind = CharPredicate::Kind;

TEST(CharPredicateTest, NamedClassesAreMasks) {
  uint64_t digits = 0;
  for (int c = '0'; c <= '9'; ++c)
    digits |= uint64_t(1) << c;
  EXPECT_EQ(CharPredicate::Digit().lowMask(), digits);
  EXPECT_EQ(CharPredicate::Digit().highMask(), 0u);
  // The high word holds codes 64 to 127, so bit b stands for code 64 + b: 'A' (65) is bit 1 and
  // 'a' (97) is bit 33.
  uint64_t alphaHigh = 0;
  for (int b = 1; b <= 26; ++b)
    alphaHigh |= uint64_t(1) << b;
  for (int b = 33; b <= 58; ++b)
    alphaHigh |= uint64_t(1) << b;
  EXPECT_EQ(CharPredicate::Alpha().lowMask(), 0u);
  EXPECT_EQ(CharPredicate::Alpha().highMask(), alphaHigh);
  // Ten digits and six letters in both cases: 10 + 6 + 6 = 22.
  EXPECT_EQ(CharPredicate::HexDigit().size(), 22);
  EXPECT_TRUE(CharPredicate::Digit19().apply(u'9'));
  EXPECT_FALSE(CharPredicate::Digit19().apply(u'0'));
  EXPECT_EQ(u8(CharPredicate::Digit().toString()), "CharPredicate.MaskBased(0123456789)");
}

TEST(CharPredicateTest, ConstructionPicksTheCheapestKind) {
  EXPECT_TRUE(CharPredicate::of().isEmptyMask());
  EXPECT_TRUE(CharPredicate::of(u"").isEmptyMask());

  // A text of 127 ASCII characters still becomes a mask, while a range stays a range even when it
  // lies wholly within ASCII.
  utils::Text list127;
  for (char16_t c = 0; c < 127; ++c)
    list127 += c;
  EXPECT_EQ(CharPredicate::fromChars(list127).kind(), Kind::MaskBased);

  const CharPredicate range = CharPredicate::fromChars(CharRange{u'\0', u'\x7f'});
  EXPECT_EQ(range.kind(), Kind::RangeBased);
  // The comparison covers the 33 characters before the first bound, which is a NUL here.
  EXPECT_EQ(u8(range.toString()).substr(0, 33), "CharPredicate.RangeBased(start = ");

  // The array keeps duplicates, so 130 copies of one letter count as 130 entries.
  const CharPredicate many = CharPredicate::fromChars(utils::Text(130, u'a'));
  EXPECT_EQ(many.kind(), Kind::ArrayBased);
  EXPECT_EQ(many.chars().size(), 130u);
  EXPECT_TRUE(many.apply(u'a'));
  EXPECT_FALSE(many.apply(u'b'));
}

TEST(CharPredicateTest, UnionsFollowTheKinds) {
  // U+00E9 does not fit the ASCII masks, so the union becomes an array, with the members of the
  // mask first.
  const CharPredicate mixed = CharPredicate::Digit() + u"x\u00e9";
  ASSERT_EQ(mixed.kind(), Kind::ArrayBased);
  EXPECT_EQ(utils::Text(mixed.chars().begin(), mixed.chars().end()), u"0123456789x\u00e9");

  const CharPredicate nameChar = CharPredicate::AlphaNum() + u"_";
  EXPECT_EQ(nameChar.kind(), Kind::MaskBased);
  EXPECT_EQ(nameChar.size(), 63);

  const CharPredicate array = CharPredicate::fromChars(utils::Text(130, u'a'));
  const CharPredicate general = CharPredicate::general([](char16_t c) { return c == u'z'; });
  // The empty predicate must be neutral on either side for a mask, an array and a function alike.
  for (const CharPredicate* p : {&CharPredicate::Digit(), &array, &general}) {
    EXPECT_EQ(*p + CharPredicate::Empty(), *p);
    EXPECT_EQ(CharPredicate::Empty() + *p, *p);
  }
  EXPECT_EQ(CharPredicate::Empty() + CharPredicate::Empty(), CharPredicate::Empty());

  // Adding an array predicate to a mask gives a general predicate, unlike adding a short text as
  // above.
  const CharPredicate maskOrArray = CharPredicate::Digit() + array;
  EXPECT_EQ(maskOrArray.kind(), Kind::General);
  EXPECT_TRUE(maskOrArray.apply(u'5'));
  EXPECT_TRUE(maskOrArray.apply(u'a'));
  EXPECT_FALSE(maskOrArray.apply(u'b'));

  const CharPredicate sameGeneral = general + u"";
  EXPECT_TRUE(sameGeneral.apply(u'z'));
  EXPECT_FALSE(sameGeneral.apply(u'y'));
}

TEST(CharPredicateTest, MembersOfAMaskIncludeTheTopBitOfEachWord) {
  // '?' is code 63 and U+007F is code 127, the last bits of the low and high words; a loop over
  // the members that ended one bit early would lose them.
  const CharPredicate edges = CharPredicate::of(u"?\x7f");
  const std::vector<char16_t> members = edges.toArray();
  ASSERT_EQ(members.size(), static_cast<size_t>(edges.size()));
  EXPECT_EQ(members, (std::vector<char16_t>{u'?', u'\x7f'}));
  const CharPredicate wide = edges + u"\u0100";
  EXPECT_EQ(wide.kind(), Kind::ArrayBased);
  EXPECT_TRUE(wide.apply(u'?'));
  EXPECT_TRUE(wide.apply(u'\x7f'));
  EXPECT_TRUE(wide.apply(u'\u0100'));
}

TEST(CharPredicateTest, EndOfInputAndMatchesAny) {
  // U+FFFF is also what the parser shows at the end of input, so a predicate accepts it just when
  // it was named explicitly. The final `false` makes the range exclude its end.
  const char16_t eoi = 0xFFFF;
  EXPECT_FALSE(CharPredicate::AlphaNum().apply(eoi));
  EXPECT_TRUE(CharPredicate::fromChars(utils::Text(1, eoi)).apply(eoi));
  EXPECT_TRUE(CharPredicate::fromChars(CharRange{u'\uff00', eoi}).apply(eoi));
  EXPECT_FALSE(CharPredicate::fromChars(CharRange{u'\uff00', eoi, 1, false}).apply(eoi));

  // The counter shows that the search stops at the first hit: 'a' and 'b' are tested, 'c' and 'd'
  // are not.
  int calls = 0;
  const CharPredicate counting = CharPredicate::general([&calls](char16_t c) {
    ++calls;
    return c == u'b';
  });
  EXPECT_FALSE(counting.matchesAny(u""));
  EXPECT_TRUE(counting.matchesAny(u"abcd"));
  EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace korvane::test

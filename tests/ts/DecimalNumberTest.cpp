/*
 * Checks how decimal literals are parsed, normalised and compared, and how text is lower-cased by
 * the Unicode mapping. Each table row goes through one public function and is held against an
 * expected value, so a new case is normally just a new row. The tests share no state and can run
 * in any order.
 */
#include "ts/DecimalNumber.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/UnicodeCase.h"

namespace korvane::ts {
namespace {

TEST(DecimalNumberTest, ParsesTheNumberSyntaxAndNothingElse) {
  struct Case {
    const char16_t* text;
    bool parses;
  };
  // The last five rows probe the exponent limit, which is that of a signed 64-bit integer. In the
  // final row the written exponent still fits, but the one digit after the point lowers it by one,
  // below the minimum, so the literal is rejected.
  const Case cases[] = {
      {u"1", true},
      {u"-1.50", true},
      {u"+.5", true},
      {u"5.", true},
      {u"0.0e-3", true},
      {u"1E+9", true},
      {u"", false},
      {u".", false},
      {u"-", false},
      {u"1e", false},
      {u"1e+", false},
      {u"1.2.3", false},
      {u" 1", false},
      {u"1 ", false},
      {u"0x10", false},
      {u"1e1.5", false},
      {u"abc", false},
      {u"++1", false},
      {u"1e9223372036854775807", true},
      {u"1e9223372036854775808", false},
      {u"1e-9223372036854775808", true},
      {u"1e-9223372036854775809", false},
      {u"0.1e-9223372036854775808", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalNumber::parse(c.text).has_value(), c.parses)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST(DecimalNumberTest, ComparesByValueWhateverTheNotation) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int order;
  };
  const Case cases[] = {
      {u"1.0", u"1", 0},
      {u"1e1", u"10", 0},
      {u"1.00", u"1.0", 0},
      {u"-0", u"0.000", 0},
      {u"0.5", u"5e-1", 0},
      {u"00120", u"1.2e2", 0},
      {u"2", u"10", -1},
      {u"0.09", u"0.1", -1},
      {u"-2", u"-10", 1},
      {u"-1", u"0", -1},
      {u"1.5", u"1.49999", 1},
      {u"1e100", u"9e99", 1},
      {u"1e9223372036854775807", u"9e9223372036854775806", 1},
  };
  for (const Case& c : cases) {
    const auto a = DecimalNumber::parse(c.a);
    const auto b = DecimalNumber::parse(c.b);
    // Stops before either optional is dereferenced when a row does not parse.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->compare(*b), c.order);
    // Swapping the operands must exactly negate the result.
    EXPECT_EQ(b->compare(*a), -c.order);
    EXPECT_EQ(*a == *b, c.order == 0);
  }
  // The digits 123400 carry exponent 1 - 4 = -3; dropping the two trailing zeros raises it to -1,
  // giving 1234 and -1.
  const auto n = DecimalNumber::parse(u"-12.3400e1");
  EXPECT_TRUE(n->isNegative());
  EXPECT_EQ(n->digits(), u"1234");
  EXPECT_EQ(n->exponent(), -1);
}

TEST(DecimalNumberTest, LiteralsThatDoNotParseCompareAsText) {
  EXPECT_TRUE(DecimalNumber::literalsEqual(u"1.0", u"1"));
  EXPECT_TRUE(DecimalNumber::literalsEqual(u"abc", u"abc"));
  EXPECT_FALSE(DecimalNumber::literalsEqual(u"abc", u"1"));
  EXPECT_FALSE(DecimalNumber::literalsEqual(u"1", u"1x"));
  // This exponent is one too large to parse, so equality rests on the identical text.
  EXPECT_TRUE(DecimalNumber::literalsEqual(u"1e9223372036854775808", u"1e9223372036854775808"));
}

TEST(UnicodeCaseTest, LowerCasesByTheUnicodeMappingNotByAscii) {
  struct Case {
    const char16_t* text;
    const char16_t* lower;
  };
  // A result can be longer than its input: U+0130 becomes the two code units i and U+0307.
  const Case cases[] = {
      {u"ABC xyz", u"abc xyz"},
      {u"\u00C4\u00D6\u00DC\u00D7", u"\u00E4\u00F6\u00FC\u00D7"}, // the multiplication sign has no case
      {u"\u0100\u0101\u0178", u"\u0101\u0101\u00FF"},
      {u"\u0391\u03A9\u0410\u042F\u0400", u"\u03B1\u03C9\u0430\u044F\u0450"},
      {u"I\u0130", u"ii\u0307"},
      {u"\U00010400", u"\U00010428"}, // a pair of surrogates
      {u"\xD800x", u"\xD800x"},       // an unpaired surrogate stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(utils::toLowerCase(c.text), utils::Text(c.lower));
}

} // namespace
} // namespace korvane::ts

/*
 * Checks the text helpers for shortening, indenting and edit distance, and the minimum of a list,
 * mostly through tables of inputs and expected results. Lengths and distances are counted in
 * UTF-16 units, so a character outside the basic plane weighs two. The tests are independent of
 * each other and can run in any order.
 */
#include "utils/StringHelper.h"

#include <limits>
#include <stdexcept>

#include "TestSupport.h"

namespace korvane::utils {
namespace {

TEST(StringHelperShorten, KeepsShortTextsAndCutsLongOnes) {
  struct Case {
    size_t length;
    int32_t width;
    size_t expectedLength;
  };
  // A cut leaves half the width on each side of three dots. At width 8 that is 4 + 3 + 4 = 11
  // units, so cutting a text of 11 would save nothing and it stays whole, while 12 is cut.
  const Case cases[] = {
      {11, 8, 11},  {12, 8, 11},                              // up to width + 3 stays whole
      {43, 40, 43}, {44, 40, 43}, {100, 40, 43}, {13, 9, 11}, // an odd width loses its remainder: 4 + 3 + 4
      {7, 4, 7},    {8, 4, 7},    {0, 4, 0},
  };
  for (const Case& c : cases) {
    Text text;
    for (size_t i = 0; i < c.length; ++i)
      text.push_back(static_cast<char16_t>(u'a' + i % 26));
    const Text out = StringHelper::shorten(text, c.width);
    EXPECT_EQ(out.size(), c.expectedLength) << c.length << "/" << c.width;
    if (c.expectedLength < c.length) {
      // Integer division repeats the rounding expected of the helper: width 9 gives a half of 4.
      const size_t half = static_cast<size_t>(c.width) / 2;
      EXPECT_EQ(out, text.substr(0, half) + u"..." + text.substr(text.size() - half));
    } else {
      EXPECT_EQ(out, text);
    }
  }
}

TEST(StringHelperShorten, CountsUtf16Units) {
  // A character outside the basic plane counts as two units; a cut may fall between them.
  const Text text = u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"; // 12 units
  // Units 0 to 3 and 8 to 11 are kept, which are two whole characters on each side.
  EXPECT_EQ(StringHelper::shorten(text, 8), text.substr(0, 4) + u"..." + text.substr(8));
}

TEST(StringHelperShorten, RefusesWidthsBelowFour) {
  // Caught by hand because EXPECT_THROW checks the type but not the message.
  try {
    StringHelper::shorten(u"whatever text", 3);
    FAIL() << "expected std::invalid_argument";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Minimum abbreviation width is 4");
  }
  // The width is refused even for an empty text that would need no cutting.
  EXPECT_THROW(StringHelper::shorten(u"", -1), std::invalid_argument);
}

TEST(StringHelperIndent, PutsATabBeforeEveryLine) {
  struct Case {
    const char16_t* text;
    const char16_t* indented;
  };
  // The tab goes in after each line feed, so a carriage return stays in front of it and a final
  // line feed is followed by a lone tab.
  const Case cases[] = {
      {u"", u"\t"},
      {u"one", u"\tone"},
      {u"one\ntwo", u"\tone\n\ttwo"},
      {u"one\n", u"\tone\n\t"},
      {u"a\r\nb", u"\ta\r\n\tb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringHelper::indent(c.text), c.indented) << test::u8(c.text);
}

TEST(StringHelperLevenshtein, CountsEdits) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int32_t distance;
  };
  // Swapping neighbours is not a single edit, so ab to ba costs 2. From flaw to lawn, one deletion
  // and one insertion are enough.
  const Case cases[] = {
      {u"", u"", 0},
      {u"", u"abc", 3},
      {u"abc", u"", 3},
      {u"flaw", u"lawn", 2},
      {u"name", u"Name", 1},
      {u"kitten", u"sitting", 3},
      {u"sitting", u"kitten", 3},
      {u"same", u"same", 0},
      {u"ab", u"ba", 2},
      {u"\U0001F600", u"\U0001F601", 1}, // one unit of the pair differs
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringHelper::levenshtein(c.a, c.b), c.distance) << test::u8(c.a) << " / " << test::u8(c.b);
  }
}

TEST(StringHelperMin, IsTheSmallestValue) {
  EXPECT_EQ(StringHelper::min({3, -1, 2}), -1);
  EXPECT_EQ(StringHelper::min({7}), 7);
  // An empty list gives the largest value, which no other value can exceed.
  EXPECT_EQ(StringHelper::min({}), std::numeric_limits<int32_t>::max());
}

} // namespace
} // namespace korvane::utils

#include "utils/StringHelper.h"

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
  const Case cases[] = {
      {11, 8, 11}, {12, 8, 11},  // up to width + 3 stays whole
      {43, 40, 43}, {44, 40, 43}, {100, 40, 43},
      {13, 9, 11},  // an odd width loses its remainder: 4 + 3 + 4
      {7, 4, 7},  {8, 4, 7},   {0, 4, 0},
  };
  for (const Case& c : cases) {
    Text text;
    for (size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
    const Text out = StringHelper::shorten(text, c.width);
    EXPECT_EQ(out.size(), c.expectedLength) << c.length << "/" << c.width;
    if (c.expectedLength < c.length) {
      const size_t half = static_cast<size_t>(c.width) / 2;
      EXPECT_EQ(out, text.substr(0, half) + u"..." + text.substr(text.size() - half));
    } else {
      EXPECT_EQ(out, text);
    }
  }
}

TEST(StringHelperShorten, CountsUtf16Units) {
  // A character outside the basic plane counts as two units; a cut may fall between them.
  const Text text = u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600";  // 12 units
  EXPECT_EQ(StringHelper::shorten(text, 8), text.substr(0, 4) + u"..." + text.substr(8));
}

TEST(StringHelperShorten, RefusesWidthsBelowFour) {
  try {
    StringHelper::shorten(u"whatever text", 3);
    FAIL() << "expected std::invalid_argument";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Minimum abbreviation width is 4");
  }
  EXPECT_THROW(StringHelper::shorten(u"", -1), std::invalid_argument);
}

}  // namespace
}  // namespace korvane::utils

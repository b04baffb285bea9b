#include "utils/Text.h"

#include "TestSupport.h"

namespace korvane::utils {
namespace {

struct DecodeCase {
  std::string input;
  std::u16string expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.input);
}

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, DecodesWithOneReplacementPerMaximalSubpart) {
  EXPECT_EQ(utf8ToUtf16(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(DecodeCase{"", u""}, DecodeCase{"abc", u"abc"},
                      DecodeCase{"\xC3\xA9", u"\u00E9"},             // two-byte
                      DecodeCase{"\xE2\x82\xAC", u"\u20AC"},         // three-byte
                      DecodeCase{"\xF0\x9F\x98\x80", u"\U0001F600"}, // four-byte -> surrogate pair
                      DecodeCase{"a\x80"
                                 "b",
                                 u"a\uFFFDb"},       // lone continuation byte
                      DecodeCase{"\xC3", u"\uFFFD"}, // truncated at end
                      DecodeCase{"\xE2\x82"
                                 "a",
                                 u"\uFFFDa"}, // truncated three-byte: one replacement
                      DecodeCase{"\xF0\x9F\x98"
                                 "a",
                                 u"\uFFFDa"},                  // truncated four-byte: one replacement
                      DecodeCase{"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong two-byte lead is never valid
                      DecodeCase{"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong three-byte
                      DecodeCase{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
                      DecodeCase{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
                      DecodeCase{"\xFF"
                                 "a",
                                 u"\uFFFDa"},
                      DecodeCase{std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::to_string(info.index); });

TEST(Utf16Encode, RoundTripsAndReplacesLoneSurrogates) {
  EXPECT_EQ(utf16ToUtf8(u"h\u00E9\u20AC\U0001F600"), "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");
  EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDC00)}), "?");
  EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xD83D)}), "?"); // high surrogate at the end
}

// Runs of ASCII are written four units at a time: other characters at every place in and around
// such a run, and runs of every length up to the end.
TEST(Utf16Encode, OtherCharactersAnywhereAmongAsciiRuns) {
  const struct {
    std::u16string unit;
    std::string utf8;
  } others[] = {{u"\u00E9", "\xC3\xA9"},
                {u"\u20AC", "\xE2\x82\xAC"},
                {u"\U0001F600", "\xF0\x9F\x98\x80"},
                {std::u16string{char16_t(0xDC00)}, "?"},
                {u"\u0080", "\xC2\x80"},
                {u"\u007F", "\x7F"}};
  for (const auto& other : others) {
    for (size_t before = 0; before <= 9; ++before) {
      for (size_t after = 0; after <= 5; ++after) {
        const std::u16string text = std::u16string(before, u'a') + other.unit + std::u16string(after, u'z');
        const std::string expected = std::string(before, 'a') + other.utf8 + std::string(after, 'z');
        EXPECT_EQ(utf16ToUtf8(text), expected) << other.utf8 << " after " << before << ", before " << after;
        EXPECT_EQ(utf8Length(text), expected.size());
      }
    }
  }
}

TEST(TextHelpers, AsciiCaseMappingIgnoresOtherLetters) {
  EXPECT_EQ(asciiToLower(u'A'), u'a');
  EXPECT_EQ(asciiToLower(u'\u00C9'), u'\u00C9');
  EXPECT_EQ(asciiToUpper(u'z'), u'Z');
  EXPECT_EQ(toText(-42), u"-42");
}

} // namespace
} // namespace korvane::utils

#include "utils/Utf8Buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace korvane::utils {
namespace {

// One piece of text appended as library text, with its encoding.
struct Piece {
  std::u16string text;
  std::string utf8;
};

// Pieces of every width and of lengths around the four-unit ASCII step, appended over and over
// from an empty buffer: the block grows many times, and a piece meets every amount of room left
// (enough for its widest encoding, only for its exact one, or too little).
TEST(Utf8Buffer, AppendedPiecesReadAsTheirEncodingsInOrder) {
  const Piece pieces[] = {
      {u"", ""},
      {u"[", "["},
      {u"abcdefg", "abcdefg"},
      {u"caf\u00E9", "caf\xC3\xA9"},
      {u"\u20AC\u20AC\u20AC", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {u"x\U0001F600", "x\xF0\x9F\x98\x80"},
      {std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},
      {std::u16string{char16_t(0xDC00)}, "?"},
  };
  Utf8Buffer buffer;
  std::string expected;
  for (int round = 0; round < 700; ++round) {
    for (const Piece& piece : pieces) {
      buffer.appendUtf16(piece.text);
      expected += piece.utf8;
    }
    buffer.append(", ");
    buffer.push('"');
    expected += ", \"";
  }
  ASSERT_EQ(buffer.size(), expected.size());
  EXPECT_TRUE(buffer.view() == expected);
}

TEST(Utf8Buffer, DecimalsOfEveryMagnitudeAndSign) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {10, "10"},
               {99, "99"},
               {100, "100"},
               {999, "999"},
               {1000, "1000"},
               {9999, "9999"},
               {10000, "10000"},
               {99999999, "99999999"},
               {100000000, "100000000"},
               {-42, "-42"},
               {-10000, "-10000"},
               {-1000000, "-1000000"},
               {54321, "54321"},
               {1234567890, "1234567890"},
               {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
               {std::numeric_limits<int64_t>::min(), "-9223372036854775808"}};
  for (const auto& c : cases) {
    Utf8Buffer buffer;
    buffer.append("at ");
    buffer.appendDecimal(c.value);
    EXPECT_EQ(buffer.view(), std::string("at ") + c.text);
  }
}

// Values of up to 32 bits are written in groups of four digits: every digit count, each side of
// every power of ten, and the extremes, against the standard library's text.
TEST(Utf8Buffer, DecimalsOfThirtyTwoBitValuesAtEveryDigitCount) {
  std::vector<int64_t> values = {0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::min() + 1,
                                 std::numeric_limits<uint32_t>::max()};
  for (int64_t power = 1; power <= 1000000000; power *= 10)
    for (const int64_t value : {power - 1, power, power + 1, 2 * power + 3})
      values.insert(values.end(), {value, -value});
  for (const int64_t value : values) {
    char text[16];
    char* end = nullptr;
    if (value >= 0 && value <= std::numeric_limits<uint32_t>::max()) {
      end = Utf8Buffer::putDecimal(text, static_cast<uint32_t>(value));
      EXPECT_EQ(std::string(text, end), std::to_string(value));
    }
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
      end = Utf8Buffer::putDecimal(text, static_cast<int32_t>(value));
      EXPECT_EQ(std::string(text, end), std::to_string(value));
    }
  }
}

// The handed-over block is the text, NUL-terminated, from malloc; the buffer is empty and usable
// again. Also for an empty text, one whose block was exactly full (handed over where it is: its
// terminator has a place of its own), and one with much room left.
TEST(Utf8Buffer, ReleaseHandsOverTheTerminatedBlock) {
  const struct {
    const char* name;
    size_t reserved;
    std::string text;
    bool inPlace;
  } cases[] = {{"empty", 0, "", false},
               {"small", 0, "[\"x\"]", true},
               {"exactly full", 256, std::string(256, 'q'), true},
               {"exactly full, large", 1 << 20, std::string(1 << 20, 'f'), true},
               {"much room left", 1 << 20, std::string(5000, 'w'), false}};
  for (const auto& c : cases) {
    Utf8Buffer buffer;
    buffer.reserve(c.reserved);
    buffer.append(c.text);
    const char* before = buffer.data();
    char* block = buffer.release();
    ASSERT_NE(block, nullptr) << c.name;
    if (c.inPlace) {
      EXPECT_EQ(block, before) << c.name;
    }
    EXPECT_EQ(std::strlen(block), c.text.size()) << c.name;
    EXPECT_TRUE(std::string(block) == c.text) << c.name;
    std::free(block);
    EXPECT_TRUE(buffer.empty()) << c.name;
    buffer.append("again");
    EXPECT_EQ(buffer.view(), "again") << c.name;
  }
}

// A reserved block keeps the text and takes that much more without moving.
TEST(Utf8Buffer, AReservationKeepsTheTextAndTheBlockInPlace) {
  Utf8Buffer buffer("kept");
  ASSERT_TRUE(buffer.tryReserve(4 + (1 << 16)));
  EXPECT_EQ(buffer.view(), "kept");
  const char* block = buffer.data();
  buffer.append(std::string(1 << 16, 'x'));
  EXPECT_EQ(buffer.data(), block);
  EXPECT_EQ(buffer.view(), "kept" + std::string(1 << 16, 'x'));
}

TEST(Utf8Buffer, CopiesAreIndependentAndMovesEmptyTheSource) {
  Utf8Buffer original("abc");
  Utf8Buffer copy(original);
  copy.append("def");
  EXPECT_EQ(original.view(), "abc");
  EXPECT_EQ(copy.view(), "abcdef");

  Utf8Buffer assigned;
  assigned = copy;
  copy.push('!');
  EXPECT_EQ(assigned.view(), "abcdef");

  Utf8Buffer moved(std::move(copy));
  EXPECT_EQ(moved.view(), "abcdef!");
  EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
  assigned = std::move(moved);
  EXPECT_EQ(assigned.view(), "abcdef!");
  EXPECT_TRUE(moved.empty()); // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace korvane::utils

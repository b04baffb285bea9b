/*
 * Pins down how the text of a string literal and its value turn into each other. One table runs
 * unescapeString, another runs escapeString, and a round trip feeds the output of the second into
 * the first under each of three quote characters. Malformed unicode escapes have their own tests,
 * one for the exact message and one for the location that the exception carries. A last table
 * marks the borders of the character ranges that isNonPrintableCharacter reports.
 */
#include "utils/StringEscapeHelper.h"

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/exception/Exceptions.h"
#include "parser/location/TarnelLocation.h"

namespace korvane::utils {
namespace {

using namespace StringEscapeHelper;
using parser::location::TarnelLocation;

const TarnelLocation& unknown() {
  return TarnelLocation::unknown();
}

// The quote passed in decides which escaped quote is decoded. The four units a\'b shrink to a'b
// under a single quote but keep their backslash under a double quote.
TEST(StringEscapeHelperTest, DecodesByTheLiteralsOwnQuote) {
  struct Case {
    Text text;
    char16_t quote;
    Text value;
  };
  const Case cases[] = {
      {u"", u'"', u""},
      {u"abc", u'"', u"abc"},
      {u"a\\\"b", u'"', u"a\"b"},
      {u"a\\'b", u'"', u"a\\'b"}, // another quote is not special
      {u"a\\'b", u'\'', u"a'b"},
      {u"a\\\"b", u'\'', u"a\\\"b"},
      {u"a\\`b", u'`', u"a`b"},
      {u"a\\`b", u'"', u"a\\`b"},
      {u"\\\\", u'"', u"\\"},
      {u"\\/", u'"', u"/"},
      {u"\\$", u'`', u"$"},
      {u"\\n\\r\\t\\f\\b", u'"', u"\n\r\t\f\b"},
      {u"\\q", u'"', u"\\q"},     // outside the table: both units kept
      {u"end\\", u'"', u"end\\"}, // a backslash at the very end stays
      {u"\\u00e9", u'"', u"\u00e9"},
      {u"\\u00E9x", u'\'', u"\u00e9x"},
      {u"\\uD83D\\uDE00", u'"', u"\U0001F600"},  // a pair of escaped surrogates
      {u"\U0001F600\\n", u'"', u"\U0001F600\n"}, // text outside the basic plane passes through
      {u"\\\\u0041", u'"', u"\\u0041"},          // units consumed by an escape are not examined again
      {u"\\\"\\\\\"", u'"', u"\"\\\""},
  };
  for (const Case& c : cases) {
    // The whole table shares one expectation, so the trace is what tells which text failed.
    SCOPED_TRACE(test::u8(c.text));
    EXPECT_EQ(unescapeString(c.text, c.quote, unknown()), c.value);
  }
}

TEST(StringEscapeHelperTest, MalformedUnicodeEscapeFailsWithTheUnitsTaken) {
  struct Case {
    Text text;
    Text escape;
  };
  const Case cases[] = {
      {u"\\u", u"\\u"},           {u"ab\\u12", u"\\u12"}, // fewer than four units left
      {u"\\u12g4zz", u"\\u12g4"},                         // a non-hex unit among the four
      {u"\\u+123", u"\\u+123"},                           // a sign is not a hex digit
      {u"\\u-123", u"\\u-123"},   {u"x\\u 0041", u"\\u 004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    try {
      unescapeString(c.text, u'"', unknown());
      // Reached only when the call returns normally. It records a failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const parser::exception::InvalidEscapeException& e) {
      EXPECT_EQ(e.message(),
                u"Invalid 'Unicode' escape expression `" + c.escape + u"` at text `" + c.text + u"`.");
      EXPECT_EQ(e.getMessage(), e.message()); // the unknown location adds no snippet
    }
  }
}

TEST(StringEscapeHelperTest, ErrorCarriesTheGivenLocation) {
  // The input is the literal with its quotes, five units long, so the end index 5 lies just past
  // the closing quote. It is declared before the location because both positions are given its
  // address.
  parser::SafeStringBasedParserInput input(u"\"\\u1\"");
  const TarnelLocation loc(parser::location::Position::indexed(0, &input),
                           parser::location::Position::indexed(5, &input),
                           parser::ast::NameIdentifier::ANONYMOUS_NAME());
  try {
    unescapeString(u"\\u1", u'"', loc);
    ADD_FAILURE() << "no exception";
  } catch (const parser::exception::InvalidEscapeException& e) {
    // Stops here when no location is set, since the next line dereferences the optional.
    ASSERT_TRUE(e.location().has_value());
    EXPECT_TRUE(*e.location() == loc);
  }
}

TEST(StringEscapeHelperTest, EncodesValuesAsLiteralText) {
  struct Case {
    Text text;
    char16_t quote;
    bool wrap;
    Text literal;
  };
  const Case cases[] = {
      {u"", u'"', true, u"\"\""},
      {u"", u'\'', false, u""},
      {u"say \"hi\"", u'"', true, u"\"say \\\"hi\\\"\""},
      {u"it's \"x\"", u'\'', true, u"'it\\'s \"x\"'"},
      {u"a`b", u'`', false, u"a\\`b"},
      {u"\b\t\n\f\r$", u'"', false, u"\\b\\t\\n\\f\\r\\$"},
      {u"a\\b", u'"', false, u"a\\\\b"},
      {u"\\u00e9", u'"', false, u"\\u00e9"},           // an escape already present, at the very end
      {u"\\u00E9 more", u'"', false, u"\\u00E9 more"}, // and followed by more text
      {u"\\u00e", u'"', false, u"\\\\u00e"},           // three digits: doubled
      {u"\\u+123", u'"', false, u"\\\\u+123"},
      {Text(1, u'\x01'), u'"', false, u"\\u0001"},
      {u"\uFEFF", u'"', false, u"\\ufeff"},
      {u"\u00AD\u2028", u'"', false, u"\\u00ad\u2028"},
      {u"\U0001F600", u'"', true, u"\"\U0001F600\""}, // surrogates are printable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    EXPECT_EQ(escapeString(c.text, c.quote, c.wrap), c.literal);
  }
}

TEST(StringEscapeHelperTest, EscapingThenDecodingGivesTheTextBack) {
  // No text here holds a complete unicode escape. Encoding would leave it alone and decoding would
  // then turn it into one character, so the round trip could not hold. The lone surrogate is
  // appended as a number because a literal cannot name it.
  const Text texts[] = {
      u"plain",
      u"q\"uo'te`s",
      u"back\\slash\\",
      u"\\u12 and \\uZZZZ",
      u"$(x) $y",
      Text(u"ctl\x01\x1f\x7f\u009f", 7),
      u"\U0001F600\uFFFF" + Text(1, char16_t(0xD800)),
      u"\u200C\u2060\u0600\u070F",
  };
  for (const Text& t : texts) {
    for (char16_t quote : {u'"', u'\'', u'`'}) {
      SCOPED_TRACE(test::u8(t));
      EXPECT_EQ(unescapeString(escapeString(t, quote, false), quote, unknown()), t);
    }
  }
}

TEST(StringEscapeHelperTest, NonPrintableRanges) {
  struct Case {
    char16_t c;
    bool nonPrintable;
  };
  // Most borders are tested from both sides, such as 0x9F and 0xA0. Surrogates count as printable,
  // which lets pairs pass through encoding unchanged.
  const Case cases[] = {
      {0x0000, true},  {0x001F, true},  {0x0020, false}, {0x007E, false}, {0x007F, true},  {0x009F, true},
      {0x00A0, false}, {0x00AD, true},  {0x05FF, false}, {0x0600, true},  {0x0604, true},  {0x0605, false},
      {0x070F, true},  {0x17B4, true},  {0x17B5, true},  {0x17B6, false}, {0x200B, false}, {0x200C, true},
      {0x200F, true},  {0x2028, false}, {0x202F, false}, {0x2060, true},  {0x206F, true},  {0xD800, false},
      {0xDFFF, false}, {0xFEFF, true},  {0xFFEF, false}, {0xFFF0, true},  {0xFFFF, true},
  };
  for (const Case& c : cases) {
    // The cast makes the trace show the code as a number instead of a character.
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(isNonPrintableCharacter(c.c), c.nonPrintable);
  }
}

} // namespace
} // namespace korvane::utils

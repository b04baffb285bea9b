#include "qxl/QxlEscaping.h"

#include <cstdio>

#include "TestSupport.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/exception/Exceptions.h"
#include "utils/Arena.h"
#include "utils/Utf8Buffer.h"

namespace korvane::qxl {
namespace {

// The replacement each unit must have, derived from the rules rather than from the table: the
// short JSON escapes first, else the "\u" form for the control and invisible ranges.
std::optional<utils::Text> expectedReplacement(unsigned unit) {
  switch (unit) {
  case 0x22:
    return utils::Text(u"\\\"");
  case 0x5C:
    return utils::Text(u"\\\\");
  case 0x09:
    return utils::Text(u"\\t");
  case 0x08:
    return utils::Text(u"\\b");
  case 0x0A:
    return utils::Text(u"\\n");
  case 0x0D:
    return utils::Text(u"\\r");
  case 0x0C:
    return utils::Text(u"\\f");
  default:
    break;
  }
  static const std::pair<unsigned, unsigned> kRanges[] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x0600, 0x0604}, {0x070F, 0x070F},
      {0x17B4, 0x17B5}, {0x200C, 0x200F}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFF}};
  for (const auto& [first, last] : kRanges) {
    if (unit >= first && unit <= last) {
      char form[8];
      std::snprintf(form, sizeof form, "\\u%04x", unit);
      return utils::ascii(form);
    }
  }
  return std::nullopt;
}

TEST(QxlReplacementTable, EveryUnitHasExactlyTheReplacementItsRulesGive) {
  int entries = 0;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const std::optional<utils::TextView> actual = replacementFor(static_cast<char16_t>(unit));
    const std::optional<utils::Text> expected = expectedReplacement(unit);
    ASSERT_EQ(actual.has_value(), expected.has_value()) << "unit " << unit;
    if (actual) {
      ++entries;
      ASSERT_EQ(utils::Text(*actual), *expected) << "unit " << unit;
    }
  }
  EXPECT_EQ(entries, 113);
}

struct EscapeCase {
  std::u16string input;
  std::u16string expected;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(test::u8(c.input));
}

class QxlEscapeString : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(QxlEscapeString, ReplacesOnlyTheUnitsWithAnEntry) {
  EXPECT_EQ(escapeString(GetParam().input), GetParam().expected);
}

// Written straight into an output block, the same text arrives as UTF-8 after what it holds.
TEST_P(QxlEscapeString, AppendedAsUtf8AfterTheBlocksText) {
  utils::Utf8Buffer out("[\"");
  appendEscaped(out, GetParam().input);
  EXPECT_EQ(std::string(out.view()), "[\"" + test::u8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QxlEscapeString,
    ::testing::Values(
        EscapeCase{u"", u""}, EscapeCase{u"plain text", u"plain text"},
        EscapeCase{u"say \"hi\"", u"say \\\"hi\\\""},  // double quote
        EscapeCase{u"a\\'b", u"a\\\\'b"},              // backslash doubled, single quote kept
        EscapeCase{u"'`$/", u"'`$/"},                  // no entry for these
        EscapeCase{u"\t\b\n\r\f", u"\\t\\b\\n\\r\\f"}, // short escapes
        EscapeCase{std::u16string(u"\u000B\u0000\u001F", 3),
                   u"\\u000b\\u0000\\u001f"},                     // other control characters
        EscapeCase{u"x\u00ADy", u"x\\u00ady"},                    // soft hyphen, lower-case digits
        EscapeCase{u"\uFEFF\uFFFF", u"\\ufeff\\uffff"},           // byte-order mark, non-character
        EscapeCase{u"\u2028\u2029\u2010", u"\u2028\u2029\u2010"}, // line separators pass
        EscapeCase{u"caf\u00E9", u"caf\u00E9"},                   // accented letters pass
        EscapeCase{u"\U0001F600", u"\U0001F600"},                 // surrogate pair passes
        EscapeCase{std::u16string(1, char16_t(0xD800)) + u"x", std::u16string(1, char16_t(0xD800)) + u"x"},
        EscapeCase{u"ab\ncd\"ef", u"ab\\ncd\\\"ef"}, // runs between replacements
        // lone surrogates: a low one, a high one before a replaced unit, one at the end
        EscapeCase{std::u16string{u'a', char16_t(0xDC00), u'\n', char16_t(0xD83D), u'"', char16_t(0xD800)},
                   std::u16string{u'a', char16_t(0xDC00), u'\\', u'n', char16_t(0xD83D), u'\\', u'"',
                                  char16_t(0xD800)}},
        // longer than one piece of the writer, with a pair across the pieces' border
        EscapeCase{std::u16string(1023, u'x') + u"\U0001F600\u00E9\t",
                   std::u16string(1023, u'x') + u"\U0001F600\u00E9\\t"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::to_string(info.index); });

struct LiteralCase {
  std::u16string written; // the text between the quotes, as written
  std::optional<char16_t> quote;
  std::u16string expected;
};

void PrintTo(const LiteralCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(test::u8(c.written));
}

class QxlReEscape : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(QxlReEscape, DecodesByTheLanguageAndEncodesForQxl) {
  utils::Arena arena;
  auto* node = arena.make<parser::ast::StringNode>(GetParam().written);
  if (GetParam().quote)
    node->annotate(arena.make<parser::annotation::QuotedStringAnnotation>(*GetParam().quote));
  EXPECT_EQ(reEscape(*node), GetParam().expected);
}

TEST_P(QxlReEscape, AppendedAsUtf8AfterTheBlocksText) {
  utils::Arena arena;
  auto* node = arena.make<parser::ast::StringNode>(GetParam().written);
  if (GetParam().quote)
    node->annotate(arena.make<parser::annotation::QuotedStringAnnotation>(*GetParam().quote));
  utils::Utf8Buffer out("[\"");
  appendReEscaped(out, *node);
  EXPECT_EQ(std::string(out.view()), "[\"" + test::u8(GetParam().expected));
}

// Raw literals: what is written here is what the source or the QXL text holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, QxlReEscape,
    ::testing::Values(
        LiteralCase{u"", u'"', u""},
        LiteralCase{uR"(a\"b)", u'"', uR"(a\"b)"},    // escaped double quote stays escaped
        LiteralCase{uR"(a"b)", u'\'', uR"(a\"b)"},    // bare double quote in single quotes gains one
        LiteralCase{uR"(it\'s)", u'\'', uR"(it's)"},  // escaped single quote loses its backslash
        LiteralCase{uR"(it\'s)", u'"', uR"(it\\'s)"}, // kept backslash is doubled
        LiteralCase{uR"(\$\/)", u'"', uR"($/)"},      // escapes with no QXL entry disappear
        LiteralCase{uR"(\t|)"
                    u"\t",
                    u'"', uR"(\t|\t)"}, // written escape and typed tab agree
        LiteralCase{uR"(\u0041\u00AD)", u'"', uR"(A\u00ad)"},
        LiteralCase{u"\u00E9\u2028", u'"', u"\u00E9\u2028"},
        // a run of plain units, then one that is not, then an escape: the whole literal decoded
        LiteralCase{u"ab\u00E9\tc"
                    uR"(\u0041)",
                    u'"', u"ab\u00E9\\tcA"},
        // longer than one piece of the writer: plain, then replaced units, with and without an escape
        LiteralCase{std::u16string(1500, u'x') + u"\"\u00E9", u'\'',
                    std::u16string(1500, u'x') + u"\\\"\u00E9"},
        LiteralCase{std::u16string(1500, u'x') + uR"(\')", u'\'', std::u16string(1500, u'x') + u"'"},
        LiteralCase{uR"(x\")", std::nullopt, uR"(x\")"}), // no quote mark reads as double quotes
    [](const ::testing::TestParamInfo<LiteralCase>& info) { return std::to_string(info.index); });

TEST(QxlReEscape, AMalformedUnicodeEscapeFailsWithTheEscapeMessage) {
  utils::Arena arena;
  auto* node = arena.make<parser::ast::StringNode>(uR"(ab\uZZ12)");
  try {
    (void)reEscape(*node);
    FAIL() << "the escape is malformed";
  } catch (const parser::exception::InvalidEscapeException& e) {
    EXPECT_EQ(e.getMessage(), uR"(Invalid 'Unicode' escape expression `\uZZ12` at text `ab\uZZ12`.)");
  }
  utils::Utf8Buffer out;
  try {
    appendReEscaped(out, *node);
    FAIL() << "the escape is malformed";
  } catch (const parser::exception::InvalidEscapeException& e) {
    EXPECT_EQ(e.getMessage(), uR"(Invalid 'Unicode' escape expression `\uZZ12` at text `ab\uZZ12`.)");
  }
}

} // namespace
} // namespace korvane::qxl

/*
 * Checks the path from a parse error to its message: positions, the error object, the reduction of
 * its traces, and the formatted text. The tests build traces and errors by hand rather than by
 * parsing, so the offsets and lengths in each frame are under their control. An error carries two
 * positions, where it is reported and the principal one where matching stopped, and the span
 * between them decides how much input is quoted. The traces supply the list of expected items,
 * after the frames they share have been dropped.
 */
#include "peg/ErrorFormatter.h"

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"

namespace korvane::test {
namespace {

using namespace peg;
using parser::SafeStringBasedParserInput;

// A named frame is followed by its rule call, both starting at the error position, so the message
// shows the name and not the character. Passing different characters under one name gives distinct
// traces that print alike.
RuleTrace namedTrace(const char16_t* name, char16_t c = u'x') {
  return RuleTrace(
      {NonTerminal{NonTerminalKey::named(name), 0}, NonTerminal{NonTerminalKey::of(FrameKind::RuleCall), 0}},
      Terminal::charMatch(c));
}

// Takes plain indexes and derives line and column from the source. `reported` must not be greater
// than `principal`, or the error's constructor throws.
std::string formatError(const std::string& source, int32_t reported, int32_t principal,
                        std::vector<RuleTrace> traces) {
  SafeStringBasedParserInput input(u16(source));
  ParseError error(Position::apply(reported, input), Position::apply(principal, input), std::move(traces));
  return u8(ErrorFormatter().format(error, input));
}

TEST(PositionTest, LineAndColumnCountOnlyLineFeeds) {
  SafeStringBasedParserInput lf(u"ab\ncd");
  SafeStringBasedParserInput crlf(u"ab\r\ncd");
  SafeStringBasedParserInput two(u"ab");
  struct Case {
    const SafeStringBasedParserInput* input;
    int32_t index, line, column;
  } cases[] = {
      {&lf, 0, 1, 1},   {&lf, 2, 1, 3},   {&lf, 3, 2, 1},  {&crlf, 2, 1, 3},
      {&crlf, 3, 1, 4}, {&crlf, 4, 2, 1}, {&two, 3, 1, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Position::apply(c.index, *c.input), (Position{c.index, c.line, c.column})) << c.index;
  }
  EXPECT_EQ(u8(Position{3, 1, 4}.toString()), "Position(3,1,4)");
}

TEST(ParseErrorTest, InvariantAndEquality) {
  EXPECT_NO_THROW(ParseError(Position{2, 1, 3}, Position{2, 1, 3}, {}));
  // A report position after the principal one is refused, while equal positions are accepted
  // above.
  EXPECT_THROW(ParseError(Position{3, 1, 4}, Position{2, 1, 3}, {}), std::invalid_argument);
  // The effective traces are requested from `a` alone, so the comparison shows that having asked
  // for them affects neither equality nor the hash.
  ParseError a(Position{0, 1, 1}, Position{1, 1, 2}, {namedTrace(u"a")});
  ParseError b(Position{0, 1, 1}, Position{1, 1, 2}, {namedTrace(u"a")});
  (void)a.effectiveTraces();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(u8(a.toString()), "ParseError(Position(0,1,1), Position(1,1,2), <1 traces>)");
}

TEST(ParseErrorTest, EffectiveTracesDropTheSharedFrames) {
  // Both traces begin with the same three frames, started three characters before the error. What
  // differs is the Key or Value frame at the error position, and that is what remains of each.
  const NonTerminal outer{NonTerminalKey::named(u"Doc"), -3};
  const NonTerminal call{NonTerminalKey::of(FrameKind::RuleCall), -3};
  const NonTerminal seq{NonTerminalKey::of(FrameKind::Sequence), -3};
  RuleTrace a({outer, call, seq, NonTerminal{NonTerminalKey::named(u"Key"), 0}}, Terminal::charMatch(u'k'));
  RuleTrace b({outer, call, seq, NonTerminal{NonTerminalKey::named(u"Value"), 0}}, Terminal::charMatch(u'v'));
  ParseError error(Position{3, 1, 4}, Position{3, 1, 4}, {a, b});
  ASSERT_EQ(error.effectiveTraces().size(), 2u);
  EXPECT_EQ(error.effectiveTraces()[0].frameCount(), 1u);
  EXPECT_EQ(error.effectiveTraces()[0].frame(0).key.text, u"Key");
  EXPECT_EQ(error.effectiveTraces()[1].terminal(), Terminal::charMatch(u'v'));

  // A lone trace shares its whole path with itself, yet it is not emptied: the leading Sequence
  // goes, and the named frame and its rule call stay.
  ParseError single(Position{3, 1, 4}, Position{3, 1, 4}, {RuleTrace({seq, outer, call}, Terminal::any())});
  EXPECT_EQ(single.effectiveTraces()[0].frameCount(), 2u);
}

TEST(ErrorFormatterTest, Problems) {
  // The quoted slice runs from the reported to the principal index, both included, so 1 to 4 of
  // "abcdef" is "bcde". It is clamped to the input: 2 to 3 of "abc" leaves "c", in double quotes
  // because the positions differ. The escape case splits its literal, since \x would otherwise
  // take the following "bc" as more hex digits.
  struct Case {
    const char* name;
    std::string source;
    int32_t reported, principal;
    std::string text;
  } cases[] = {
      {"end of input", "ab", 2, 2, "Unexpected end of input, expected a (line 1, column 3):\n"},
      {"one character", "abc", 1, 1, "Invalid input 'b', expected a (line 1, column 2):\n"},
      {"line feed", "a\nb", 1, 1, "Invalid input '\\n', expected a (line 1, column 2):\n"},
      {"four characters", "abcdef", 1, 4, "Invalid input \"bcde\", expected a (line 1, column 2):\n"},
      {"clamped slice", "abc", 2, 3, "Invalid input \"c\", expected a (line 1, column 3):\n"},
      {"escape character",
       "a\x1b"
       "bc",
       0, 2, "Invalid input \"a\\u001bb\", expected a (line 1, column 1):\n"},
      {"carriage return", "a\r\rb", 3, 3, "Invalid input 'b', expected a (line 1, column 4):\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatError(c.source, c.reported, c.principal, {namedTrace(u"a")}), c.text) << c.name;
  }
}

TEST(ErrorFormatterTest, ExpectedItems) {
  EXPECT_EQ(formatError("ab", 0, 0, {}), "Invalid input 'a', expected ??? (line 1, column 1):\n");
  // Two traces that print the same name are listed once, although their terminals differ.
  EXPECT_EQ(formatError("ab", 0, 0, {namedTrace(u"Key", u'k'), namedTrace(u"Key", u'q')}),
            "Invalid input 'a', expected Key (line 1, column 1):\n");
  EXPECT_EQ(formatError("ab", 0, 0, {namedTrace(u"a"), namedTrace(u"b"), namedTrace(u"c")}),
            "Invalid input 'a', expected a, b or c (line 1, column 1):\n");
  // Commas separate the items up to the last, which is joined by "or" without a comma before it.
  EXPECT_EQ(formatError("ab", 0, 0, {namedTrace(u"a"), namedTrace(u"b"), namedTrace(u"c"), namedTrace(u"d")}),
            "Invalid input 'a', expected a, b, c or d (line 1, column 1):\n");
  EXPECT_EQ(formatError("ab", 0, 0, {namedTrace(u"a"), namedTrace(u"b")}),
            "Invalid input 'a', expected a or b (line 1, column 1):\n");
}

TEST(ErrorFormatterTest, TerminalAndFrameTexts) {
  ErrorFormatter fmt;
  // Control characters and quotes are escaped inside a class or a literal, and U+FFFF prints as
  // EOI. The number given to `notPredicate` is a matched length and does not show in the text.
  struct Case {
    Terminal terminal;
    const char* text;
  } cases[] = {
      {Terminal::any(), "ANY"},
      {Terminal::anyOf(u"ab\t"), "[ab\\t]"},
      {Terminal::noneOf(u"\""), "[^\"]"},
      {Terminal::charMatch(0xFFFF), "'EOI'"},
      {Terminal::charPredicateMatch(CharPredicate::Digit()), "<CharPredicate>"},
      {Terminal::fail(u"a digit"), "a digit"},
      {Terminal::semanticPredicate(), "test"},
      {Terminal::notPredicate(NotPredicateBase::ofTerminal(Terminal::charMatch(u'x')), 1), "!'x'"},
      {Terminal::notPredicate(NotPredicateBase::ruleCall(u"eol"), 1), "!eol"},
      {Terminal::notPredicate(NotPredicateBase::named(u"\"*/\""), 2), "!\"*/\""},
      {Terminal::notPredicate(NotPredicateBase::anonymous(), 2), "!<anon>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(fmt.formatTerminal(c.terminal)), c.text);
  // The flag asks for the frame's offset after its name. It appears as "*:-1" for a non-zero
  // offset and is left out for zero, as in the "times" case.
  EXPECT_EQ(u8(fmt.formatNonTerminal(NonTerminal{NonTerminalKey::stringMatch(u"a\nb"), -1}, false)),
            "\"a\\nb\"");
  EXPECT_EQ(u8(fmt.formatNonTerminal(NonTerminal{NonTerminalKey::of(FrameKind::ZeroOrMore), -1}, true)),
            "*:-1");
  EXPECT_EQ(u8(fmt.formatNonTerminal(NonTerminal{NonTerminalKey::times(2, 3), 0}, true)), "times");
}

TEST(ErrorFormatterTest, MismatchLengthOfAFailedNegativeLookAhead) {
  // The forbidden part matched 5 characters from 1 after the atomic start: all of it is shown.
  RuleTrace keyword({NonTerminal{NonTerminalKey::named(u"name"), 0},
                     NonTerminal{NonTerminalKey::of(FrameKind::Atomic), 0},
                     NonTerminal{NonTerminalKey::of(FrameKind::Sequence), 0}},
                    Terminal::notPredicate(NotPredicateBase::ruleCall(u"keyword"), 5));
  // Both positions are 0, so the span between them covers just the 'm'. The length 5 stored in the
  // terminal is what widens the quote to "match".
  EXPECT_EQ(formatError("match x", 0, 0, {keyword}),
            "Invalid input \"match\", expected name (line 1, column 1):\n");
}

TEST(ErrorFormatterTest, TraceListing) {
  ErrorFormatter::Settings settings;
  settings.showTraces = true;
  SafeStringBasedParserInput input(u"1+");
  // The Expr frames began two characters before the error and Digit begins at it, so the listing
  // puts Expr between slashes and Digit after them. The rule call and sequence frames do not
  // appear.
  RuleTrace t({NonTerminal{NonTerminalKey::named(u"Expr"), -2},
               NonTerminal{NonTerminalKey::of(FrameKind::RuleCall), -2},
               NonTerminal{NonTerminalKey::of(FrameKind::Sequence), -2},
               NonTerminal{NonTerminalKey::named(u"Digit"), 0}},
              Terminal::charPredicateMatch(CharPredicate::Digit()));
  ParseError error(Position::apply(2, input), Position::apply(2, input), {t});
  EXPECT_EQ(u8(ErrorFormatter(settings).format(error, input)),
            "Unexpected end of input, expected Digit (line 1, column 3):\n\n\n"
            "1 rule mismatched at error location:\n  /Expr/ Digit:<CharPredicate>\n");
}

TEST(CharUtilsTest, Escapes) {
  EXPECT_EQ(u8(CharUtils::escape(u'\t')), "\\t");
  EXPECT_EQ(u8(CharUtils::escape(u'\r')), "\\r");
  // U+0085 is a control character outside ASCII and is escaped, while the printable U+00E9 passes
  // through and comes out as its two UTF-8 bytes.
  EXPECT_EQ(u8(CharUtils::escape(char16_t(0x85))), "\\u0085");
  EXPECT_EQ(u8(CharUtils::escape(char16_t(0xFFFF))), "EOI");
  EXPECT_EQ(u8(CharUtils::escape(u'\u00e9')), "\xC3\xA9");
  EXPECT_EQ(u8(CharUtils::escape(utils::TextView(u"plain"))), "plain");
}

} // namespace
} // namespace korvane::test

/*
 * Runs the calculator grammar from source text to a value or a formatted error, and compares the
 * outcome with tables of expected results. Each case goes through `parseCalc`, which builds a
 * fresh input, arena and parser, so no state passes between cases. The tests first assert the kind
 * of result and then look at the value or the text, because a failed assertion ends the test
 * before a value that is not there is read.
 */
#include "CalcGrammar.h"

#include "TestSupport.h"
#include "peg/ErrorFormatter.h"

namespace korvane::test {
namespace {

struct Outcome {
  peg::ParseResult result;
  std::string text; // the value or the formatted error
};

// The error is turned into text here because formatting needs the input, which ends with this
// call.
Outcome parseCalc(const std::string& source) {
  parser::SafeStringBasedParserInput input(u16(source));
  utils::Arena arena;
  CalcGrammar g(input, arena);
  peg::ParseResult r = g.parse();
  std::string text;
  if (r.succeeded())
    text = std::to_string(r.value().asInt());
  else if (r.isSyntaxError())
    text = u8(peg::ErrorFormatter().format(r.error(), input));
  else
    text = u8(r.failure().message);
  return Outcome{std::move(r), std::move(text)};
}

TEST(CalcGrammarTest, ParsesAndBuildsValues) {
  // The chained operators pin the grouping: from the right, 10 - 4 - 3 would give 9 and 8 / 2 / 2
  // would give 8.
  struct Case {
    const char* source;
    int64_t value;
  } cases[] = {
      {"1", 1},   {" 1 + 2 * 3 ", 7}, {"(1 + 2) * 3", 9}, {"10 - 4 - 3", 3},
      {"--5", 5}, {"((((7))))", 7},   {"8 / 2 / 2", 2},
  };
  for (const auto& c : cases) {
    Outcome o = parseCalc(c.source);
    ASSERT_TRUE(o.result.succeeded()) << c.source << ": " << o.text;
    EXPECT_EQ(o.result.value().asInt(), c.value) << c.source;
  }
}

TEST(CalcGrammarTest, SyntaxErrorTexts) {
  // The division case points at '+' in column 5, since the blank after the zero is consumed before
  // the divisor is tested.
  struct Case {
    const char* source;
    const char* text;
  } cases[] = {
      {"1+", "Unexpected end of input, expected Number, Parens, Negation or Factorial (line 1, column 3):\n"},
      {"1+x", "Invalid input 'x', expected Number, Parens, Negation or Factorial (line 1, column 3):\n"},
      // The atomic number reports at its start and shows its whole forbidden match.
      {"12ab", "Invalid input \"12a\", expected Number, Parens, Negation or Factorial (line 1, column 1):\n"},
      // After the cut the parse fails at once; the atomic number inside moves the report to its start.
      {"(1", "Invalid input \"1\", expected Product, '+' or '-' (line 1, column 2):\n"},
      {"1 +\n !", "Invalid input '!', expected a number, not a factorial (line 2, column 2):\n"},
      {"4/0 + 1", "Invalid input '+', expected a divisor other than zero (line 1, column 5):\n"},
  };
  for (const auto& c : cases) {
    Outcome o = parseCalc(c.source);
    ASSERT_TRUE(o.result.isSyntaxError()) << c.source << ": " << o.text;
    EXPECT_EQ(o.text, c.text) << c.source;
  }
}

} // namespace
} // namespace korvane::test

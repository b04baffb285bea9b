// Turns a parse error into the syntax-error text the user reads, e.g.
//   Invalid input 'x', expected Digit or '(' (line 1, column 4):
// followed by a line feed. The settings select the parts; the defaults are the configuration the
// parsing phase uses (expected items, position, the line break, no trace listing).
#pragma once

#include <cstdint>
#include <vector>

#include "peg/ParseError.h"
#include "utils/Text.h"

namespace korvane::parser {
class SafeStringBasedParserInput;
}

namespace korvane::peg {

// Escaping of the characters and texts quoted in syntax errors.
namespace CharUtils {
// "\t", "\r", "\n", "EOI" for 0xFFFF, "\u001b"-style for other ISO control characters, else the
// character itself.
utils::Text escape(char16_t c);
// The text itself when no character needs escaping, else the concatenated escapes.
utils::Text escape(utils::TextView text);
// Tab, line feed, carriage return, 0xFFFF and the ISO control characters.
const CharPredicate& escapedChars();
} // namespace CharUtils

class ErrorFormatter {
 public:
  struct Settings {
    int32_t traceCutOff = 120;
    bool showExpected = true;
    bool showPosition = true;
    bool showLine = true;
    bool showTraces = false;
    bool showFrameStartOffset = true;
  };

  ErrorFormatter() = default;
  explicit ErrorFormatter(Settings settings) : settings_(settings) {}
  virtual ~ErrorFormatter() = default;

  const Settings& settings() const { return settings_; }

  utils::Text format(const ParseError& error, const parser::SafeStringBasedParserInput& input) const;
  utils::Text& format(utils::Text& out, const ParseError& error,
                      const parser::SafeStringBasedParserInput& input) const;
  utils::Text& formatProblem(utils::Text& out, const ParseError& error,
                             const parser::SafeStringBasedParserInput& input) const;
  // How many input characters the problem shows.
  int32_t mismatchLength(const ParseError& error) const;
  utils::Text& formatExpected(utils::Text& out, const ParseError& error) const;
  utils::Text formatExpectedAsString(const ParseError& error) const;
  utils::Text& formatExpectedAsString(utils::Text& out, const ParseError& error) const;
  // The distinct expected items, in order of first occurrence.
  std::vector<utils::Text> formatExpectedAsList(const ParseError& error) const;
  utils::Text formatAsExpected(const RuleTrace& trace) const;
  utils::Text formatNonTerminal(const NonTerminal& frame, bool showFrameStartOffset) const;
  utils::Text formatTerminal(const Terminal& terminal) const;
  utils::Text formatTraces(const ParseError& error) const;
  utils::Text formatTrace(const RuleTrace& trace) const;
  // The display of the error line; appends nothing here.
  virtual utils::Text& formatErrorLine(utils::Text& out, const ParseError& error,
                                       const parser::SafeStringBasedParserInput& input) const;

 private:
  Settings settings_;
};

} // namespace korvane::peg

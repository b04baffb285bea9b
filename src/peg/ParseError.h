// The outcome of a failed parse: where the error is reported, how far the parser got, and the rule
// traces that say what was expected there.
#pragma once

#include <cstdint>
#include <vector>

#include "peg/RuleTrace.h"
#include "utils/Text.h"

namespace korvane::parser {
class SafeStringBasedParserInput;
}

namespace korvane::peg {

// An index into the parser input with its line and column (both from 1). Only line feeds start
// lines; an index past the end counts as further columns on the last line.
struct Position {
  int32_t index = 0;
  int32_t line = 1;
  int32_t column = 1;

  static Position apply(int32_t index, const parser::SafeStringBasedParserInput& input);

  bool operator==(const Position&) const = default;
  size_t hash() const;
  // "Position(3,1,4)"
  utils::Text toString() const;
};

class ParseError {
 public:
  // Requires position.index <= principalPosition.index (std::invalid_argument otherwise).
  ParseError(Position position, Position principalPosition, std::vector<RuleTrace> traces);

  // The reported error position.
  const Position& position() const { return position_; }
  // The furthest position the parser reached before failing.
  const Position& principalPosition() const { return principalPosition_; }
  // The traces in the order the error analysis collected them.
  const std::vector<RuleTrace>& traces() const { return traces_; }
  // The traces as messages use them: the frames all traces share removed, then each cut down to
  // its reported part. Computed at construction (an error is immutable and may be read from any
  // thread).
  const std::vector<RuleTrace>& effectiveTraces() const { return effectiveTraces_; }

  bool operator==(const ParseError& other) const;
  size_t hash() const;
  // "ParseError(Position(..), Position(..), <2 traces>)"
  utils::Text toString() const;

 private:
  Position position_;
  Position principalPosition_;
  std::vector<RuleTrace> traces_;
  std::vector<RuleTrace> effectiveTraces_;
};

} // namespace korvane::peg

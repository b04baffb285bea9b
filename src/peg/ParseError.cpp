/*
 * Computes line and column for an input index and prepares the traces of a failed parse for
 * messages. The constructor checks the order of the two positions and derives the effective traces
 * once; equality and hashing use only the data they derive from.
 */
#include "peg/ParseError.h"

#include <stdexcept>

#include "parser/SafeStringBasedParserInput.h"

namespace korvane::peg {

Position Position::apply(int32_t index, const parser::SafeStringBasedParserInput& input) {
  int32_t line = 1, column = 1;
  const int32_t length = input.length();
  const utils::Text& text = input.content();
  for (int32_t i = 0; i < index; ++i) {
    if (i < length && text[static_cast<size_t>(i)] == u'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return Position{index, line, column};
}

size_t Position::hash() const {
  return utils::hashCombine(utils::hashCombine(static_cast<size_t>(index), static_cast<size_t>(line)),
                            static_cast<size_t>(column));
}

utils::Text Position::toString() const {
  return u"Position(" + utils::toText(index) + u"," + utils::toText(line) + u"," + utils::toText(column) +
         u")";
}

ParseError::ParseError(Position position, Position principalPosition, std::vector<RuleTrace> traces)
    : position_(position), principalPosition_(principalPosition), traces_(std::move(traces)) {
  if (position_.index > principalPosition_.index) {
    throw std::invalid_argument(
        "requirement failed: the reported error index must not exceed the principal one");
  }
  // The shared length is taken over the complete traces before any is shortened, so all lose the
  // same number of frames.
  const int32_t shared = RuleTrace::commonNonAtomicPrefixLength(traces_);
  effectiveTraces_.reserve(traces_.size());
  for (const RuleTrace& t : traces_) {
    // Works on copies: traces_ stays whole for the trace listing, and both vectors keep the same
    // order and size.
    const RuleTrace cut = shared >= 1 ? t.dropFrames(static_cast<size_t>(shared)) : t;
    effectiveTraces_.push_back(cut.dropUnreportedPrefix());
  }
}

bool ParseError::operator==(const ParseError& other) const {
  return position_ == other.position_ && principalPosition_ == other.principalPosition_ &&
         traces_ == other.traces_;
}

size_t ParseError::hash() const {
  size_t h = utils::hashCombine(position_.hash(), principalPosition_.hash());
  for (const RuleTrace& t : traces_)
    h = utils::hashCombine(h, t.hash());
  return h;
}

utils::Text ParseError::toString() const {
  return u"ParseError(" + position_.toString() + u", " + principalPosition_.toString() + u", <" +
         utils::toText(static_cast<int64_t>(traces_.size())) + u" traces>)";
}

} // namespace korvane::peg

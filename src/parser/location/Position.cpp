/*
 * Answers line, column, line text, equality and hash according to the position's type tag. An
 * indexed position holds only an offset, so each call looks its line and column up in the input; a
 * simple one returns stored numbers and takes its text from its line source. Equality and hash
 * follow the same split and have to change together.
 */
#include "parser/location/Position.h"

#include "parser/SafeStringBasedParserInput.h"

namespace korvane::parser::location {

utils::Text InputLineSource::lineText() const {
  return input_->getLine(line_);
}

const Position& Position::unknown() {
  static const Position instance;
  return instance;
}

int32_t Position::line() const {
  if (type_ == Type::Indexed)
    return input()->getLineAndColumn(index_).first;
  return line_;
}

int32_t Position::column() const {
  if (type_ == Type::Indexed)
    return input()->getLineAndColumn(index_).second;
  return column_;
}

utils::Text Position::source() const {
  switch (type_) {
  case Type::Indexed:
    return input()->getLine(line());
  case Type::Simple:
    return lineSource() != nullptr ? lineSource()->lineText() : utils::Text();
  case Type::Unknown:
    break;
  }
  return {};
}

bool Position::operator==(const Position& other) const {
  if (type_ != other.type_)
    return false;
  switch (type_) {
  case Type::Unknown:
    return true;
  case Type::Indexed:
    // The pointer test spares comparing whole inputs when both positions share one; separate
    // inputs that compare equal still give equal positions.
    return index_ == other.index_ && (origin_ == other.origin_ || *input() == *other.input());
  case Type::Simple:
    return index_ == other.index_ && line_ == other.line_ && column_ == other.column_ &&
           origin_ == other.origin_;
  }
  return false;
}

size_t Position::hash() const {
  size_t h = static_cast<size_t>(type_);
  h = utils::hashCombine(h, static_cast<size_t>(index_));
  // The input's own hash goes in, not its address, because equality also accepts two separate
  // inputs that compare equal.
  if (type_ == Type::Indexed)
    h = utils::hashCombine(h, input()->hash());
  if (type_ == Type::Simple) {
    h = utils::hashCombine(h, static_cast<size_t>(line_));
    h = utils::hashCombine(h, static_cast<size_t>(column_));
    // Simple positions compare their line sources by identity, so here the address itself can be
    // hashed.
    h = utils::hashCombine(h, reinterpret_cast<size_t>(origin_));
  }
  return h;
}

utils::Text Position::toString() const {
  return u"[index: " + utils::toText(index_) + u", line: " + utils::toText(line()) + u", column: " +
         utils::toText(column()) + u"]";
}

} // namespace korvane::parser::location

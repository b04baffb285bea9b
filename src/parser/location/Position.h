// Positions in a source text. Offsets and columns count UTF-16 code units.
#pragma once

#include <cstdint>

#include "utils/Text.h"

namespace korvane::parser {
class SafeStringBasedParserInput;
}

namespace korvane::parser::location {

// Yields the text of a position's line each time it is asked. Providers compare by identity.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual utils::Text lineText() const = 0;
};

// A line of a parser input: the provider that positions converted from the parsing runtime use.
class InputLineSource final : public LineSource {
 public:
  InputLineSource(const SafeStringBasedParserInput* input, int32_t line) : input_(input), line_(line) {}
  utils::Text lineText() const override;

 private:
  const SafeStringBasedParserInput* input_;
  int32_t line_;
};

// A fixed text, for synthetic positions.
class FixedLineSource final : public LineSource {
 public:
  explicit FixedLineSource(utils::Text text) : text_(std::move(text)) {}
  utils::Text lineText() const override { return text_; }

 private:
  utils::Text text_;
};

// One value type for the three kinds of position:
//  - Indexed: made by the grammar for node boundaries; holds only the offset and the input, and
//    asks the input for its line and column (the input's line table is built once);
//  - Simple: explicit index, line, column and line-text provider;
//  - Unknown: the position of no source text (index 0, line 0, column 0, empty line text).
class Position {
 public:
  enum class Type : uint8_t { Unknown, Indexed, Simple };

  constexpr Position() = default; // the unknown position
  static const Position& unknown();
  static Position indexed(int32_t index, const SafeStringBasedParserInput* input) {
    Position p;
    p.type_ = Type::Indexed;
    p.index_ = index;
    p.origin_ = input;
    return p;
  }
  static Position simple(int32_t index, int32_t line, int32_t column, const LineSource* source) {
    Position p;
    p.type_ = Type::Simple;
    p.index_ = index;
    p.line_ = line;
    p.column_ = column;
    p.origin_ = source;
    return p;
  }

  Type type() const { return type_; }
  bool isUnknown() const { return type_ == Type::Unknown; }
  int32_t index() const { return index_; }
  int32_t line() const;
  int32_t column() const;
  // The text of the position's line (with its line break, except on the last line).
  utils::Text source() const;
  const SafeStringBasedParserInput* input() const {
    return type_ == Type::Indexed ? static_cast<const SafeStringBasedParserInput*>(origin_) : nullptr;
  }
  const LineSource* lineSource() const {
    return type_ == Type::Simple ? static_cast<const LineSource*>(origin_) : nullptr;
  }

  // Ordering by index alone.
  int compare(const Position& other) const {
    return index_ < other.index_ ? -1 : (index_ > other.index_ ? 1 : 0);
  }

  bool operator==(const Position& other) const;
  size_t hash() const;
  // "[index: 3, line: 1, column: 4]"
  utils::Text toString() const;

 private:
  Type type_ = Type::Unknown;
  int32_t index_ = 0;
  int32_t line_ = 0;
  int32_t column_ = 0;
  // The input of an indexed position, the line source of a simple one: one pointer, so that a
  // location (two positions) stays small where thousands are kept (a collector's errors).
  const void* origin_ = nullptr;
};
static_assert(sizeof(Position) <= 16 + sizeof(void*), "a position is its four numbers and one pointer");

} // namespace korvane::parser::location

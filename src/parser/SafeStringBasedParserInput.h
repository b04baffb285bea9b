// The source text as the parser reads it. Reading at or past the end yields the end-of-input
// character 0xFFFF; slices never run past the end. Lines, columns and line texts are answered
// through a line-start table built once, on the first line query.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "utils/OnceFlag.h"
#include "utils/Text.h"

namespace korvane::parser {

// Raised for offsets that lie outside the text; its message is "Invalid index: " and the offset.
class InvalidIndexError : public std::out_of_range {
 public:
  explicit InvalidIndexError(int64_t index);
  int64_t index;
};

class SafeStringBasedParserInput {
 public:
  static constexpr char16_t EOI = 0xFFFF;

  explicit SafeStringBasedParserInput(utils::Text content)
      : own_(std::move(content)), content_(own_), hash_(utils::hashText(content_)) {}
  // Reads `content` where it is, without a copy of its own: the text must outlive the input (a
  // request's script is held once, by its resource).
  struct InPlace {};
  SafeStringBasedParserInput(const utils::Text& content, InPlace)
      : content_(content), hash_(utils::hashText(content_)) {}

  const utils::Text& content() const { return content_; }
  int32_t length() const { return static_cast<int32_t>(content_.size()); }

  char16_t charAt(int32_t ix) const {
    return static_cast<size_t>(ix) < content_.size() ? content_[static_cast<size_t>(ix)] : EOI;
  }
  bool isEnd(int32_t ix) const { return ix >= length(); }

  // Text from start up to (not including) min(end, length). A negative start, or a start beyond
  // the clamped end, raises InvalidIndexError.
  utils::Text sliceString(int32_t start, int32_t end) const;
  utils::TextView sliceView(int32_t start, int32_t end) const {
    const int32_t clampedEnd = end < length() ? end : length();
    if (start < 0 || start > clampedEnd) [[unlikely]]
      refuseIndex(start);
    return utils::TextView(content_.data() + start, static_cast<size_t>(clampedEnd - start));
  }

  // Start offset of a line counted from 1, or -1 outside 1..lineCount().
  int32_t getLineIndex(int32_t line) const;
  // Text of a line including its '\n'; empty outside 1..lineCount().
  utils::Text getLine(int32_t line) const;
  int32_t lineCount() const;
  // Line (from 1) that contains the offset: the largest line whose start is at most ix.
  int32_t lineForIndex(int32_t ix) const;
  // (line, column), both from 1, for 0 <= ix <= length; otherwise InvalidIndexError.
  std::pair<int32_t, int32_t> getLineAndColumn(int32_t ix) const;

  // Builds the line table now (used before a tree is shared between threads).
  void prepareLines() const { lines(); }

  // The hash of the text is taken once, at construction: positions and messages hash their input
  // whenever they are hashed.
  bool operator==(const SafeStringBasedParserInput& other) const {
    return this == &other || (hash_ == other.hash_ && content_ == other.content_);
  }
  size_t hash() const { return hash_; }

 private:
  const std::vector<int32_t>& lines() const;
  [[noreturn]] static void refuseIndex(int32_t index);

  utils::Text own_; // empty when the text is read in place
  const utils::Text& content_;
  size_t hash_;
  mutable utils::OnceFlag linesOnce_;
  mutable std::vector<int32_t> lineIndexes_; // [0] = -1 sentinel, [k] = start of line k
};

} // namespace korvane::parser

/*
 * Answers slices and line queries over the source text. Every line query goes through lines(),
 * which scans the text once and keeps the start offset of each line behind a sentinel, so that
 * line numbers index the table directly. lineForIndex() searches that table, and
 * getLineAndColumn() adds the range check that the search itself does not make.
 */
#include "parser/SafeStringBasedParserInput.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace korvane::parser {

InvalidIndexError::InvalidIndexError(int64_t ix)
    : std::out_of_range("Invalid index: " + std::to_string(ix)), index(ix) {}

void SafeStringBasedParserInput::refuseIndex(int32_t index) {
  throw InvalidIndexError(index);
}

utils::Text SafeStringBasedParserInput::sliceString(int32_t start, int32_t end) const {
  // The clamping and the range check happen in sliceView().
  return utils::Text(sliceView(start, end));
}

const std::vector<int32_t>& SafeStringBasedParserInput::lines() const {
  utils::callOnce(linesOnce_, [this] {
    // The sentinel shifts the starts to index 1. "a\nb" gives {-1, 0, 2}; an empty text gives {-1,
    // 0}, which is one empty line.
    std::vector<int32_t> table{-1, 0};
    // Four code units a step: a step without a line feed (most of them) is one test. A unit equals
    // '\n' where its lane of (word ^ pattern) is zero.
    const char16_t* text = content_.data();
    const size_t size = content_.size();
    constexpr uint64_t kLow = 0x0001000100010001ull;
    constexpr uint64_t kHigh = 0x8000800080008000ull;
    constexpr uint64_t kFeeds = kLow * u'\n';
    size_t p = 0;
    for (; p + 4 <= size; p += 4) {
      uint64_t word;
      // memcpy avoids an unaligned or aliasing read through a uint64_t pointer.
      std::memcpy(&word, text + p, sizeof word);
      const uint64_t x = word ^ kFeeds;
      // Nonzero exactly when some lane of x is zero. A borrow can also mark a lane above the
      // matching one, so the mark only says that the block holds a line feed; the loop below finds
      // where.
      if (((x - kLow) & ~x & kHigh) == 0)
        continue;
      for (size_t i = p; i < p + 4; ++i)
        if (text[i] == u'\n')
          table.push_back(static_cast<int32_t>(i + 1));
    }
    // The last zero to three units, which do not fill a word.
    for (; p < size; ++p)
      if (text[p] == u'\n')
        table.push_back(static_cast<int32_t>(p + 1));
    lineIndexes_ = std::move(table);
  });
  return lineIndexes_;
}

int32_t SafeStringBasedParserInput::lineCount() const {
  return static_cast<int32_t>(lines().size()) - 1;
}

int32_t SafeStringBasedParserInput::getLineIndex(int32_t line) const {
  const auto& t = lines();
  // Index 0 is refused too, so the sentinel is never taken for a line start.
  if (line < 1 || line >= static_cast<int32_t>(t.size()))
    return -1;
  return t[static_cast<size_t>(line)];
}

utils::Text SafeStringBasedParserInput::getLine(int32_t line) const {
  const auto& t = lines();
  const int32_t count = static_cast<int32_t>(t.size()) - 1;
  if (line < 1 || line > count)
    return {};
  const int32_t start = t[static_cast<size_t>(line)];
  // The last line has no following start and ends at the text's end; after a final '\n' it is
  // empty.
  const int32_t end = line < count ? t[static_cast<size_t>(line) + 1] : length();
  return content_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

int32_t SafeStringBasedParserInput::lineForIndex(int32_t ix) const {
  const auto& t = lines();
  int32_t lo = 1;
  int32_t hi = static_cast<int32_t>(t.size()) - 1;
  while (hi - lo >= 2) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t start = t[static_cast<size_t>(mid)];
    if (start > ix) {
      hi = mid;
    } else if (start < ix) {
      lo = mid;
    } else {
      return mid;
    }
  }
  return t[static_cast<size_t>(hi)] > ix ? lo : hi;
}

std::pair<int32_t, int32_t> SafeStringBasedParserInput::getLineAndColumn(int32_t ix) const {
  // The length itself is accepted, so the end of input has a position.
  if (ix < 0 || ix > length())
    throw InvalidIndexError(ix);
  const int32_t line = lineForIndex(ix);
  return {line, ix - lines()[static_cast<size_t>(line)] + 1};
}

} // namespace korvane::parser

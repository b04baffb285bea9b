// The reserved words of the language, in their fixed order. One list serves the grammar, the
// invalid-name placeholders and the identifier check of the printers.
#pragma once

#include <array>
#include <cstdint>

#include "utils/Text.h"

namespace korvane::grammar {

inline constexpr std::array<utils::TextView, 28> RESERVED_WORDS = {
    u"if",      u"else",  u"unless", u"using", u"---",    u"as",   u"is",      u"null",   u"true", u"false",
    u"default", u"case",  u"fun",    u"input", u"output", u"ns",   u"type",    u"import", u"var",  u"and",
    u"or",      u"throw", u"do",     u"for",   u"yield",  u"enum", u"private", u"async"};

namespace detail {
// For each length up to 7, the first characters ('-' and the ASCII letters) of the reserved words
// of that length, as bits: most names are refused by one look at this table.
struct ReservedWordStarts {
  static constexpr size_t kMaxLength = 7;
  uint64_t bits[kMaxLength + 1] = {};
  static constexpr int bitOf(char16_t c) {
    if (c >= u'a' && c <= u'z')
      return c - u'a';
    if (c >= u'A' && c <= u'Z')
      return 26 + (c - u'A');
    return c == u'-' ? 52 : -1;
  }
  constexpr ReservedWordStarts() {
    for (utils::TextView w : RESERVED_WORDS)
      bits[w.size()] |= uint64_t{1} << bitOf(w[0]);
  }
  constexpr bool mayStart(utils::TextView word) const {
    if (word.size() > kMaxLength)
      return false;
    const int bit = bitOf(word[0]);
    return bit >= 0 && ((bits[word.size()] >> bit) & 1) != 0;
  }
};
inline constexpr ReservedWordStarts kReservedWordStarts{};

// For each length and first character, the reserved words of that length that start with it
// (at most two share both), as indexes into RESERVED_WORDS plus one; 0 for none.
struct ReservedWordsByStart {
  uint8_t words[ReservedWordStarts::kMaxLength + 1][53][2] = {};
  constexpr ReservedWordsByStart() {
    for (size_t i = 0; i < RESERVED_WORDS.size(); ++i) {
      utils::TextView w = RESERVED_WORDS[i];
      uint8_t* slot = words[w.size()][ReservedWordStarts::bitOf(w[0])];
      if (slot[1] != 0)
        throw "three reserved words of one length share their first character";
      slot[slot[0] == 0 ? 0 : 1] = static_cast<uint8_t>(i + 1);
    }
  }
};
inline constexpr ReservedWordsByStart kReservedWordsByStart{};

// Two texts of one length (at least one unit) hold the same units: an equality test, without the
// ordering that comparing the views would also work out; the last units first, since the words
// that share a length and a first character mostly differ there.
inline bool sameUnits(utils::TextView a, utils::TextView b) {
  if (a.back() != b.back())
    return false;
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a[i] != b[i])
      return false;
  return true;
}
} // namespace detail

// Exact, case-sensitive lookup.
inline bool isReservedWord(utils::TextView word) {
  if (word.empty() || !detail::kReservedWordStarts.mayStart(word))
    return false;
  constexpr auto bounds = [] {
    size_t lo = RESERVED_WORDS[0].size(), hi = lo;
    for (utils::TextView w : RESERVED_WORDS) {
      lo = w.size() < lo ? w.size() : lo;
      hi = w.size() > hi ? w.size() : hi;
    }
    return std::array<size_t, 2>{lo, hi};
  }();
  constexpr size_t shortest = bounds[0];
  constexpr size_t longest = bounds[1];
  if (word.size() < shortest || word.size() > longest)
    return false;
  for (uint8_t k :
       detail::kReservedWordsByStart.words[word.size()][detail::ReservedWordStarts::bitOf(word[0])])
    if (k != 0 && detail::sameUnits(RESERVED_WORDS[k - 1], word))
      return true;
  return false;
}

} // namespace korvane::grammar

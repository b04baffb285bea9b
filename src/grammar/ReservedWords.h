// The reserved words of the language, in their fixed order. One list serves the grammar, the
// invalid-name placeholders and the identifier check of the printers.
#pragma once

#include <array>

#include "utils/Text.h"

namespace korvane::grammar {

inline constexpr std::array<utils::TextView, 28> RESERVED_WORDS = {
    u"if",   u"else",  u"unless", u"using", u"---",  u"as",     u"is",   u"null",   u"true",    u"false",
    u"default", u"case", u"fun",  u"input", u"output", u"ns",   u"type", u"import", u"var",     u"and",
    u"or",   u"throw", u"do",     u"for",   u"yield", u"enum",  u"private", u"async"};

// Exact, case-sensitive lookup.
inline bool isReservedWord(utils::TextView word) {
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
  if (word.size() < shortest || word.size() > longest) return false;
  for (utils::TextView w : RESERVED_WORDS)
    if (w.size() == word.size() && w[0] == word[0] && w == word) return true;
  return false;
}

}  // namespace korvane::grammar

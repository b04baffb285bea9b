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
  for (utils::TextView w : RESERVED_WORDS)
    if (w == word) return true;
  return false;
}

}  // namespace korvane::grammar

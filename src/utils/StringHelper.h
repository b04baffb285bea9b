// Text helpers for message texts.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "utils/Text.h"

namespace korvane::utils::StringHelper {

inline constexpr TextView ABBREVIATION_MARKER = u"...";
inline constexpr int32_t MIN_ABBREVIATION_WIDTH = 4;

// A text of at most width + 3 units comes back whole; a longer one becomes its first width / 2
// units, "..." and its last width / 2 units. A width below 4 raises std::invalid_argument
// ("Minimum abbreviation width is 4"). Lengths count UTF-16 code units.
Text shorten(TextView text, int32_t width);

// A tab, then the text with a tab after every line feed: nests a block of lines one level deeper.
Text indent(TextView text);

// The edit distance (insertion, deletion and substitution each cost 1; units compared exactly).
// Keeps two rows of the table, so memory grows with the shorter text only.
int32_t levenshtein(TextView a, TextView b);

// The smallest of the values; the largest int for none.
int32_t min(std::initializer_list<int32_t> values);

} // namespace korvane::utils::StringHelper

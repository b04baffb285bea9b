// Text helpers for message texts.
#pragma once

#include <cstdint>

#include "utils/Text.h"

namespace korvane::utils::StringHelper {

inline constexpr TextView ABBREVIATION_MARKER = u"...";
inline constexpr int32_t MIN_ABBREVIATION_WIDTH = 4;

// A text of at most width + 3 units comes back whole; a longer one becomes its first width / 2
// units, "..." and its last width / 2 units. A width below 4 raises std::invalid_argument
// ("Minimum abbreviation width is 4"). Lengths count UTF-16 code units.
Text shorten(TextView text, int32_t width);

}  // namespace korvane::utils::StringHelper

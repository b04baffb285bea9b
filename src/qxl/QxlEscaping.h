// Escaping of the text of a QXL string item. The result is a valid JSON string body: the double
// quote, the backslash and five control characters get their short backslash escapes; the other
// control characters and a set of invisible characters (soft hyphen, bidirectional and zero-width
// formatting, the byte-order mark, specials) get "\u" and four lower-case hexadecimal digits.
// Everything else passes unchanged, surrogates included.
#pragma once

#include <optional>

#include "utils/Text.h"

namespace korvane::qxl {

// The replacement of one UTF-16 code unit, or nothing when the unit is written as it is. The table
// behind it is computed when the library is compiled, never per request.
std::optional<utils::TextView> replacementFor(char16_t unit);

// The text with every unit that has a replacement replaced by it; the runs in between are copied
// whole.
utils::Text escapeString(utils::TextView text);

}  // namespace korvane::qxl

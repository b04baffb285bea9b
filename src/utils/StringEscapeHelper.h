// Backslash escapes of string literals. The tree keeps a literal's text as written; readers that
// need its value decode it here by the literal's own quote character, and the type printers write
// values back as literal text. Everything works on UTF-16 code units: a character outside the
// basic plane is two units, each handled alone.
#pragma once

#include "utils/Text.h"

namespace korvane::parser::location {
class TarnelLocation;
}

namespace korvane::utils::StringEscapeHelper {

// Decodes the body of a literal (without its quotes). A backslash before `quote` gives the quote;
// "\\", "\/", "\$", "\n", "\r", "\t", "\f", "\b" give their character; "\u" with four hexadecimal
// digits gives that unit; any other escape, and a backslash at the very end, stays as written.
// Throws parser::exception::InvalidEscapeException (kind "Unicode", carrying `location`) when
// "\u" is not followed by exactly four hexadecimal digits.
Text unescapeString(TextView text, char16_t quote, const parser::location::TarnelLocation& location);

// Writes a value as literal text for `quote`, enclosed in that quote when `wrap` is set. A
// backslash that already starts "\u" and four hexadecimal digits is kept single; non-printable
// units become "\uxxxx".
Text escapeString(TextView text, char16_t quote, bool wrap);

// The units written as a numeric escape: control characters, the second control block, the soft
// hyphen and a few invisible format characters.
bool isNonPrintableCharacter(char16_t c);

} // namespace korvane::utils::StringEscapeHelper

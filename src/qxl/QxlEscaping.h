// Escaping of the text of a QXL string item. The result is a valid JSON string body: the double
// quote, the backslash and five control characters get their short backslash escapes; the other
// control characters and a set of invisible characters (soft hyphen, bidirectional and zero-width
// formatting, the byte-order mark, specials) get "\u" and four lower-case hexadecimal digits.
// Everything else passes unchanged, surrogates included.
#pragma once

#include <optional>

#include "utils/Text.h"

namespace korvane::parser::ast {
class StringNode;
}
namespace korvane::utils {
class Utf8Buffer;
}

namespace korvane::qxl {

// The replacement of one UTF-16 code unit, or nothing when the unit is written as it is. The table
// behind it is computed when the library is compiled, never per request.
std::optional<utils::TextView> replacementFor(char16_t unit);

// The text with every unit that has a replacement replaced by it; the runs in between are copied
// whole.
utils::Text escapeString(utils::TextView text);

// The QXL text of a string literal: its written text decoded by the escapes of the language (with
// the literal's own quote character, the double quote when it records none), then escaped for
// QXL. Throws parser::exception::InvalidEscapeException, with the unknown location, for a "\u"
// escape whose digits are not hexadecimal; the translator turns that into its failure.
utils::Text reEscape(const parser::ast::StringNode& node);

// The same two texts appended to `out` as UTF-8, without a copy in between where the literal holds
// no backslash (its written text is then its value).
void appendEscaped(utils::Utf8Buffer& out, utils::TextView text);
void appendReEscaped(utils::Utf8Buffer& out, const parser::ast::StringNode& node);

} // namespace korvane::qxl

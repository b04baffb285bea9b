// Lower-casing of texts by the Unicode lowercase mapping, independent of any locale: the sort
// keys of names ("lower-cased under English rules") use it. The ASCII folding of names used
// elsewhere is utils::asciiToLower.
#pragma once

#include "utils/Text.h"

namespace korvane::utils {

// The code point's simple lowercase mapping (itself when it has none).
char32_t toLowerCodePoint(char32_t c);
// The text with every code point lower-cased; U+0130 becomes "i" followed by U+0307 (its full
// mapping). Unpaired surrogates are kept as they are.
Text toLowerCase(TextView text);

}  // namespace korvane::utils

// Text representation of the library: UTF-16 inside, UTF-8 only at the edges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::utils {

using Text = std::u16string;
using TextView = std::u16string_view;

// Decodes UTF-8 into UTF-16. Every maximal ill-formed subpart of the input (the longest prefix of a
// well-formed sequence that cannot be completed, or a single byte that cannot start one) becomes
// exactly one U+FFFD, the practice Unicode recommends. Overlong forms, encoded surrogates and
// values above U+10FFFF are ill-formed.
Text utf8ToUtf16(std::string_view input);

// Encodes UTF-16 into UTF-8. A lone surrogate becomes "?".
std::string utf16ToUtf8(TextView input);
// The same in two steps, for a caller that owns the output block: the length of the encoding,
// then the encoding written at `out` (room for utf8Length(input) bytes); returns the end.
size_t utf8Length(TextView input);
char* writeUtf8(TextView input, char* out);

// Widens ASCII text; only for literals and numbers the library writes itself.
Text ascii(std::string_view input);

// Decimal text of a number.
Text toText(int64_t value);

// ASCII-only case mapping; never consults the C locale.
char16_t asciiToLower(char16_t c);
char16_t asciiToUpper(char16_t c);
bool isAsciiLetter(char16_t c);
bool isAsciiDigit(char16_t c);

// FNV-1a over code units; structural hashes of the tree build on it.
size_t hashText(TextView text);
inline size_t hashCombine(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace korvane::utils

/*
 * Converts text between UTF-8 and UTF-16 and adds ASCII helpers, number text and a hash. Decoding
 * fills one block in a single pass; encoding takes two, with utf8Length() sizing the block and
 * writeUtf8() filling it unchecked, so both must class every unit alike. Each direction has a fast
 * path for runs of ASCII and a slow path for one character. Malformed input is replaced, never
 * reported.
 */
#include "utils/Text.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane::utils {

namespace {

static_assert(std::endian::native == std::endian::little, "the four-unit ASCII test reads units in order");

// Reads four code units at `p` as one word; true when all four are ASCII.
bool fourAscii(const char16_t* p, uint64_t& units) {
  std::memcpy(&units, p, sizeof units);
  // A unit is ASCII when its bits 7 to 15 are clear: 0x0041 passes, while 0x00E9 leaves 0x0080 and
  // fails.
  return (units & 0xFF80FF80FF80FF80ull) == 0;
}

} // namespace

Text utf8ToUtf16(std::string_view input) {
  // Every code unit takes at least one byte, so the text is written in place into a block as long
  // as the input and cut to its length at the end: no growth check per unit. Runs of ASCII are
  // widened sixteen (or eight) bytes a step.
  Text out;
  out.resize(input.size());
  char16_t* const first = out.data();
  char16_t* at = first;
  const auto* s = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (n - i >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      // The mask gathers the top bit of each of the sixteen bytes, so zero means that all are
      // ASCII.
      if (_mm_movemask_epi8(bytes) == 0) {
        const __m128i zero = _mm_setzero_si128();
        // Interleaving with zero bytes turns 0x41 into the unit 0x0041. Sixteen units fit, because
        // no more units than bytes have been written so far and sixteen input bytes remain.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), _mm_unpackhi_epi8(bytes, zero));
        at += 16;
        i += 16;
        continue;
      }
    }
#endif
    // Also catches eight ASCII bytes at the front of a block that failed the test of sixteen. If
    // this fails too, one character is decoded and the fast paths are tried again.
    if (n - i >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, s + i, sizeof bytes);
      if ((bytes & 0x8080808080808080ull) == 0) {
        for (int k = 0; k < 8; ++k)
          at[k] = s[i + k];
        at += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
      *at++ = b0;
      ++i;
      continue;
    }
    int need;
    uint32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80. Like stray
    // continuation bytes and F5 to FF, they end in the last branch as one U+FFFD each.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      cp = b0 & 0x0F;
      if (b0 == 0xE0)
        lo = 0xA0; // no overlong forms
      if (b0 == 0xED)
        hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      cp = b0 & 0x07;
      if (b0 == 0xF0)
        lo = 0x90; // no overlong forms
      if (b0 == 0xF4)
        hi = 0x8F; // nothing above U+10FFFF
    } else {
      *at++ = 0xFFFD;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      const unsigned char b = j < n ? s[j] : 0;
      const unsigned char min = k == 0 ? lo : 0x80;
      const unsigned char max = k == 0 ? hi : 0xBF;
      if (j >= n || b < min || b > max) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      // The bytes consumed so far form one maximal subpart.
      *at++ = 0xFFFD;
      // The byte that failed is not skipped but read again as a possible start: E2 82 41 gives one
      // U+FFFD and then "A".
      i = j;
      continue;
    }
    // U+1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten bits 0x200 give D83D DE00.
    if (cp >= 0x10000) {
      // Four bytes make two units.
      cp -= 0x10000;
      *at++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *at++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *at++ = static_cast<char16_t>(cp);
    }
    i = j;
  }
  out.resize(static_cast<size_t>(at - first));
  return out;
}

namespace {
bool isHighSurrogate(uint32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(uint32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

size_t utf8Length(TextView input) {
  const size_t n = input.size();
  size_t length = 0;
  uint64_t units;
  for (size_t i = 0; i < n; ++i) {
    while (i + 4 <= n && fourAscii(input.data() + i, units)) {
      length += 4;
      i += 4;
    }
    // The ASCII run may have ended exactly at the end of the input, where reading another unit
    // would be out of bounds.
    if (i == n)
      break;
    const uint32_t c = input[i];
    if (c < 0x80) {
      ++length;
    } else if (c < 0x800) {
      length += 2;
    } else if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(input[i + 1])) {
      length += 4;
      // Steps over the low half, which the four bytes already cover; the loop then moves on to the
      // next character.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      ++length; // "?"
    } else {
      length += 3;
    }
  }
  return length;
}

char* writeUtf8(TextView input, char* out) {
  const size_t n = input.size();
  uint64_t units;
  for (size_t i = 0; i < n; ++i) {
    while (i + 4 <= n && fourAscii(input.data() + i, units)) {
      // Squeezes out the zero upper bytes: 0x0044004300420041 becomes 0x44434241, stored in
      // little-endian order as "ABCD".
      const auto bytes = static_cast<uint32_t>((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                               ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
      std::memcpy(out, &bytes, sizeof bytes);
      out += 4;
      i += 4;
    }
    if (i == n)
      break;
    uint32_t c = input[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(input[i + 1])) {
      // Reverses the split into halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (input[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      *out++ = '?';
      continue;
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // No terminating zero is written; the end pointer is how the caller learns where the text stops.
  return out;
}

std::string utf16ToUtf8(TextView input) {
  std::string out(utf8Length(input), '\0');
  writeUtf8(input, out.data());
  return out;
}

Text ascii(std::string_view input) {
  // Each byte is converted by itself, not decoded, so a byte of 0x80 or more would not give the
  // character it belongs to.
  return Text(input.begin(), input.end());
}

Text toText(int64_t value) {
  return ascii(std::to_string(value));
}

char16_t asciiToLower(char16_t c) {
  // The cases lie 32 apart, so "A" (65) becomes "a" (97). Accented and other non-ASCII letters
  // come back unchanged.
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}
char16_t asciiToUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}
bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

size_t hashText(TextView text) {
  uint64_t h = 1469598103934665603ULL;
  for (char16_t c : text) {
    // A whole 16-bit unit is mixed in per step, not its two bytes in turn, and the product wraps
    // modulo 2^64.
    h ^= static_cast<uint64_t>(c);
    h *= 1099511628211ULL;
  }
  return static_cast<size_t>(h);
}

} // namespace korvane::utils

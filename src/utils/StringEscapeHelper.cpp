#include "utils/StringEscapeHelper.h"

#include "parser/exception/Exceptions.h"

namespace korvane::utils::StringEscapeHelper {

namespace {

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return -1;
}

// Whether the four units from `pos` are hexadecimal digits; their value in `out`.
bool readHex4(TextView text, size_t pos, char16_t& out) {
  // Checked before any unit is read, so a text that ends early gives false and `out` stays
  // untouched.
  if (pos + 4 > text.size())
    return false;
  unsigned value = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0)
      return false;
    // For "00e9" the value goes 0, 0, 14, 233 (0xE9). Four digits reach at most 0xFFFF, so the
    // cast below loses nothing.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  out = static_cast<char16_t>(value);
  return true;
}

} // namespace

Text unescapeString(TextView text, char16_t quote, const parser::location::TarnelLocation& location) {
  Text out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    // A backslash in the last position has no partner to read, so it is copied like an ordinary
    // unit.
    if (c != u'\\' || i + 1 == text.size()) {
      out += c;
      ++i;
      continue;
    }
    const char16_t next = text[i + 1];
    i += 2;
    // Tested ahead of the switch, so the quote wins whatever character it is.
    if (next == quote) {
      out += quote;
      continue;
    }
    switch (next) {
    case u'\\':
    case u'/':
    case u'$':
      out += next;
      break;
    case u'n':
      out += u'\n';
      break;
    case u'r':
      out += u'\r';
      break;
    case u't':
      out += u'\t';
      break;
    case u'f':
      out += u'\f';
      break;
    case u'b':
      out += u'\b';
      break;
    case u'u': {
      char16_t unit;
      if (!readHex4(text, i, unit)) {
        const TextView taken = text.substr(i, 4);
        throw parser::exception::InvalidEscapeException(u"Unicode", u"\\u" + Text(taken), Text(text),
                                                        location);
      }
      out += unit;
      i += 4;
      break;
    }
    default:
      out += u'\\';
      out += next;
      break;
    }
  }
  return out;
}

Text escapeString(TextView text, char16_t quote, bool wrap) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  Text out;
  out.reserve(text.size() + 2);
  if (wrap)
    out += quote;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == quote) {
      out += u'\\';
      out += quote;
      continue;
    }
    // A continue in here goes on to the next unit of the loop; only the default case reaches the
    // non-printable test below.
    switch (c) {
    case u'\b':
      out += u"\\b";
      continue;
    case u'\t':
      out += u"\\t";
      continue;
    case u'\n':
      out += u"\\n";
      continue;
    case u'\f':
      out += u"\\f";
      continue;
    case u'\r':
      out += u"\\r";
      continue;
    case u'$':
      out += u"\\$";
      continue;
    case u'\\': {
      // An escape "\uXXXX" already in the value passes through: its backslash stays single and
      // the five units after it are written as they are by the next steps.
      char16_t ignored;
      const bool unicodeEscape = i + 1 < text.size() && text[i + 1] == u'u' && readHex4(text, i + 2, ignored);
      out += unicodeEscape ? u"\\" : u"\\\\";
      continue;
    }
    default:
      break;
    }
    if (isNonPrintableCharacter(c)) {
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(c >> shift) & 0xF];
      continue;
    }
    out += c;
  }
  if (wrap)
    out += quote;
  return out;
}

// Surrogates (0xD800 to 0xDFFF) fall in none of these ranges, so both halves of a pair are written
// unchanged.
bool isNonPrintableCharacter(char16_t c) {
  return c <= 0x001F || (c >= 0x007F && c <= 0x009F) || c == 0x00AD || (c >= 0x0600 && c <= 0x0604) ||
         c == 0x070F || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x200C && c <= 0x200F) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || c >= 0xFFF0;
}

} // namespace korvane::utils::StringEscapeHelper

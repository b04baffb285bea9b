/*
 * Reads, compares, hashes and prints three-part versions. Parsing runs left to right over one
 * shared position: each reader advances it past what it accepts, and fromString requires it to end
 * exactly at the end of the text. A reader that fails may leave the position moved, so fromString
 * gives up at the first failure.
 */
#include "versioncheck/SVersion.h"

#include <limits>

namespace korvane::versioncheck {

namespace {

// "." and "+" are left out, which is what ends an identifier at a separator or at the build part.
bool isIdentifierUnit(char16_t c) {
  return utils::isAsciiLetter(c) || utils::isAsciiDigit(c) || c == u'-';
}

// A numeric part: "0" or a digit run without leading zero, read into a 32-bit value.
bool readNumber(utils::TextView text, size_t& pos, int32_t& out) {
  const size_t start = pos;
  int64_t value = 0;
  while (pos < text.size() && utils::isAsciiDigit(text[pos])) {
    value = value * 10 + (text[pos] - u'0');
    // Testing after every digit keeps the 64-bit value from overflowing on long runs: "2147483647"
    // is read, "2147483648" fails at its last digit.
    if (value > std::numeric_limits<int32_t>::max())
      return false;
    ++pos;
  }
  if (pos == start)
    return false;
  if (text[start] == u'0' && pos - start > 1)
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Dot-separated, non-empty identifiers of letters, digits and "-". In a pre-release part an
// identifier made of digits only must not have a leading zero.
bool readIdentifiers(utils::TextView text, size_t& pos, bool numericWithoutLeadingZero) {
  while (true) {
    const size_t start = pos;
    bool allDigits = true;
    while (pos < text.size() && isIdentifierUnit(text[pos])) {
      allDigits = allDigits && utils::isAsciiDigit(text[pos]);
      ++pos;
    }
    // Also catches a trailing or doubled dot, as in "rc." or "rc..1".
    if (pos == start)
      return false;
    // "01" is refused in a pre-release part, but "0" and "01a" pass.
    if (numericWithoutLeadingZero && allDigits && text[start] == u'0' && pos - start > 1)
      return false;
    if (pos < text.size() && text[pos] == u'.') {
      ++pos;
      continue;
    }
    return true;
  }
}

} // namespace

std::optional<SVersion> SVersion::fromString(utils::TextView text) {
  size_t pos = 0;
  int32_t parts[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != u'.')
        return std::nullopt;
      ++pos;
    }
    if (!readNumber(text, pos, parts[i]))
      return std::nullopt;
  }
  if (pos < text.size() && text[pos] == u'-') {
    ++pos;
    if (!readIdentifiers(text, pos, true))
      return std::nullopt;
  }
  // Tested after "-", because a build part may itself contain "-": in "1.2.3+5-a" all of "5-a" is
  // build.
  if (pos < text.size() && text[pos] == u'+') {
    ++pos;
    if (!readIdentifiers(text, pos, false))
      return std::nullopt;
  }
  if (pos != text.size())
    return std::nullopt;
  // The optional parts are dropped, so "2.5.0-rc.1" gives a version equal to 2.5.0.
  return SVersion(parts[0], parts[1], parts[2]);
}

// Parts compare as numbers, so 2.10.0 is greater than 2.9.5. `orEqual` matters only once major and
// minor are equal.
bool SVersion::greater(const SVersion& other, bool orEqual) const {
  if (mayor != other.mayor)
    return mayor > other.mayor;
  if (minor != other.minor)
    return minor > other.minor;
  return orEqual ? patch >= other.patch : patch > other.patch;
}

size_t SVersion::hash() const {
  // Covers the same three fields as operator==, so equal versions hash alike.
  size_t h = utils::hashCombine(0x5e, static_cast<size_t>(static_cast<uint32_t>(mayor)));
  h = utils::hashCombine(h, static_cast<size_t>(static_cast<uint32_t>(minor)));
  return utils::hashCombine(h, static_cast<size_t>(static_cast<uint32_t>(patch)));
}

utils::Text SVersion::toString() const {
  return u"SVersion(" + utils::toText(mayor) + u"," + utils::toText(minor) + u"," + utils::toText(patch) +
         u")";
}

} // namespace korvane::versioncheck

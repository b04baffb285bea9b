/*
 * Turns the text of a number literal into a sign, significant digits and a power of ten, and
 * orders two such values without doing arithmetic on them. parse strips zeros at both ends, so
 * each value has a single representation; the field-by-field operator== relies on that. compare
 * settles the signs first and leaves equal signs to compareMagnitude.
 */
#include "ts/DecimalNumber.h"

namespace korvane::ts {

namespace {
bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
} // namespace

std::optional<DecimalNumber> DecimalNumber::parse(utils::TextView text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
    negative = text[i++] == u'-';
  utils::Text digits;
  int64_t fractionDigits = 0;
  bool point = false;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (isDigit(c)) {
      anyDigit = true;
      if (point)
        ++fractionDigits;
      // A skipped zero after the point has still been counted in fractionDigits: 0.05 keeps the
      // digit 5 with two fraction digits.
      if (c != u'0' || !digits.empty())
        digits.push_back(c); // leading zeros are not significant
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit)
    return std::nullopt;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
      negativeExponent = text[i++] == u'-';
    // Catches only a text that ends here; for 1ex the loop below reads nothing and the length
    // check after it rejects the text.
    if (i == text.size())
      return std::nullopt;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      const int64_t digit = text[i] - u'0';
      // Each digit is added with the exponent's sign already applied, so the lowest int64 value is
      // reachable although it has no positive counterpart.
      if (__builtin_mul_overflow(exponent, int64_t{10}, &exponent) ||
          __builtin_add_overflow(exponent, negativeExponent ? -digit : digit, &exponent))
        return std::nullopt;
    }
  }
  if (i != text.size())
    return std::nullopt;
  // The scale of the last written digit, then of the last significant one.
  int64_t scale = 0;
  // For 12.50e3 the digits are 1250 and the scale is 3 - 2 = 1; dropping one trailing zero leaves
  // 125 and scale 2.
  if (__builtin_sub_overflow(exponent, fractionDigits, &scale))
    return std::nullopt;
  size_t trailing = 0;
  while (trailing < digits.size() && digits[digits.size() - 1 - trailing] == u'0')
    ++trailing;
  digits.resize(digits.size() - trailing);
  // Zero loses its sign and scale, which makes -0, 0.00 and 0e5 equal.
  if (digits.empty())
    return DecimalNumber(false, utils::Text(), 0);
  if (__builtin_add_overflow(scale, static_cast<int64_t>(trailing), &scale))
    return std::nullopt;
  return DecimalNumber(negative, std::move(digits), scale);
}

int DecimalNumber::compareMagnitude(const DecimalNumber& other) const {
  // Zero has no leading digit to place: the sums below would give it 0 and rank it above 0.05,
  // which gets -1.
  if (isZero() || other.isZero())
    return (isZero() ? 0 : 1) - (other.isZero() ? 0 : 1);
  // The power of ten just above the leading digit decides first.
  const __int128 top = static_cast<__int128>(exponent_) + static_cast<__int128>(digits_.size());
  // The sum is taken in 128 bits because an exponent near the int64 limit plus the digit count
  // could overflow.
  const __int128 otherTop =
      static_cast<__int128>(other.exponent_) + static_cast<__int128>(other.digits_.size());
  if (top != otherTop)
    return top < otherTop ? -1 : 1;
  // Same leading position: digit by digit, a missing digit counting as zero.
  const size_t n = std::max(digits_.size(), other.digits_.size());
  // Digits line up from the left: 125 and 130 (digits 13, exponent 1) both have top 3, and 2 < 3
  // decides.
  for (size_t k = 0; k < n; ++k) {
    const char16_t a = k < digits_.size() ? digits_[k] : u'0';
    const char16_t b = k < other.digits_.size() ? other.digits_[k] : u'0';
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}

int DecimalNumber::compare(const DecimalNumber& other) const {
  const int sign = isZero() ? 0 : (negative_ ? -1 : 1);
  const int otherSign = other.isZero() ? 0 : (other.negative_ ? -1 : 1);
  if (sign != otherSign)
    return sign < otherSign ? -1 : 1;
  const int magnitude = compareMagnitude(other);
  // Of two negative numbers the one with the larger magnitude is the smaller.
  return sign < 0 ? -magnitude : magnitude;
}

bool DecimalNumber::literalsEqual(utils::TextView a, utils::TextView b) {
  const std::optional<DecimalNumber> x = parse(a);
  if (!x)
    return a == b;
  const std::optional<DecimalNumber> y = parse(b);
  return y ? *x == *y : a == b;
}

} // namespace korvane::ts

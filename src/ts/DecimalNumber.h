// An exact decimal number parsed from the text of a number literal: an optional sign + or -,
// digits with at most one decimal point and at least one digit in all, then optionally e or E,
// an optional sign and one or more digits; nothing else. The value is kept as its sign, its
// significant digits (no leading or trailing zeros; none for zero) and the power of ten of the
// last digit, so numbers compare by value whatever the notation (1.0 = 1 = 1e0, 1e1 = 10)
// without arbitrary-precision arithmetic. An exponent (or a resulting power of ten) outside
// int64 does not parse.
#pragma once

#include <cstdint>
#include <optional>

#include "utils/Text.h"

namespace korvane::ts {

class DecimalNumber {
 public:
  static std::optional<DecimalNumber> parse(utils::TextView text);

  bool isZero() const { return digits_.empty(); }
  bool isNegative() const { return negative_; }
  // The significant digits, most significant first.
  const utils::Text& digits() const { return digits_; }
  // The power of ten of the last significant digit (0 for zero).
  int64_t exponent() const { return exponent_; }

  // Negative, zero or positive as this number is below, equal to or above the other.
  int compare(const DecimalNumber& other) const;
  bool operator==(const DecimalNumber& other) const {
    return negative_ == other.negative_ && exponent_ == other.exponent_ && digits_ == other.digits_;
  }

  // Two number literal texts compared by value when both parse, else code unit by code unit.
  static bool literalsEqual(utils::TextView a, utils::TextView b);

 private:
  DecimalNumber(bool negative, utils::Text digits, int64_t exponent)
      : digits_(std::move(digits)), exponent_(exponent), negative_(negative) {}
  // Compares the magnitudes.
  int compareMagnitude(const DecimalNumber& other) const;

  utils::Text digits_;
  int64_t exponent_;
  bool negative_;
};

} // namespace korvane::ts

// A language version (major, minor): the version a script declares, the version the compiler
// implements and the version a grammar rule needs.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "utils/Text.h"

namespace korvane::utils {

class KorvaneVersion {
 public:
  constexpr KorvaneVersion(int32_t major, int32_t minor) : major{major}, minor{minor} {}

  // Reads "major.minor", each an optionally signed decimal integer; further "."-separated parts
  // are ignored ("2.7.3" is 2.7). Absent for a text without a minor part, with a part that is not
  // a number, or with a number that does not fit in 32 bits: the caller reports it.
  static std::optional<KorvaneVersion> parse(TextView text);

  // -1, 0 or 1: major first, then minor.
  int compare(const KorvaneVersion& other) const;
  std::strong_ordering operator<=>(const KorvaneVersion& other) const = default;
  bool operator==(const KorvaneVersion& other) const = default;

  size_t hash() const;
  // "2.7"
  Text toString() const;

  int32_t major;
  int32_t minor;
};

} // namespace korvane::utils

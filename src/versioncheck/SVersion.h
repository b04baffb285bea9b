// A three-part language version (major, minor, patch), as written in `@Since(version = "2.4.0")`
// on library declarations and carried by the since mark.
#pragma once

#include <cstdint>
#include <optional>

#include "utils/Text.h"

namespace korvane::versioncheck {

class SVersion {
 public:
  constexpr SVersion(int32_t mayor, int32_t minor, int32_t patch)
      : mayor{mayor}, minor{minor}, patch{patch} {}

  // Language versions the language-level check names: 2.3.0, and 2.5.0, the version that brought
  // type schemas, type selectors, literal types, updates and "<~".
  static const SVersion _230;
  static const SVersion _250;

  // Reads a semantic version "major.minor.patch", optionally followed by "-pre.release" and
  // "+build" parts, which are accepted and ignored. Numbers have no leading zeros; no blanks, no
  // "v" prefix, no two-part versions. Text that does not match, or whose numbers do not fit in 32
  // bits, gives no version.
  static std::optional<SVersion> fromString(utils::TextView text);

  // Compares major, then minor, then patch; `orEqual` admits an equal version.
  bool greater(const SVersion& other, bool orEqual) const;

  bool operator==(const SVersion& other) const = default;
  size_t hash() const;
  // "SVersion(2,3,0)"
  utils::Text toString() const;

  int32_t mayor;
  int32_t minor;
  int32_t patch;
};

inline constexpr SVersion SVersion::_230{2, 3, 0};
inline constexpr SVersion SVersion::_250{2, 5, 0};

} // namespace korvane::versioncheck

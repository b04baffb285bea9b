// The options of the type printer: one immutable record of sixteen settings, and the builder from
// which the message configurations are made. Configurations are plain values; the shared ones are
// built once and only read afterwards, so any thread may print with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "utils/Text.h"

namespace korvane::utils {

// The fields stand in constructor order, so a positional brace list builds the record as the
// sixteen-argument constructor would; copy() makes a variant of a configuration.
struct TarnelTypeEmitterConfig {
  bool prettyPrint = false;
  bool nameOnly = false;
  bool generateMultiTypes = false; // carried along; nothing consults it
  bool skipMetadataConstraints = false;
  bool emptyObjectWithText = false;
  bool useLiteralType = false;
  bool skipRecursive = false;
  bool simplifyTypes = false;
  bool printTypeBounds = false;
  bool printFunctionConstrains = false;
  bool printTypeParamInstanceId = false;
  bool printConstrains = false;
  std::vector<Text> tarnelTypeMetadataToIgnore;
  bool skipTarnelTypeMetadata = false;
  bool followReference = false;
  std::optional<int32_t> maxDepth;

  bool operator==(const TarnelTypeEmitterConfig&) const = default;
  size_t hash() const;
  // "TarnelTypeEmitterConfig(" and the sixteen values in order, comma-separated, then ")".
  Text toString() const;

  // A copy with the chosen fields replaced: change receives the copy and sets what differs.
  template <class Change> TarnelTypeEmitterConfig copy(Change&& change) const {
    TarnelTypeEmitterConfig out = *this;
    change(out);
    return out;
  }

  // The default text of every type: pretty, literal values, type bounds, references followed, no
  // metadata, depth 10.
  static const TarnelTypeEmitterConfig& defaultText();
  // The type arguments inside a reference's type name: the default text, labels preferred.
  static const TarnelTypeEmitterConfig& referenceArgument();
  // The key name of a property: literal values, references followed, no depth limit.
  static const TarnelTypeEmitterConfig& keyName();
};

struct TarnelTypeEmitterConfigHash {
  size_t operator()(const TarnelTypeEmitterConfig& config) const { return config.hash(); }
};

// Twelve settings; build() adds printTypeParamInstanceId and printConstrains off, followReference on
// and no depth limit, whatever the settings.
struct TarnelTypeEmitterConfigBuilder {
  bool prettyPrint = false;
  bool nameOnly = false;
  bool generateMultiTypes = false;
  bool skipMetadataConstraints = false;
  std::vector<Text> tarnelTypeMetadataToIgnore;
  bool emptyObjectWithText = false;
  bool useLiteralType = false;
  bool skipRecursive = false;
  bool simplifiedTypes = false;
  bool printTypeBounds = false;
  bool printFunctionConstrains = false;
  bool skipTarnelTypeMetadata = false;

  TarnelTypeEmitterConfig build() const;
};

} // namespace korvane::utils

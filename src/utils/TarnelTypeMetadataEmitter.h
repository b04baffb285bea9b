// Metadata entries of types printed in the language's literal notation: strings escaped and quoted,
// dates between bars, regular expressions between slashes, arrays on one line, objects of two or
// more properties broken one property a line when pretty printing.
#pragma once

#include "codegen/StringCodeWriter.h"
#include "utils/Text.h"

namespace korvane::ts {
class Metadata;
class MetadataValue;
} // namespace korvane::ts

namespace korvane::utils {

struct TarnelTypeMetadataEmitterConfig {
  bool prettyPrint = false;

  static TarnelTypeMetadataEmitterConfig apply(bool prettyPrint) {
    return TarnelTypeMetadataEmitterConfig{prettyPrint};
  }
  bool operator==(const TarnelTypeMetadataEmitterConfig&) const = default;
  // "TarnelTypeMetadataEmitterConfig(true)" or "(false)".
  Text toString() const;
};

// Stateless beyond its configuration: one instance prints any number of entries.
class TarnelTypeMetadataEmitter {
 public:
  explicit TarnelTypeMetadataEmitter(TarnelTypeMetadataEmitterConfig config) : config_(config) {}

  const TarnelTypeMetadataEmitterConfig& config() const { return config_; }
  // The quoted name, ": " and the value, counted from indentation level 0.
  Text toString(const ts::Metadata& entry) const;
  // One value at the writer's position; objects raise the writer's level around their properties.
  void printMetadataValue(codegen::StringCodeWriter& writer, const ts::MetadataValue& value) const;

 private:
  TarnelTypeMetadataEmitterConfig config_;
};

} // namespace korvane::utils

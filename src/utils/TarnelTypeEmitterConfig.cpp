/*
 * Hashes and prints type-printer configurations and makes the ready-made ones. hash() and
 * toString() each go through their own hand-written list of fields, so a new field has to be added
 * to both, while the defaulted comparison picks it up by itself. The shared configurations are
 * function-local statics: the first call builds one from a changed copy, and later calls return
 * the same object. The builder fills the record through a positional list instead.
 */
#include "utils/TarnelTypeEmitterConfig.h"

#include <functional>

namespace korvane::utils {

namespace {
// The order of calls counts: starting from 17, a set flag gives 17 * 31 + 1231 = 1758 and a clear
// one 1764. Unsigned overflow wraps, so a long list of names is no problem.
size_t mix(size_t seed, size_t value) {
  return seed * 31u + value;
}
Text flag(bool value) {
  return value ? Text(u"true") : Text(u"false");
}
} // namespace

size_t TarnelTypeEmitterConfig::hash() const {
  const bool flags[] = {prettyPrint,
                        nameOnly,
                        generateMultiTypes,
                        skipMetadataConstraints,
                        emptyObjectWithText,
                        useLiteralType,
                        skipRecursive,
                        simplifyTypes,
                        printTypeBounds,
                        printFunctionConstrains,
                        printTypeParamInstanceId,
                        printConstrains,
                        skipTarnelTypeMetadata,
                        followReference};
  size_t h = 17;
  for (bool f : flags)
    h = mix(h, f ? 1231u : 1237u);
  for (const Text& name : tarnelTypeMetadataToIgnore)
    h = mix(h, hashText(name));
  // The added 1 keeps depth 0, which contributes 1, apart from no limit, which contributes 0.
  return mix(h, maxDepth ? static_cast<size_t>(static_cast<uint32_t>(*maxDepth)) + 1u : 0u);
}

Text TarnelTypeEmitterConfig::toString() const {
  Text s = u"TarnelTypeEmitterConfig(";
  for (bool f : {prettyPrint, nameOnly, generateMultiTypes, skipMetadataConstraints, emptyObjectWithText,
                 useLiteralType, skipRecursive, simplifyTypes, printTypeBounds, printFunctionConstrains,
                 printTypeParamInstanceId, printConstrains})
    s += flag(f) + u",";
  // An empty list prints as List(). Names are joined by a comma and a space and are not escaped,
  // while the values around the list are separated by a bare comma.
  s += u"List(";
  for (size_t i = 0; i < tarnelTypeMetadataToIgnore.size(); ++i) {
    if (i > 0)
      s += u", ";
    s += tarnelTypeMetadataToIgnore[i];
  }
  s += u")," + flag(skipTarnelTypeMetadata) + u"," + flag(followReference) + u",";
  if (maxDepth) {
    const std::string digits = std::to_string(*maxDepth);
    s += u"Some(" + Text(digits.begin(), digits.end()) + u")";
  } else {
    s += u"None";
  }
  return s + u")";
}

const TarnelTypeEmitterConfig& TarnelTypeEmitterConfig::defaultText() {
  static const TarnelTypeEmitterConfig config =
      TarnelTypeEmitterConfig().copy([](TarnelTypeEmitterConfig& c) {
        c.prettyPrint = c.generateMultiTypes = c.useLiteralType = c.printTypeBounds = true;
        c.skipTarnelTypeMetadata = c.followReference = true;
        c.maxDepth = 10;
      });
  return config;
}

const TarnelTypeEmitterConfig& TarnelTypeEmitterConfig::referenceArgument() {
  // Calling defaultText() here builds it first if need be, so a change to the default text carries
  // over.
  static const TarnelTypeEmitterConfig config =
      defaultText().copy([](TarnelTypeEmitterConfig& c) { c.nameOnly = true; });
  return config;
}

const TarnelTypeEmitterConfig& TarnelTypeEmitterConfig::keyName() {
  static const TarnelTypeEmitterConfig config = TarnelTypeEmitterConfig().copy(
      [](TarnelTypeEmitterConfig& c) { c.generateMultiTypes = c.useLiteralType = c.followReference = true; });
  return config;
}

TarnelTypeEmitterConfig TarnelTypeEmitterConfigBuilder::build() const {
  // Position alone ties a value to its field, and the two orders differ: the ignore list is fifth
  // in the builder but thirteenth in the record. Two swapped bools would still compile.
  return TarnelTypeEmitterConfig{prettyPrint,
                                 nameOnly,
                                 generateMultiTypes,
                                 skipMetadataConstraints,
                                 emptyObjectWithText,
                                 useLiteralType,
                                 skipRecursive,
                                 simplifiedTypes,
                                 printTypeBounds,
                                 printFunctionConstrains,
                                 false,
                                 false,
                                 tarnelTypeMetadataToIgnore,
                                 skipTarnelTypeMetadata,
                                 true,
                                 std::nullopt};
}

} // namespace korvane::utils

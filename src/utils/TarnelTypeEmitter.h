// The type printer: a type value as Korvane type-expression text.
//
// One printer serves one printed text. It numbers the namespaces of the key names it prints (ns0,
// ns1, ... in first-use order) and appends their declarations after the text; it records the
// references it prints by name. The recursive print appends to one writer and returns nothing, so
// the text is built once, by the top-level toString. Named references are followed under a
// recursion guard made for each top-level print; a cycle prints the reference's name. Printing
// never fails and never loops: past the configuration's depth, and past an internal depth that
// also bounds configurations without one, a type prints as "...".
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codegen/StringCodeWriter.h"
#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"
#include "utils/TarnelTypeEmitterConfig.h"
#include "utils/Text.h"

namespace korvane::ts {
class ObjectType;
class FunctionType;
class SimpleReferenceType;
class CombinationType;
class VariableConstraint;
class VariableConstraints;
} // namespace korvane::ts

namespace korvane::utils {

class TarnelTypeEmitter {
 public:
  // Per top-level print: the text already made for each followed reference's target.
  using Guard = ts::RecursionDetector<Text>;

  // The settings of message texts, shared and never changed; MESSAGE_CONFIG is what the builder
  // builds.
  static const TarnelTypeEmitterConfigBuilder DEFAULT_MESSAGE_CONFIG_BUILDER;
  static const TarnelTypeEmitterConfig MESSAGE_CONFIG;
  // Types nested deeper than this print as "..." whatever the configuration: it ends the print of
  // a type whose references resolve to new values at every level, and bounds the stack.
  static constexpr int32_t MAX_PRINT_DEPTH = 200;

  explicit TarnelTypeEmitter(TarnelTypeEmitterConfig config) : config_(std::move(config)) {}

  // A fresh printer on the configuration with the two flags and skipTarnelTypeMetadata given,
  // literal values, type bounds, constraint blocks, references followed, no depth limit.
  static Text toString(const ts::TarnelType& type, bool prettyPrint, bool nameOnly,
                       bool skipTarnelTypeMetadata);

  const TarnelTypeEmitterConfig& config() const { return config_; }
  // The whole text of a type, then the declarations of the namespaces it used.
  Text toString(const ts::TarnelType& type, bool insideKey);
  // Appends the type's text at `depth` (0 for the top-level type).
  void generate(const ts::TarnelType& type, codegen::StringCodeWriter& writer, Guard& guard, bool insideKey,
                int32_t depth);
  // "<", the type one level deeper with line breaks ignored, ">". The flag is cleared after, not
  // restored.
  codegen::StringCodeWriter& printTypeParameter(const ts::TarnelType& type, codegen::StringCodeWriter& writer,
                                                Guard& guard, bool insideKey, int32_t depth);
  // The prefix of the namespace URI, assigned on first use.
  const Text& getPrefixFor(TextView uri);
  // No property, or one whose value holds no object of two or more properties.
  static bool inlineObject(const ts::PropertyList& properties);
  static bool isSimpleType(const ts::TarnelType& type);
  // The metadata entries that print: none when metadata is skipped or for a dynamic type
  // parameter, else the type's entries whose names are not ignored.
  ts::MetadataList filterTarnelTypeMetadata(const ts::TarnelType& type) const;
  // Takes over the other printer's maps; its entries replace those of the same key.
  void mergeEmitterMetadata(const TarnelTypeEmitter& other);
  // The match block of a Boolean's flow constraints, when printConstrains is set.
  codegen::StringCodeWriter& printConstrains(codegen::StringCodeWriter& writer,
                                             const ts::VariableConstraints& constraints);
  static Text constrainToString(const ts::VariableConstraint& constraint);

  // Names printed by reference: emittedTypes is only consulted; typesToEmit records every reference
  // printed by name, with its target.
  std::unordered_map<Text, const ts::TarnelType*> emittedTypes;
  std::unordered_map<Text, const ts::TarnelType*> typesToEmit;
  // URI -> prefix, in first-use order.
  const std::vector<std::pair<Text, Text>>& namespaces() const { return namespaces_; }

 private:
  void printKind(const ts::TarnelType& type, codegen::StringCodeWriter& writer, Guard& guard, bool insideKey,
                 int32_t depth, bool parenthesise);
  void printObject(const ts::ObjectType& object, codegen::StringCodeWriter& writer, Guard& guard,
                   bool insideKey, int32_t depth);
  void printCombination(const ts::CombinationType& combination, TextView separator, bool simplify,
                        codegen::StringCodeWriter& writer, Guard& guard, bool insideKey, int32_t depth);
  void printFunction(const ts::FunctionType& function, codegen::StringCodeWriter& writer, Guard& guard,
                     bool insideKey, int32_t depth);
  void printReference(const ts::SimpleReferenceType& reference, codegen::StringCodeWriter& writer,
                      Guard& guard, bool insideKey, int32_t depth);
  Text followedReferenceText(const ts::SimpleReferenceType& reference, ts::TarnelType* target, Guard& guard,
                             bool insideKey, int32_t depth);
  void printName(TextView name, codegen::StringCodeWriter& writer);
  void printBlocks(const ts::MetadataConstraintList& constraints, const ts::MetadataList& metadata,
                   codegen::StringCodeWriter& writer);

  TarnelTypeEmitterConfig config_;
  std::vector<std::pair<Text, Text>> namespaces_;
  std::unordered_map<Text, size_t> namespaceIndex_;
};

} // namespace korvane::utils

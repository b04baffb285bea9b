// The function types through which operators and selectors are typed as calls: 24 definitions,
// each a group of overloads (an operand of another kind fails the call like any call). The
// overloads whose result no signature states carry a custom result-type resolver. Made once per
// process in the static type store and never written: call typing copies what it marks.
#pragma once

#include <array>

#include "utils/Text.h"

namespace korvane::grammar {
class OpIdentifier;
}
namespace korvane::ts {
class FunctionType;
}

namespace korvane::sdk {

class SystemFunctionDefinitions {
 public:
  static constexpr size_t COUNT = 24;

  // The definitions in their fixed order; each FunctionType is named after its definition
  // ("addition", "multiply", ...).
  static const SystemFunctionDefinitions& instance();

  const std::array<ts::FunctionType*, COUNT>& all() const { return all_; }
  // The definition of the name, or null.
  ts::FunctionType* byName(utils::TextView name) const;
  // The definition an operator node of this identity is typed with; null for the operators typed
  // by rules of their own (`==`, `!=`, `~=`, `is`, `as`).
  ts::FunctionType* forOperator(const grammar::OpIdentifier& op) const;

  ts::FunctionType* addition() const { return all_[0]; }
  ts::FunctionType* multiply() const { return all_[1]; }
  ts::FunctionType* divide() const { return all_[2]; }
  ts::FunctionType* minusOps() const { return all_[3]; }
  ts::FunctionType* rightShift() const { return all_[4]; }
  ts::FunctionType* leftShift() const { return all_[5]; }
  ts::FunctionType* comparator() const { return all_[6]; }
  ts::FunctionType* metadataInjector() const { return all_[7]; }
  ts::FunctionType* schemaSelector() const { return all_[8]; }
  ts::FunctionType* valueSelectorOps() const { return all_[9]; }
  ts::FunctionType* objectKeyValueSelectorOps() const { return all_[10]; }
  ts::FunctionType* descendantsSelectorOps() const { return all_[11]; }
  ts::FunctionType* multiValueSelectorOps() const { return all_[12]; }
  ts::FunctionType* attributeSelectorOps() const { return all_[13]; }
  ts::FunctionType* multiAttributeSelectorOps() const { return all_[14]; }
  ts::FunctionType* rangeSelectorOps() const { return all_[15]; }
  ts::FunctionType* indexSelectorOps() const { return all_[16]; }
  ts::FunctionType* filterSelector() const { return all_[17]; }
  ts::FunctionType* minusUnary() const { return all_[18]; }
  ts::FunctionType* allSchemaSelector() const { return all_[19]; }
  ts::FunctionType* allAttributes() const { return all_[20]; }
  ts::FunctionType* namespaceSelector() const { return all_[21]; }
  ts::FunctionType* notUnary() const { return all_[22]; }
  ts::FunctionType* dynamicSelectorOps() const { return all_[23]; }

 private:
  SystemFunctionDefinitions();
  std::array<ts::FunctionType*, COUNT> all_;
};

} // namespace korvane::sdk

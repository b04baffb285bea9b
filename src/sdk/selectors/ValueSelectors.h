// The selectors of values by key name or position: `.a` (ValueSelectorCustomTypeResolver), `.*a`
// (MultiValueSelectorCustomTypeResolver), the index on an object
// (ObjectIndexSelectorCustomTypeResolver), and the fields of date and time values
// (ZonedInstantValueSelectorTypeResolver). Each is one shared, stateless instance.
#pragma once

#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"

namespace korvane::sdk {

// `.a`: the value of the first property whose key name is selected by the name (a name without
// namespace selects on the local name alone), else of the first pattern property. A closed object
// without either records PropertyNotDefined and misses for certain; an open one misses silently.
// The any-name (a String operand without literal) gives every value, optional, when the object is
// closed or has a pattern property.
class ValueSelectorCustomTypeResolver final : public BaseValueSelectorCustomTypeResolver {
 public:
  static const ValueSelectorCustomTypeResolver& instance();
  SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                         ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                         bool overArray) const override;
  constexpr ValueSelectorCustomTypeResolver() = default;
};

// `.*a`: an array of the value of the first property whose key name selects the name (a key
// without namespace is found by any namespace of the selector); pattern properties never match;
// misses never record anything. Over an array the element's result is not wrapped again.
class MultiValueSelectorCustomTypeResolver final : public BaseValueSelectorCustomTypeResolver {
 public:
  static const MultiValueSelectorCustomTypeResolver& instance();
  SelectionResult resolveSelectionOverArray(ts::TarnelType* selectorType,
                                            ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                                            ts::TarnelType* elementType) const override;
  SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                         ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                         bool overArray) const override;
  constexpr MultiValueSelectorCustomTypeResolver() = default;
};

// An index on an object: any property's value. A closed object with properties (or any object
// with a pattern property) gives its values unified, optional (Any when they differ); a closed
// empty object misses for certain; an open one without pattern property misses openly.
class ObjectIndexSelectorCustomTypeResolver final : public BaseValueSelectorCustomTypeResolver {
 public:
  static const ObjectIndexSelectorCustomTypeResolver& instance();
  SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                         ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                         bool overArray) const override;
  constexpr ObjectIndexSelectorCustomTypeResolver() = default;
};

// A field of a date or time value (argument 1 names it): Number for the numeric fields ("year",
// "month", "day", "hour", "minutes", "seconds", "milliseconds", "nanoseconds", "dayOfWeek",
// "dayOfYear", "quarter", "offsetSeconds"), a TimeZone for "timezone", Any for every other name
// and for an operand that names nothing.
class ZonedInstantValueSelectorTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const ZonedInstantValueSelectorTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  constexpr ZonedInstantValueSelectorTypeResolver() = default;
};

} // namespace korvane::sdk

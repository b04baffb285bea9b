// The family of selectors that pick from an object type by a key name (or a position): the value
// selector `.a`, the multi-value selector `.*a`, the index selector on objects, the attribute
// selectors `.@id` and `.*@id` and the key-value selector `.&a`.
//
// The family's `resolve` walks the selected-from type through arrays, intersections, unions, type
// parameters and references, down to the types the member's own `select` decides on. Every step
// calls the member's virtual operations, so a member's own rule over arrays or its own selector
// name takes effect at every depth. References go through a RecursionDetector: the result for a
// referenced type is computed once per chain, and a reference met again inside its own selection
// answers the detector's short-circuit value (Unknown by default).
//
// The optional flags that a selection sets are set on copies (withOptionalOnCopy): the types read
// belong to declarations shared by every use, and a flag written there would make a property
// optional everywhere.
#pragma once

#include <memory>

#include "sdk/selectors/SelectionResult.h"
#include "ts/CustomTypeResolver.h"
#include "ts/RecursionDetector.h"

namespace korvane::ts {
class NameType;
}

namespace korvane::sdk {

using SelectionDetector = ts::RecursionDetector<SelectionResult>;

class BaseValueSelectorCustomTypeResolver : public ts::CustomTypeResolver {
 public:
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  // The selected-from type is argument 0, the selector operand's type argument 1; Matched t gives
  // t, a certain miss a new Null marked as a selection miss, an open miss an optional Any, Unknown
  // an Any. None with fewer than two arguments.
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;

  // The key name the operand selects: a String literal gives that name without namespace, a
  // String without literal the any-name; a Name type itself; a type parameter its upper bound's
  // name (none without one); anything else none.
  virtual const ts::NameType* getSelectorNameType(ts::TarnelType* selectorType) const;

  // The selection of `selectorType` on `valueType`. `overArray`: the selection applies to the
  // elements of an array.
  virtual SelectionResult resolve(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                                  ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                                  bool overArray, SelectionDetector& recursionDetector) const;
  // The detector a selection starts with: references met again answer Unknown.
  virtual std::unique_ptr<SelectionDetector> defaultRecursionDetector() const;
  // The selection applied to every element of an array of `elementType`: a certain miss stays
  // one, an open miss is an optional array of Any, Unknown stays, a match t is an array of t
  // optional as t.
  virtual SelectionResult resolveSelectionOverArray(ts::TarnelType* selectorType,
                                                    ts::TarnelTypeResolutionContext& ctx,
                                                    const ts::TypeNode& node,
                                                    ts::TarnelType* elementType) const;
  // The member's own rule on a type that is none of array, intersection, union, type parameter
  // and reference.
  virtual SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                                 ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                                 bool overArray) const = 0;

  // Whether the type is, or may be, an object type (intersections resolved, unions by any member,
  // references through the detector).
  bool isObjectType(ts::TarnelType* type, ts::RecursionDetector<bool>& detector) const;

  // The six-argument resolve with the default detector.
  SelectionResult resolve(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                          ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                          bool overArray) const;

 protected:
  constexpr BaseValueSelectorCustomTypeResolver() = default;
  ~BaseValueSelectorCustomTypeResolver() = default;

  // The element rule of resolveSelectionOverArray: the element selected with overArray set and a
  // new default detector.
  SelectionResult resolveElement(ts::TarnelType* selectorType, ts::TarnelTypeResolutionContext& ctx,
                                 const ts::TypeNode& node, ts::TarnelType* elementType) const;
};

// ---- helpers shared by the selectors and the custom result types ----

// A new copy of the type with its attributes (label, parent key, optional flag, location,
// metadata); a type parameter, which is its own clone, gets an equal new parameter.
ts::TarnelType* copyWithAttributes(const ts::TarnelType* type);
// The type with its optional flag equal to `optional`: the type itself when its flag is that
// already, else a copy (attributes kept) carrying the flag. The type read is never written.
ts::TarnelType* withOptionalOnCopy(ts::TarnelType* type, bool optional);
// The local names of the properties that have a literal key name, in property order.
std::vector<utils::Text> literalKeyNames(const ts::PropertyList& properties);
// The QName of a property's key when the key is a KeyType named by a NameType holding one; null
// otherwise.
const parser::ast::QName* literalKeyName(const ts::KeyValuePairType* property);
// Whether the property's key is a KeyType named by a NameType without name (any key).
bool isPatternProperty(const ts::KeyValuePairType* property);
// Whether a candidate name type (of a key or an attribute) matches the named selector name: it can
// be assigned to it, which for two names means that the selector's name is selected by the
// candidate's (a candidate without namespace is found whatever the selector's namespace); a
// candidate without name never matches. Trial messages are dropped.
bool nameMatches(ts::TarnelType* candidate, const ts::NameType& selector,
                 ts::TarnelTypeResolutionContext& ctx);
// The same for the key of a property; a key that is no KeyType never matches.
bool keyNameMatches(const ts::KeyValuePairType* property, const ts::NameType& selector,
                    ts::TarnelTypeResolutionContext& ctx);
// Records the warning that the closed object lacks the name, with its literal key names as the
// options.
void warnPropertyNotDefined(const parser::ast::QName& name, const ts::PropertyList& properties,
                            ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node);

} // namespace korvane::sdk

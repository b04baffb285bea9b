// The selectors of attributes, of key-value pairs and of descendants: `.@id`
// (AttributeSelectorCustomTypeResolver), `.*@id` (MultiAttributeSelectorCustomTypeResolver),
// `.&a` (ObjectKeyValueSelectorTypeResolver), `.@` (AllAttributesSelectorCustomTypeResolver) and
// `..` (DescendantsSelectorTypeResolver). Each is one shared, stateless instance.
//
// Attributes belong to keys: a value type reaches them through its parent key, the key of the
// property whose value it is. A parent key that is not a KeyType has no attributes to read: the
// attribute selectors answer Unknown for it, as for a type without parent key.
#pragma once

#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"

namespace korvane::ts {
class ObjectType;
}

namespace korvane::sdk {

// `.@id`: a copy of the value of the first matching attribute, optional exactly when the
// attribute is; no match misses openly. The any-name gives every attribute's value, unified and
// optional.
class AttributeSelectorCustomTypeResolver final : public BaseValueSelectorCustomTypeResolver {
 public:
  static const AttributeSelectorCustomTypeResolver& instance();
  SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                         ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                         bool overArray) const override;
  constexpr AttributeSelectorCustomTypeResolver() = default;
};

// `.*@id`: an array of the values of all matching attributes, unified; no match misses for
// certain. The any-name gives an array of every attribute's base type, unified and optional.
// Over an array the element's result is not wrapped again.
class MultiAttributeSelectorCustomTypeResolver final : public BaseValueSelectorCustomTypeResolver {
 public:
  static const MultiAttributeSelectorCustomTypeResolver& instance();
  SelectionResult resolveSelectionOverArray(ts::TarnelType* selectorType,
                                            ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                                            ts::TarnelType* elementType) const override;
  SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                         ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                         bool overArray) const override;
  constexpr MultiAttributeSelectorCustomTypeResolver() = default;
};

// `.&a`: a new open, unordered object of every property whose key matches. A closed object
// without one records PropertyNotDefined and misses for certain; an open one gives an empty
// object, optional. The any-name gives an empty object, optional.
class ObjectKeyValueSelectorTypeResolver final : public BaseValueSelectorCustomTypeResolver {
 public:
  static const ObjectKeyValueSelectorTypeResolver& instance();
  SelectionResult select(ts::TarnelType* valueType, ts::TarnelType* selectorType,
                         ts::TarnelTypeResolutionContext& ctx, const ts::TypeNode& node,
                         bool overArray) const override;
  constexpr ObjectKeyValueSelectorTypeResolver() = default;
};

// `.@`: the attributes of the operand's parent key as an open, unordered object (argument 0);
// Any when it has no parent key, a parent key that is no KeyType, or no attributes.
class AllAttributesSelectorCustomTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const AllAttributesSelectorCustomTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;

  // The attributes object of the type; null when the rule does not apply (no parent key that is
  // a KeyType with at least one attribute).
  static ts::ObjectType* attributesObject(const ts::TarnelType* type);
  // The attribute as a property: its name as a key without attributes, its value (a copy that
  // takes the new key), neither optional nor repeated.
  static ts::KeyValuePairType* attributeAsProperty(const ts::NameValuePairType* attribute);
  constexpr AllAttributesSelectorCustomTypeResolver() = default;
};

// `..`: an array of every type found below the operand (argument 0), unified.
class DescendantsSelectorTypeResolver final : public ts::CustomTypeResolver {
 public:
  using Detector = ts::RecursionDetector<ts::TypeList>;

  static const DescendantsSelectorTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;

  // The types below `type`, in order: an object's values then the descendants of each; an
  // array's element then its descendants; a union's members then theirs; an intersection
  // resolved (one that stays an intersection: its members, then the descendants of the members
  // as written); a reference through the detector; nothing for every other type.
  static ts::TypeList descendants(ts::TarnelType* type, Detector& detector);
  // The detector of one descendants walk: a reference met again inside its own walk adds nothing.
  static std::unique_ptr<Detector> newDetector();
  constexpr DescendantsSelectorTypeResolver() = default;

 private:
  static void appendDescendants(ts::TarnelType* type, Detector& detector, ts::TypeList& out);
};

} // namespace korvane::sdk

// The result types of built-in functions and operators that no declared signature can state.
// Each resolver is one shared, stateless instance; none records a message of its own (the
// callback typing of `mapObject` and `reduce` goes through call typing, which records what it
// records). Where a rule has no answer it gives none (null) or the wide type {} (a new open,
// unordered object without properties), as each rule says. References are followed with the
// reference-chain helper; an alias cycle counts as a type of no other kind.
#pragma once

#include "ts/CustomTypeResolver.h"

namespace korvane::ts {
class KeyValuePairType;
class NameType;
class ObjectType;
class UnionType;
} // namespace korvane::ts

namespace korvane::sdk {

// `mapObject(object, callback)`: the callback is typed as called with each property's value, key
// and a Number (the index); each result that is an object (through references) gives its
// properties. The answer joins them, in property order, into one open, unordered object; {} when
// argument 0 is no object; none when argument 1 is no function type.
class MapObjectCustomTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const MapObjectCustomTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  // The properties of the object a callback result holds (references followed); empty for none
  // and for every other type.
  static ts::PropertyList getObjectProps(ts::TarnelType* result);
  constexpr MapObjectCustomTypeResolver() = default;
};

// `reduce(array, callback)`: D is the type of the default value of the callback's second
// parameter (the accumulator's initial value), t the callback's result typed as called with the
// element type and D; the answer unifies [D, t]. None without D or without t.
class ReduceCustomTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const ReduceCustomTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  // unify [initial, candidate], the initial value's type first.
  static ts::TarnelType* combine(ts::TarnelType* initial, ts::TarnelType* candidate);
  constexpr ReduceCustomTypeResolver() = default;
};

// `object -- keys`: serves functions of two parameters, an object and an array of keys or of
// strings. The answer is the object without the keys: a union of objects member by member, {}
// for anything else or a keys argument that is no array.
class RemoveKeysObjectCustomTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const RemoveKeysObjectCustomTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(ts::TarnelType* objectType, ts::TarnelType* keysType,
                          ts::TarnelTypeResolutionContext& ctx) const;
  constexpr RemoveKeysObjectCustomTypeResolver() = default;
};

// `object - key`: the object with the keys that the key type names removed. The key type is
// coerced to a name; a union of names removes all of them in one pass over the properties. A
// type parameter is read through its bound, a reference through its target; an object gives a
// new unordered object of the remaining properties, closed as it was; anything else {}. None
// when the key type names nothing.
class ObjectSubtractionTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const ObjectSubtractionTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(ts::TarnelType* objectType, ts::TarnelType* keyType,
                          ts::TarnelTypeResolutionContext& ctx) const;
  // The object without the one name (a name without literal removes nothing).
  ts::TarnelType* doResolve(ts::TarnelType* objectType, const ts::NameType* nameType,
                            ts::TarnelTypeResolutionContext& ctx) const;
  constexpr ObjectSubtractionTypeResolver() = default;

 private:
  ts::TarnelType* removeAllCoerced(ts::TarnelType* objectType, ts::TarnelType* coerced,
                                   ts::TarnelTypeResolutionContext& ctx) const;
  ts::TarnelType* removeUnionOfKeys(ts::TarnelType* objectType, const ts::UnionType& keys,
                                    ts::TarnelTypeResolutionContext& ctx) const;
};

// `not x`: a Boolean literal negated, its two constraint maps swapped (so `not (x is String)`
// narrows the other branch); a Boolean without literal stays without literal, its maps swapped;
// any other argument gives Boolean.
class NotTypeResolver final : public ts::CustomTypeResolver {
 public:
  static const NotTypeResolver& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  constexpr NotTypeResolver() = default;
};

// `object[&index]`: the key-value pair at a position, as a closed one-property object. An index
// literal that reads as a 32-bit integer picks by position (negative from the end); any other
// index answers only for an object of exactly one property.
class ObjectKeyValuePairIndexSelector final : public ts::CustomTypeResolver {
 public:
  static const ObjectKeyValuePairIndexSelector& instance();
  bool appliesTo(const ts::FunctionTypeParameterList& parameters,
                 ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolve(const ts::TypeList& argumentTypes, ts::TypeNode& node,
                          ts::TarnelTypeResolutionContext& ctx) const override;
  ts::TarnelType* resolveSelection(ts::TarnelType* type, int32_t index) const;
  ts::TarnelType* resolveOnePropertySelection(ts::TarnelType* type) const;
  // The index literal as a base-10 32-bit integer: an optional sign and decimal digits only.
  static std::optional<int32_t> readIndex(utils::TextView text);
  constexpr ObjectKeyValuePairIndexSelector() = default;
};

} // namespace korvane::sdk

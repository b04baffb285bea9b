// The resolver of object literals (`{a: 1, (items), b: "x"}`) and of the schema that may follow a
// type expression: the object type made of the literal's elements.
//
// Inputs of the object node: one unlabelled edge per element, in element order. A written member
// arrives as its property type (a KeyValuePairType, which is taken as it is); an enclosed element
// `(expr)` arrives as the expression's type and contributes properties by its kind:
//   an object     its properties, the same objects;
//   an array      the properties of its item type taken as an object, each on a new property
//                 marked repeated;
//   a union       its members' contributions, in member order;
//   a reference   its target's;
//   anything else nothing (Null, String, ...: nothing is coerced at this level).
// Taken as an object (an array's item type), objects, unions and references count the same way;
// any other type is coerced to an open, unordered object without properties and contributes the
// properties of the object the coercion gives (a Namespace gives prefix and uri), or nothing when
// it gives none or something other than an object. A reference that comes back to a target still
// being taken apart on the same path (`type T = {a: String} | T`), or an alias cycle, contributes
// nothing there.
//
// Properties whose keys are names are grouped by name key: the local name and the namespace
// (`a` and `p#a` are different keys, as are `p#a` and `q#a`); keys without a name (pattern
// properties) form one group of their own. A group of two or more becomes one merged property that
// stands where its first occurrence stood, the later occurrences dropped: its key is a new key over
// the first occurrence's name with the merged attributes, its value the union of the occurrences'
// values in order, repeated, and optional only when every occurrence is. The attributes of the
// occurrences' keys are grouped by name, each group becoming one attribute with the union of its
// values, optional when one of them is or when some occurrence lacks it; they stand in the order
// their names first appear. Other properties stand as they came.
//
// The object is open when a pattern property remains in the final list, else closed; it is never
// ordered.
//
// Shared and stateless (instance()). Answers none while an element has no type; records nothing.
// Writes only types it made: a property value that a new property would point at its own key is
// copied first when it already sits under another key. Nested types go through TypeDepthGuard.
#pragma once

#include "ts/TarnelType.h"
#include "ts/TarnelTypeResolver.h"

namespace korvane::ts::resolvers {

class ObjectTypeResolver final : public TarnelTypeResolver {
 public:
  // One per process.
  static ObjectTypeResolver& instance();

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  // The properties a type contributes as an enclosed element of an object literal, in order.
  static PropertyList resolveProperties(TarnelType* type, TarnelTypeResolutionContext& context);
  // The properties of a type taken as an object, in order.
  static PropertyList resolveObjectProperties(TarnelType* type, TarnelTypeResolutionContext& context);
  // The object's property list for its element types in element order: the candidates (a property
  // type itself, else what it contributes as an enclosed element) with repeated keys merged.
  static PropertyList objectProperties(const TypeList& elements, TarnelTypeResolutionContext& context);
  // Whether the property stands for any name: a key whose name type holds no name.
  static bool isPatternProperty(const KeyValuePairType& property);

 private:
  ObjectTypeResolver() = default;
};

} // namespace korvane::ts::resolvers

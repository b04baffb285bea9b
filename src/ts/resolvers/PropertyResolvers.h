// The resolvers of the named members that are not key-value pairs: an attribute `name: value` of
// a key's attribute list, and a property `name: value` of a schema after a type expression.
//
// Inputs, by label:
//   NAME         the name's type: for an attribute, the name node's (a Name); for a schema
//                property, the name literal's (a String, literal unless it is interpolated);
//   unlabelled   the value;
//   CONDITION    the member's condition, when the builder joins it (not read: the tree node says
//                whether there is one).
// Both answer none while the name or the value is missing or untyped. A member written with a
// condition (`name: value if (c)`) may be missing: its type is optional. Nothing is recorded; no
// type read is written (a property's value is taken on a copy, as a property points its value at
// its key).
//
// Shared and stateless: instance() is made once per process.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts::resolvers {

// A new attribute type (NameValuePairType) of the name's type and the value's type.
class NameValuePairTypeResolver final : public TarnelTypeResolver {
 public:
  static NameValuePairTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// A new property (KeyValuePairType, not repeated) whose key has the schema property's name and
// no attributes: a literal String names it, a Name is taken as it is, anything else names any key.
// The schema node's resolver gathers these properties into the schema's object.
class SchemePropertyResolver final : public TarnelTypeResolver {
 public:
  static SchemePropertyResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

} // namespace korvane::ts::resolvers

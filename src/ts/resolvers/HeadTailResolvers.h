// The resolvers of the head-tail constructors: `[h ~ t]`, an array of a first element and the
// rest, and `{k: v ~ t}`, an object of a first property and the rest.
//
// Inputs, by label:
//   HeadTailArrayTypeResolver   HEAD the first element's type; TAIL the rest's type.
//   HeadTailObjectTypeResolver  HEAD_KEY the first key's type (a Key, as key nodes answer);
//                               HEAD_VALUE its value's type; TAIL the rest's type.
// Both answer none while an input is missing or untyped. References in the tail are followed
// (a reference that reaches itself again contributes nothing); nothing is recorded; no type read
// is written.
//
// Shared and stateless: instance() is made once per process.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts::resolvers {

// A new Array of the union of the head's type and the tail's element type (the arrays of a union
// unified, Any for Any). A tail that can be no array adds nothing: Array of the head's type.
class HeadTailArrayTypeResolver final : public TarnelTypeResolver {
 public:
  static HeadTailArrayTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// A new object whose first property is the head (key, value, required, not repeated), followed by
// the tail object's properties as they are; closed when the tail object is, never ordered. A tail
// that is a union of objects gives the union of such objects, one per member; Any gives an open
// object of the head alone, and so does a tail that can be no object (Null, String, ...).
class HeadTailObjectTypeResolver final : public TarnelTypeResolver {
 public:
  static HeadTailObjectTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

} // namespace korvane::ts::resolvers

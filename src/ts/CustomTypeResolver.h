// The result type of a call that no declared signature can state (an object built from what a
// callback returns per property, keys removed from an object, a selection on a typed value). A
// function type names its resolver in `customReturnTypeResolver`; call typing, once an option of
// the call has matched, asks that option's resolver for the result instead of taking the option's
// substituted return type.
//
// Resolvers are stateless, made once per process and shared read-only by every thread; they never
// write the types they are given (a flag they need to set is set on a copy).
#pragma once

#include "ts/TarnelType.h"

namespace korvane::ts {

class TarnelTypeResolutionContext;
class TypeNode;

class CustomTypeResolver {
 public:
  // Whether the resolver serves a function declared with these parameters.
  virtual bool appliesTo(const FunctionTypeParameterList& parameters,
                         TarnelTypeResolutionContext& ctx) const = 0;
  // The result type of one call: `argumentTypes` are the call's argument types in order (those of
  // the matched option's arguments), `node` the call's type-graph node (warnings are recorded for
  // it). Null when the resolver cannot tell.
  virtual TarnelType* resolve(const TypeList& argumentTypes, TypeNode& node,
                              TarnelTypeResolutionContext& ctx) const = 0;

 protected:
  constexpr CustomTypeResolver() = default;
  ~CustomTypeResolver() = default;
};

} // namespace korvane::ts

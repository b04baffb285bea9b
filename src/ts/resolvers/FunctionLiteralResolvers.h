// The resolvers of function literals and of the overload groups that function aggregation makes.
// Their typing (a function type from the literal's parameters and body, the group's overloads)
// is not built yet: until it is, both answer none, so a node that reads them waits.
//
// Inputs: none read yet.
//
// FunctionTypeResolver is made for one node and holds the resolver of type names and the
// reference resolver in force at the literal (both the builder's, which outlives the graph's
// run); it lives in the graph's arena, trivially destructible. OverloadedFunctionTypeResolver is
// shared.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts {
class ReferenceResolver;
class TarnelTypeReferenceResolver;
} // namespace korvane::ts

namespace korvane::ts::resolvers {

class FunctionTypeResolver final : public TarnelTypeResolver {
 public:
  FunctionTypeResolver(TarnelTypeReferenceResolver& typeReferenceResolver,
                       const ReferenceResolver& referenceResolver)
      : typeReferenceResolver(typeReferenceResolver), referenceResolver(referenceResolver) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  TarnelTypeReferenceResolver& typeReferenceResolver;
  const ReferenceResolver& referenceResolver;
};

class OverloadedFunctionTypeResolver final : public TarnelTypeResolver {
 public:
  static OverloadedFunctionTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  OverloadedFunctionTypeResolver() = default;
};

} // namespace korvane::ts::resolvers

#include "ts/resolvers/FunctionLiteralResolvers.h"

namespace korvane::ts::resolvers {

TarnelType* FunctionTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  return nullptr;
}

OverloadedFunctionTypeResolver& OverloadedFunctionTypeResolver::instance() {
  static OverloadedFunctionTypeResolver one;
  return one;
}

TarnelType* OverloadedFunctionTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  return nullptr;
}

} // namespace korvane::ts::resolvers

/*
 * Types an operator by looking up its function definition, collecting the operand types in edge
 * order and passing both to call typing; a missing definition or operand type ends the attempt
 * before any call.
 */
#include "ts/resolvers/OpNodeTypeResolver.h"

#include "sdk/SystemFunctionDefinitions.h"
#include "ts/TypeNode.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

TarnelType* OpNodeTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  FunctionType* definition = sdk::SystemFunctionDefinitions::instance().forOperator(opIdentifier);
  if (definition == nullptr)
    return nullptr;
  TypeList operands;
  if (!operandTypes(node, operands))
    return nullptr;
  return FunctionCallNodeResolver::resolveReturnType(definition, operands, {}, node, context);
}

} // namespace korvane::ts::resolvers

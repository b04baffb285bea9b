#include "ts/resolvers/OpNodeTypeResolver.h"

#include "sdk/SystemFunctionDefinitions.h"
#include "ts/TypeNode.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"

namespace korvane::ts::resolvers {

TarnelType* OpNodeTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  FunctionType* definition = sdk::SystemFunctionDefinitions::instance().forOperator(opIdentifier);
  if (definition == nullptr)
    return nullptr;
  TypeList operands;
  for (const Edge* edge : node.incomingEdges()) {
    if (edge->hasLabel())
      continue;
    if (!edge->hasIncomingType())
      return nullptr;
    operands.push_back(edge->incomingTypeOrNull());
  }
  return FunctionCallNodeResolver::resolveReturnType(definition, operands, {}, node, context);
}

} // namespace korvane::ts::resolvers

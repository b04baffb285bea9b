/*
 * Reads the inputs of a type graph node on behalf of the resolvers and picks the type helper they
 * work with. The lookups of a single type give null both for a missing edge and for one still
 * without a type, so a caller that must tell these apart has to look at the edge itself.
 */
#include "ts/resolvers/ResolverSupport.h"

#include "ts/ReferenceTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeNode.h"

namespace korvane::ts::resolvers {

const TypeHelper& typeHelperOf(const TarnelTypeResolutionContext& context) {
  if (context.hasCurrentFrame() && context.currentParsingContext() != nullptr)
    return context.currentParsingContext()->typeHelper();
  return TypeHelper::instance();
}

TarnelType* followReferences(TarnelType* type) {
  if (!isa<ReferenceType>(type))
    return type;
  TarnelType* target = resolveReferenceChain(type);
  return target != nullptr ? target : type;
}

Edge* operandEdge(const TypeNode& node, size_t index) {
  for (Edge* edge : node.incomingEdges()) {
    if (edge->hasLabel())
      continue;
    // Labelled edges don't use up the index: with edges [labelled, a, b] and index 1, a lowers it
    // to 0 and b is returned.
    if (index == 0)
      return edge;
    --index;
  }
  return nullptr;
}

TarnelType* operandType(const TypeNode& node, size_t index) {
  const Edge* edge = operandEdge(node, index);
  return edge != nullptr ? edge->incomingTypeOrNull() : nullptr;
}

bool operandTypes(const TypeNode& node, std::vector<TarnelType*>& out) {
  for (const Edge* edge : node.incomingEdges()) {
    if (edge->hasLabel())
      continue;
    if (!edge->hasIncomingType())
      return false;
    out.push_back(edge->incomingTypeOrNull());
  }
  // Also reached without operands, so true with nothing appended means an empty node, not one
  // still waiting.
  return true;
}

TarnelType* labelledType(const TypeNode& node, const EdgeLabel& label) {
  const Edge* edge = node.incomingEdge(label);
  return edge != nullptr ? edge->incomingTypeOrNull() : nullptr;
}

} // namespace korvane::ts::resolvers

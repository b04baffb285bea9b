/*
 * Types one step of an update path from the type arriving at it. A field step hands that type and
 * the step's name to the selector it was made with, and an index step looks for an array itself;
 * both answer null while an input they need has not arrived.
 */
#include "ts/resolvers/UpdateSelectorResolvers.h"

#include "ts/CustomTypeResolver.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeNode.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

TarnelType* FieldBasedUpdateSelectorResolver::resolveReturnType(TypeNode& node,
                                                                TarnelTypeResolutionContext& context) {
  TarnelType* value = operandType(node, 0);
  const Edge* nameEdge = node.incomingEdge(EdgeLabels::NAME);
  if (value == nullptr || nameEdge == nullptr || !nameEdge->hasIncomingType())
    return nullptr;
  // The selector takes its operands by position: the arriving type first, the name second.
  return resolver.resolve({value, nameEdge->incomingTypeOrNull()}, node, context);
}

ArrayIndexUpdateSelectorResolver& ArrayIndexUpdateSelectorResolver::instance() {
  static ArrayIndexUpdateSelectorResolver one;
  return one;
}

TarnelType* ArrayIndexUpdateSelectorResolver::resolveReturnType(TypeNode& node,
                                                                TarnelTypeResolutionContext&) {
  TarnelType* value = operandType(node, 0);
  if (value == nullptr)
    return nullptr;
  // A union of arrays is not taken apart here, so it gives Any like other types that are no array.
  if (auto* array = dyn_cast<ArrayType>(resolveReferenceChain(value)))
    return array->of;
  return AnyType::create();
}

} // namespace korvane::ts::resolvers

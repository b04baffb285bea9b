#include "ts/TarnelTypeResolver.h"

#include "ts/EdgeLabels.h"
#include "ts/FlowConstraints.h"
#include "ts/ReferenceTypes.h"
#include "ts/TarnelType.h"
#include "ts/TypeNode.h"

namespace korvane::ts {

TarnelType* LiteralTypeResolver::resolveReturnType(TypeNode& /*node*/,
                                                   TarnelTypeResolutionContext& /*context*/) {
  return tarnelType;
}

bool LiteralTypeResolver::equals(const TarnelTypeResolver& other) const {
  if (this == &other)
    return true;
  if (other.kind() != Kind::Literal)
    return false;
  const TarnelType* theirs = static_cast<const LiteralTypeResolver&>(other).tarnelType;
  if (tarnelType == nullptr || theirs == nullptr)
    return tarnelType == theirs;
  return tarnelType->equals(theirs);
}

size_t LiteralTypeResolver::hash() const {
  return tarnelType == nullptr ? 0 : static_cast<size_t>(static_cast<uint32_t>(tarnelType->hashCode()));
}

TarnelType* RetyperResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  const Edge* original = node.incomingEdge(EdgeLabels::ORIGINAL_TYPE);
  const Edge* condition = node.incomingEdge(EdgeLabels::BRANCH_CONSTRAINT);
  if (original == nullptr || condition == nullptr || !original->hasIncomingType() ||
      !condition->hasIncomingType())
    return nullptr;
  TarnelType* type = original->incomingType();
  // A condition that is no Boolean implies nothing.
  const auto* boolean = dyn_cast<BooleanType>(resolveReferenceChain(condition->incomingType()));
  if (boolean == nullptr)
    return type;
  const VariableConstraints& constraints = *boolean->constraints;
  return VariableConstraints::enhanceWithConstraints(
      branch ? constraints.positiveConstrains() : constraints.negativeConstrains(), ref, type, context);
}

bool RetyperResolver::equals(const TarnelTypeResolver& other) const {
  if (this == &other)
    return true;
  if (other.kind() != Kind::Retyper)
    return false;
  const auto& o = static_cast<const RetyperResolver&>(other);
  return branch == o.branch && ref == o.ref;
}

size_t RetyperResolver::hash() const {
  return ref.hash() * 31 + (branch ? 1 : 0);
}

} // namespace korvane::ts

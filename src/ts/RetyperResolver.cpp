// The narrowing of a variable inside a conditional branch, by the constraints its condition records.
#include "ts/EdgeLabels.h"
#include "ts/FlowConstraints.h"
#include "ts/ReferenceTypes.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeNode.h"

namespace korvane::ts {

TarnelType* RetyperResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  // Null is returned unless both edges exist and both already carry a type.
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
  // The branch flag picks the constraints: those that hold when the condition is true, or those
  // that hold when it is false. They are applied to the type of `ref` from before the condition.
  return VariableConstraints::enhanceWithConstraints(
      branch ? constraints.positiveConstrains() : constraints.negativeConstrains(), ref, type, context);
}

bool RetyperResolver::equals(const TarnelTypeResolver& other) const {
  if (this == &other)
    return true;
  // The kind must be checked before the cast below.
  if (other.kind() != Kind::Retyper)
    return false;
  const auto& o = static_cast<const RetyperResolver&>(other);
  return branch == o.branch && ref == o.ref;
}

size_t RetyperResolver::hash() const {
  // Mixes in the branch, so the two branches over one variable differ: a ref hash of 5 gives 156
  // for true and 155 for false.
  return ref.hash() * 31 + (branch ? 1 : 0);
}

} // namespace korvane::ts

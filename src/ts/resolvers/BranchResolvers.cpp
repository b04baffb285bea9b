/*
 * Types conditional expressions and the type test that can steer them. The two-branch resolvers
 * unite the types arriving on the labelled branch edges, and the one-branch resolver marks its
 * value optional. The type test answers a Boolean of unknown value that carries separate
 * constraints for success and failure, from which reads inside the branches can be narrowed.
 */
#include "ts/resolvers/BranchResolvers.h"

#include <type_traits>

#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/FlowConstraints.h"
#include "ts/FlowSubjects.h"
#include "ts/ScalarTypes.h"
#include "ts/SourceReference.h"
#include "ts/EdgeLabels.h"
#include "ts/TypeHelper.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

static_assert(std::is_trivially_destructible_v<IsTypeResolver>);

namespace {

TarnelType* unionOfBranches(const TypeNode& node, const TarnelTypeResolutionContext& context) {
  TarnelType* first = labelledType(node, EdgeLabels::IF_LABEL);
  TarnelType* second = labelledType(node, EdgeLabels::ELSE_LABEL);
  // Waits for both sides: with String on the if edge and nothing yet on the else edge the answer
  // is null, not String, which would be too narrow.
  if (first == nullptr || second == nullptr)
    return nullptr;
  return typeHelperOf(context).unify({first, second});
}

} // namespace

ConditionalTypeResolver& ConditionalTypeResolver::instance() {
  static ConditionalTypeResolver resolver;
  return resolver;
}
TarnelType* ConditionalTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  TarnelType* value = operandType(node, 0);
  return value != nullptr ? sdk::withOptionalOnCopy(value, true) : nullptr;
}

IfElseResolver& IfElseResolver::instance() {
  static IfElseResolver resolver;
  return resolver;
}
TarnelType* IfElseResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  return unionOfBranches(node, context);
}

UnlessElseResolver& UnlessElseResolver::instance() {
  static UnlessElseResolver resolver;
  return resolver;
}
TarnelType* UnlessElseResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  return unionOfBranches(node, context);
}

TarnelType* IsTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  TarnelType* tested = operandType(node, 1);
  const auto* typeType = tested != nullptr ? dyn_cast<TypeType>(followReferences(tested)) : nullptr;
  // Without a variable to narrow, or a tested operand that resolves to a Type, the test is still a
  // Boolean but implies nothing.
  if (maybeSource == nullptr || typeType == nullptr)
    return BooleanType::create(std::nullopt, VariableConstraints::createEmpty());
  const VariableConstraint* about[] = {IsConstraint::create(typeType->t), NotConstraint::create(typeType->t)};
  VariableConstraintList recorded;
  createConstraintsAndSelector(*maybeSource, about, node, recorded);
  ConstraintMap* positive = nullptr;
  ConstraintMap* negative = nullptr;
  // Relies on recorded keeping the order of about: for x tested against String, entry 0 puts
  // Is(String) in the positive map and entry 1 puts Not(String) in the negative one.
  addConstraints(positive, maybeSource->reference(), {recorded[0]});
  addConstraints(negative, maybeSource->reference(), {recorded[1]});
  return BooleanType::create(std::nullopt, VariableConstraints::create(positive, negative));
}

} // namespace korvane::ts::resolvers

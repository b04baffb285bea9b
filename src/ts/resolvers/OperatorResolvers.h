// The resolvers of the operators: `and`, `or`, `==`, `!=`, `as`, `default`, and the two wrappers
// the grammar puts around selector chains (null-safe `a.b`, null-unsafe `a.b!`).
//
// Inputs of each node, by label. Operands are unlabelled, in child order; labelled edges are not
// operands.
//   and, or        every operand; an operand edge without a type yet is passed over.
//   ==, !=         the two operands.
//   as             the value, then the target type expression (a Type of the target).
//   default        the left value, then the right value.
//   NullSafe,      the selector chain.
//   NullUnSafe
//
// What each gives:
//   and / or       a Boolean carrying the operands' constraints combined left to right
//                  (conjunction for `and`, disjunction for `or`; an operand that is no Boolean
//                  counts as knowing nothing). Its literal is false for an `and` with a literal
//                  false operand, true for an `or` with a literal true operand, else none.
//   ==             a Boolean without literal. For each operand that denotes a subject
//                  (refLhs, refRhs), the subject's variable is recorded as of the other
//                  operand's type when true, and as not of it when false if that type has a
//                  single value (a literal, Null); see FlowSubjects.h for selected properties.
//                  No subject, or an operand without a type: no constraints from that side.
//   !=             the negation of what `==` gives: the literal negated, the two constraint maps
//                  swapped (the same map objects).
//   as             t, the type of the target expression, whether the value's type has arrived or
//                  not; none while the target is no Type. A value that t neither admits nor can be
//                  coerced to records NoCoercionAvailableMessage(value, t) as a warning.
//   default        the left type without its members that pass the null test (they may be Null),
//                  unified with the right type; none until both have arrived.
//   NullSafe       an optional type becomes a non-optional copy unified with Null; any other type
//                  is passed on.
//   NullUnSafe     a selection miss (a Null marked as such) gives Nothing, as the selector has
//                  already warned; an optional type becomes a non-optional copy; any other type is
//                  passed on.
// References on the inputs are followed through resolveReferenceChain before a kind is tested.
// Every type written is one made here (copies for the optional flag); inputs are never written.
//
// All are shared and stateless except the equality resolvers, which are made for one node and
// hold the condition subjects of its operands (for flow typing). Everything lives in the graph's
// arena or in static storage and is trivially destructible.
#pragma once

#include <span>

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts {
class ConstraintMap;
class SourceReference;
} // namespace korvane::ts

namespace korvane::ts::resolvers {

class AndTypeResolver final : public TarnelTypeResolver {
 public:
  static AndTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  AndTypeResolver() = default;
};

class OrTypeResolver final : public TarnelTypeResolver {
 public:
  static OrTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  OrTypeResolver() = default;
};

class EqTypeResolver : public TarnelTypeResolver {
 public:
  // The condition subjects of the left and the right operand; null when an operand names none.
  EqTypeResolver(const SourceReference* refLhs, const SourceReference* refRhs)
      : refLhs(refLhs), refRhs(refRhs) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  const SourceReference* const refLhs;
  const SourceReference* const refRhs;
};

class NotEqTypeResolver final : public EqTypeResolver {
 public:
  using EqTypeResolver::EqTypeResolver;

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
  // A new Boolean: the literal negated (none stays none), the positive and negative maps swapped.
  // Null for null or for a type that is no Boolean.
  static TarnelType* negate(const TarnelType* equality);
};

class AsTypeResolver final : public TarnelTypeResolver {
 public:
  static AsTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  AsTypeResolver() = default;
};

class DefaultTypeResolver final : public TarnelTypeResolver {
 public:
  static DefaultTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
  // Whether a value of the type may be Null (assignable to Null, not strict); the check's
  // messages are dropped.
  static bool nullTest(TarnelType* type, TarnelTypeResolutionContext& context);

 private:
  DefaultTypeResolver() = default;
};

class NullSafeTypeResolver final : public TarnelTypeResolver {
 public:
  static NullSafeTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

 private:
  NullSafeTypeResolver() = default;
};

class NullUnSafeTypeResolver final : public TarnelTypeResolver {
 public:
  static NullUnSafeTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
  // A Null type marked as a selection miss; a plain Null and every other type are none.
  static bool isSelectionMiss(const TarnelType* type);

 private:
  NullUnSafeTypeResolver() = default;
};

// The constraint maps of several operands combined as a left-to-right fold of the pairwise
// operations would combine them, without the fold's intermediate maps:
// mergeAll: every variable of any map, in order of first appearance, its lists concatenated in
// map order (a list of one map only is shared); absent maps count for nothing, and a single
// present map is the answer itself. One lookup per entry, where a fold costs the size of the map
// built so far at every step.
const ConstraintMap* mergeAllConstraints(std::span<const ConstraintMap* const> maps);
// unifyAll: the fold of VariableConstraints::unifyConstraint; absent once a step is absent. The
// single map itself for one, absent for none.
const ConstraintMap* unifyAllConstraints(std::span<const ConstraintMap* const> maps);

} // namespace korvane::ts::resolvers

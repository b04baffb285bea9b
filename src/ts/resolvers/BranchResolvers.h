// The resolvers of values chosen by a condition: `if`/`unless` with their `else`, an element kept
// only when its condition holds, and the type test `x is T`.
//
// Inputs, by label:
//   IfElseResolver, UnlessElseResolver
//     IF_LABEL     the branch written first (for `unless`, the value when the condition fails);
//     ELSE_LABEL   the `else` branch;
//     CONDITION    the condition (not read: its constraints narrow the branches' variables).
//   ConditionalTypeResolver (`value if (c)`, an element of an array or object literal)
//     unlabelled   the value;
//     CONDITION    the condition (not read).
//   IsTypeResolver (`x is T`)
//     unlabelled   x (not read), then T's type (a Type).
// A resolver whose inputs are missing or untyped answers none. Nothing is recorded; no type read
// is written.
//
// IfElseResolver, UnlessElseResolver and ConditionalTypeResolver are shared (instance(), made once
// per process); an IsTypeResolver is made for one node in the graph's arena and is trivially
// destructible.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::ts {
class SourceReference;
}

namespace korvane::ts::resolvers {

// The value's type, marked optional (on a copy): the element may be left out.
class ConditionalTypeResolver final : public TarnelTypeResolver {
 public:
  static ConditionalTypeResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `if (c) a else b`: the union of both branches' types (TypeHelper::unify, the first branch
// first); none until both are typed.
class IfElseResolver final : public TarnelTypeResolver {
 public:
  static IfElseResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `unless (c) a else b`: as IfElseResolver.
class UnlessElseResolver final : public TarnelTypeResolver {
 public:
  static UnlessElseResolver& instance();
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;
};

// `x is T`: a new Boolean without literal value. When x denotes a subject (`maybeSource`, null
// when it denotes none) and T's input is a Type of t, the Boolean records for the subject's
// variable Is(t) when true and Not(t) when false (about a selected property: see FlowSubjects.h);
// otherwise its constraints are empty.
class IsTypeResolver final : public TarnelTypeResolver {
 public:
  explicit IsTypeResolver(const SourceReference* maybeSource) : maybeSource(maybeSource) {}
  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  const SourceReference* const maybeSource;
};

} // namespace korvane::ts::resolvers

// The steps of solving a plain constraint set, reachable one by one for their tests. A set is
// solved one constraint at a time (ConstraintSet::resolve): the solution so far is put into every
// constraint (Substitution::update), the constraints are ordered by their priority key, the first
// one binds its type parameter or is checked, the other constraints that bind the same parameter
// are unified into that binding, and the binding is composed with the solution so far.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ts/Constraint.h"
#include "ts/Substitution.h"

namespace korvane::ts::ConstraintSolver {

// The single-constraint solves one top-level solving of a set of n constraints may make before it
// ends with TypeTooComplex: BASE_BUDGET + n * n. A set that does not grow while it is solved makes
// at most n * (n + 1) / 2 of them; only sets that keep growing (the constraints collected again
// for every dynamic return type at every step) reach the limit.
inline constexpr uint64_t BASE_BUDGET = 100000;
uint64_t budgetFor(size_t constraints);

// The order of solving, ascending: 1 for a parameter against a type without parameters, 2 for a
// type without parameters against a parameter, else 10; 2 more for an actual parameter; then 100
// for an actual dynamic return type, else 50 for one anywhere, else 40 for a bound (TOP, BOTTOM),
// else 25 for a Nothing anywhere.
int32_t priorityKey(const Constraint& constraint);
// The constraints by priority key, stably.
std::vector<const Constraint*> sortConstraints(std::span<const Constraint* const> constraints);
// Whether either side holds a dynamic return type (a Nothing) anywhere.
bool hasDynamicReturn(const Constraint& constraint);
bool hasNothing(const Constraint& constraint);

// One constraint alone: a parameter on the expected side is bound (to the base type of a TOP
// bound), an unbound abstract parameter on the actual side of an assignment is bound, a
// constraint that the substitution check accepts binds nothing, one that a coercion accepts (when
// allowed) binds nothing and adds a TypeCoercedMessage warning; otherwise the check's problems.
const ConstraintResult* resolveConstraint(bool allowCoercion, Warnings warnings, const Constraint& constraint,
                                          const TypeParameterList& typeParams,
                                          TarnelTypeResolutionContext& ctx);
// The parameter bound to the type: nothing for the parameter itself, or for a union of only the
// parameter; a union holding the parameter binds the rest; the occurs check fails with a
// NestedTypeMessage at the parameter; a function's own type parameter binds the two parameters to
// each other (unless `parameter` is a dynamic one), the binding of `parameter` first.
const ConstraintResult* buildSubstitution(TypeParameter* parameter, TarnelType* type,
                                          const TypeParameterList& typeParams,
                                          TarnelTypeResolutionContext& ctx);
// Two solutions that both bind `parameter`, merged: the base type of the first against a dynamic
// return type; the wider of the two whole substitutions; a new substitution of the parameter
// alone bound to the union of the two when their base types are related; else the first.
const Substitution* unifyForSameParameter(const Substitution* first, const Substitution* second,
                                          TypeParameter* parameter, TarnelTypeResolutionContext& ctx);
// The type with the parameters of every dynamic return type whose type is a type parameter with a
// default value typed as the widened type of that default.
TarnelType* substituteTypeParamWithDefaultValue(TarnelType* type);

// A substitution made in the current store; the empty one is shared.
const Substitution* newSubstitution(Substitution::Solutions solutions);
const Substitution* emptySubstitution();

} // namespace korvane::ts::ConstraintSolver

/*
 * Turns sets of type constraints into a substitution for their type parameters, or into an error
 * result listing problems. A plain set is solved in turns: the current substitution rewrites the
 * remaining constraints, they are sorted by priority, the first is solved, bindings of the same
 * parameter by others are merged in, and the result is composed into the substitution for the next
 * turn. A set of alternatives tries each in order and stops at the first solution. Substitutions
 * built here go into the arena of the current type store, so a store must be active during
 * solving.
 */
#include "ts/ConstraintSolver.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

using parser::MessageCollector;
using parser::MessageEntry;

namespace solver_detail {
namespace {

const TypeHelper& helper() {
  return TypeHelper::instance();
}

const ConstraintResult* solution(const Substitution* substitution, Warnings warnings = {}) {
  return SolutionResult::create(substitution, warnings);
}

// Moves the value into the current store's arena, so the returned pointer is valid for as long as
// that arena and callers must not delete it.
const Substitution* storeSubstitution(Substitution&& substitution) {
  return TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<Substitution>(std::move(substitution)); });
}

// Counts the single-constraint solves of one top-level solving.
class Budget {
 public:
  explicit Budget(size_t constraints) : left_(ConstraintSolver::budgetFor(constraints)) {}
  void charge(uint64_t solves) {
    // Checked before subtracting because left_ is unsigned and would wrap to a huge allowance. The
    // exception is not an ErrorResult, so it also ends a surrounding search through alternatives.
    if (solves > left_)
      throw TypeTooComplex();
    left_ -= solves;
  }

 private:
  uint64_t left_;
};

// Solving a plain set as a loop: each turn solves the constraint of the lowest key and goes on
// with the others under the composed solution.
const ConstraintResult* resolvePlain(const ConstrainProblem& set, TarnelTypeResolutionContext& ctx,
                                     bool allowCoercion, const TypeParameterList& typeParams,
                                     const Substitution* substitution, Warnings warnings) {
  using namespace ConstraintSolver;
  // A null substitution means nothing is solved yet and counts as the empty one.
  const Substitution* current = substitution != nullptr ? substitution : emptySubstitution();
  if (set.constraints().empty())
    return solution(current, warnings);
  Budget budget(set.constraints().size());
  // The composed solution while solving; only the last one is kept in the store.
  std::optional<Substitution> composed;
  std::vector<const Constraint*> constraints(set.constraints().begin(), set.constraints().end());
  std::vector<const parser::Message*> warningList(warnings.begin(), warnings.end());
  while (!constraints.empty()) {
    // Rewriting has to precede sorting because a binding can change a key. T against U has key 12,
    // but once U is int it is T against int with key 1 and moves forward.
    const std::vector<const Constraint*> sorted = sortConstraints(current->update(ctx, constraints));
    // A turn solves the head and at most every other constraint on trial, so the list size is its
    // upper bound. The list can grow through update, which is why the loop needs a limit at all.
    budget.charge(sorted.size());
    const Constraint* head = sorted.front();
    const Constraint* chosen = head;
    // Dynamic returns have keys above 50, so they normally reach the front after the simpler
    // constraints have bound what they can. Parameters still open are then replaced by the types
    // of their default values.
    if (hasDynamicReturn(*head)) {
      MessageCollector expectedProblems;
      MessageCollector actualProblems;
      TarnelType* expected =
          current->apply(ctx, substituteTypeParamWithDefaultValue(head->expectedType), expectedProblems);
      TarnelType* actual =
          current->apply(ctx, substituteTypeParamWithDefaultValue(head->actualType), actualProblems);
      // Both sides are applied before either is checked, so one error result carries the problems
      // of both, those of the actual side first.
      if (expectedProblems.hasErrors() || actualProblems.hasErrors()) {
        std::vector<MessageEntry> problems;
        for (const MessageCollector* collector : {&actualProblems, &expectedProblems})
          for (const auto& [location, message] : collector->errorMessages())
            problems.emplace_back(location,
                                  newInCurrentStore<parser::InvalidDynamicReturnMessage>(message, location));
        return ErrorResult::create(problems);
      }
      // The rewritten constraint is always an assignment, whatever kind the head had, so a TOP
      // head no longer widens its actual type to the base type.
      chosen = Constraint::create(expected, actual, Constraint::ASSIGNMENT);
    }
    const ConstraintResult* result = resolveConstraint(allowCoercion, warningList, *chosen, typeParams, ctx);
    const auto* solved = dyn_cast<SolutionResult>(result);
    if (solved == nullptr)
      return result;

    // The other constraints that bind the same parameter, unified into the binding. Only a
    // constraint with that very parameter on one of its sides can bind it, so the others are not
    // solved on trial (their outcomes would be dropped).
    const Substitution* bound = &solved->substitution();
    if (!bound->solutions().empty()) {
      // Parameters bound to each other give two entries; only the one that comes first in the map
      // is merged with the other constraints.
      TypeParameter* parameter = (*bound->solutions().begin()).first;
      for (size_t i = 1; i < sorted.size(); ++i) {
        const Constraint* other = sorted[i];
        if (other->expectedType != parameter && other->actualType != parameter)
          continue;
        const auto* trial =
            dyn_cast<SolutionResult>(resolveConstraint(allowCoercion, warningList, *other, typeParams, ctx));
        // Solving T against U may bind the opposite side, so the trial must be checked for this
        // parameter before its entry is read. A failed trial is ignored here, since that
        // constraint stays in the list and gets its own turn.
        if (trial != nullptr && trial->substitution().solutions().contains(parameter))
          bound = unifyForSameParameter(bound, &trial->substitution(), parameter, ctx);
      }
    }
    // Nothing bound composes into the solution so far unchanged.
    if (!bound->solutions().empty()) {
      // From the second binding on, current points into composed. The new value is computed from
      // it before the assignment replaces it, and current must then be set again.
      composed = bound->compose(ctx, *current);
      current = &*composed;
    }
    warningList.assign(solved->warnings().begin(), solved->warnings().end());
    constraints.assign(sorted.begin() + 1, sorted.end());
  }
  // The result outlives this call, so it must not point at the local value. If nothing was bound,
  // current is still the incoming or the empty substitution and is returned without a copy.
  if (composed.has_value())
    current = storeSubstitution(std::move(*composed));
  return solution(current, warningList);
}

// The first alternative that solves; else the problems of all, each pair once.
const ConstraintResult* resolveAlternatives(const MultiOptionConstrainProblem& set,
                                            TarnelTypeResolutionContext& ctx, bool allowCoercion,
                                            const TypeParameterList& typeParams,
                                            const Substitution* substitution, Warnings warnings) {
  // Must agree with EntryEqual: entries with equal location and message need equal hashes, or
  // duplicates would slip through.
  struct EntryHash {
    size_t operator()(const MessageEntry* e) const { return e->first.hash() * 31 + e->second->hash(); }
  };
  struct EntryEqual {
    bool operator()(const MessageEntry* a, const MessageEntry* b) const {
      return a->first == b->first && a->second->equals(*b->second);
    }
  };
  std::vector<MessageEntry> problems;
  // Holds pointers to entries in the failed results and not in problems, whose elements move when
  // the vector grows.
  std::unordered_set<const MessageEntry*, EntryHash, EntryEqual> seen;
  std::vector<const ErrorResult*> failures;
  // Each alternative starts from the same substitution and warnings, so a failed one leaves no
  // bindings to the next. Order matters, as later alternatives are not tried after a success. With
  // no alternatives the result is an error without problems.
  for (const ConstraintSet* alternative : set.constraintsSets()) {
    const ConstraintResult* result =
        alternative->resolve(ctx, allowCoercion, typeParams, substitution, warnings);
    if (isa<SolutionResult>(result))
      return result;
    failures.push_back(static_cast<const ErrorResult*>(result));
  }
  for (const ErrorResult* failure : failures)
    for (const MessageEntry& entry : failure->problems())
      if (seen.insert(&entry).second)
        problems.push_back(entry);
  return ErrorResult::create(problems);
}

} // namespace
} // namespace solver_detail

const ConstraintResult* ConstraintSet::resolve(TarnelTypeResolutionContext& ctx, bool allowCoercion,
                                               const TypeParameterList& typeParams,
                                               const Substitution* substitution, Warnings warnings) const {
  switch (setKind()) {
  case Kind::Plain:
    return solver_detail::resolvePlain(*cast<ConstrainProblem>(this), ctx, allowCoercion, typeParams,
                                       substitution, warnings);
  case Kind::MultiOption:
    return solver_detail::resolveAlternatives(*cast<MultiOptionConstrainProblem>(this), ctx, allowCoercion,
                                              typeParams, substitution, warnings);
  // Leaves the switch for the return below, which hands on the problems the set already carries;
  // the substitution and warnings play no part.
  case Kind::NoSolution:
    break;
  }
  return ErrorResult::create(cast<NoSolutionSet>(this)->problems());
}

namespace ConstraintSolver {

using solver_detail::helper;
using solver_detail::solution;
using solver_detail::storeSubstitution;

uint64_t budgetFor(size_t constraints) {
  // Quadratic because a list that only shrinks costs n + (n-1) + ... + 1. Four constraints charge
  // 4 + 3 + 2 + 1 = 10, well within BASE_BUDGET + 16, so only constraints added along the way can
  // exhaust it.
  return BASE_BUDGET + static_cast<uint64_t>(constraints) * constraints;
}

bool hasDynamicReturn(const Constraint& constraint) {
  return FunctionTypeHelper::hasDynamicReturn(constraint.expectedType) ||
         FunctionTypeHelper::hasDynamicReturn(constraint.actualType);
}

bool hasNothing(const Constraint& constraint) {
  return FunctionTypeHelper::hasNothingType(constraint.expectedType) ||
         FunctionTypeHelper::hasNothingType(constraint.actualType);
}

// A lower key is solved earlier. T expected against int gives 1, int expected against T gives 2 +
// 2 = 4, two types without parameters give 10, and two parameters give 10 + 2 = 12.
int32_t priorityKey(const Constraint& constraint) {
  const TarnelType* expected = constraint.expectedType;
  const TarnelType* actual = constraint.actualType;
  int32_t key = 10;
  if (isa<TypeParameter>(expected) && !TarnelTypeTraverse::containsTypeParameter(actual))
    key = 1;
  else if (isa<TypeParameter>(actual) && !TarnelTypeTraverse::containsTypeParameter(expected))
    key = 2;
  if (isa<TypeParameter>(actual))
    key += 2;
  // At most one surcharge applies, and the order of the tests decides which. A TOP constraint that
  // also has a dynamic return gets 50, not 40 or 90.
  if (isa<DynamicReturnType>(actual))
    key += 100;
  else if (hasDynamicReturn(constraint))
    key += 50;
  else if (constraint.constraintType == Constraint::TOP || constraint.constraintType == Constraint::BOTTOM)
    key += 40;
  else if (hasNothing(constraint))
    key += 25;
  return key;
}

std::vector<const Constraint*> sortConstraints(std::span<const Constraint* const> constraints) {
  std::vector<std::pair<int32_t, const Constraint*>> keyed;
  keyed.reserve(constraints.size());
  for (const Constraint* c : constraints)
    keyed.emplace_back(priorityKey(*c), c);
  // Stability matters: equal keys keep their incoming order, and that order decides which
  // constraint binds a parameter first.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Constraint*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed)
    sorted.push_back(entry.second);
  return sorted;
}

const ConstraintResult* resolveConstraint(bool allowCoercion, Warnings warnings, const Constraint& constraint,
                                          const TypeParameterList& typeParams,
                                          TarnelTypeResolutionContext& ctx) {
  TarnelType* expected = constraint.expectedType;
  TarnelType* actual = constraint.actualType;
  const int32_t kind = constraint.constraintType;
  // The expected side is tested first, so with a parameter on both sides the expected one is
  // bound. TOP binds the base type of the actual type instead of the type itself.
  if (auto* parameter = dyn_cast<TypeParameter>(expected))
    return buildSubstitution(parameter, kind == Constraint::TOP ? actual->baseType() : actual, typeParams,
                             ctx);
  auto* actualParameter = dyn_cast<TypeParameter>(actual);
  // An actual parameter that has an instance id, or whose constraint is not an assignment, is not
  // bound; it goes through the substitution check below like an ordinary type.
  if (actualParameter != nullptr && kind == Constraint::ASSIGNMENT &&
      !actualParameter->instanceId.has_value())
    return buildSubstitution(actualParameter, expected, typeParams, ctx);
  MessageCollector collector;
  if (helper().canBeSubstituted(actual, expected, &ctx, collector))
    return solution(emptySubstitution(), warnings);
  // Coercion is tried only after plain substitution has failed. It binds nothing and leaves a
  // TypeCoercedMessage as a trace of the mismatch.
  if (allowCoercion && TypeCoercer::coerce(expected, actual, &ctx) != nullptr) {
    std::vector<const parser::Message*> coerced(warnings.begin(), warnings.end());
    coerced.push_back(newInCurrentStore<parser::TypeCoercedMessage>(expected, actual));
    return solution(emptySubstitution(), coerced);
  }
  return ErrorResult::create(Problems(collector.errorMessages()));
}

const ConstraintResult* buildSubstitution(TypeParameter* parameter, TarnelType* type,
                                          const TypeParameterList& typeParams,
                                          TarnelTypeResolutionContext& ctx) {
  if (type == parameter)
    return solution(emptySubstitution());
  if (auto* union_ = dyn_cast<UnionType>(type)) {
    // A parameter adds nothing to a union it is itself a member of, so T against T | string binds
    // T to string. This comes before the nesting test, which looks for the parameter inside the
    // type.
    if (std::find(union_->of.begin(), union_->of.end(), parameter) != union_->of.end()) {
      TypeList rest;
      for (TarnelType* member : union_->of)
        if (member != parameter)
          rest.push_back(member);
      if (rest.empty())
        return solution(emptySubstitution());
      return buildSubstitution(parameter, helper().unify(rest), typeParams, ctx);
    }
  }
  // Binding T to a type that contains T, such as a list of T, would have no finite expansion, so
  // it is an error located at the parameter.
  if (Constraint::isNestedIn(parameter, type)) {
    const MessageEntry problem(parameter->location(),
                               newInCurrentStore<parser::NestedTypeMessage>(parameter, type));
    return ErrorResult::create(Problems(&problem, 1));
  }
  auto* other = dyn_cast<TypeParameter>(type);
  // Recorded in both directions, so a lookup of either parameter finds an entry. The other one
  // must be listed in typeParams, and the bound one must not be a dynamic type parameter;
  // otherwise only the single binding is made.
  if (other != nullptr && !FunctionTypeHelper::isDynamicTypeParameter(parameter) &&
      std::find(typeParams.begin(), typeParams.end(), other) != typeParams.end())
    return solution(newSubstitution(Substitution::Solutions{{parameter, other}, {other, parameter}}));
  return solution(newSubstitution(Substitution::Solutions{{parameter, type}}));
}

const Substitution* unifyForSameParameter(const Substitution* first, const Substitution* second,
                                          TypeParameter* parameter, TarnelTypeResolutionContext& ctx) {
  // The iterators are dereferenced unchecked, so both substitutions must bind the parameter.
  // resolvePlain ensures this with its contains test.
  TarnelType* t1 = *first->solutions().find(parameter);
  TarnelType* t2 = *second->solutions().find(parameter);
  // A dynamic return gives no type to compare with yet, so the first binding stands, widened to
  // its base type.
  if (isa<DynamicReturnType>(t2))
    return newSubstitution(Substitution::Solutions{{parameter, t1->baseType()}});
  const auto substitutes = [&](TarnelType* actual, TarnelType* expected) {
    MessageCollector dropped;
    return helper().canBeSubstituted(actual, expected, &ctx, dropped);
  };
  const auto assignable = [&](TarnelType* actual, TarnelType* expected) {
    MessageCollector dropped;
    return helper().canBeAssignedTo(actual, expected, &ctx, false, dropped);
  };
  // The wider binding wins: if the second type fits the first, the first is kept, else the reverse
  // is tried. When both fit, the first is kept.
  if (substitutes(t2, t1))
    return first;
  if (substitutes(t1, t2))
    return second;
  // Neither type fits the other, but their base types are compatible, as with two different
  // literals of one base type; the parameter then gets the unification of both.
  if (assignable(t2->baseType(), t1->baseType()) || assignable(t1->baseType(), t2->baseType()))
    return newSubstitution(Substitution::Solutions{{parameter, helper().unify(TypeList{t1, t2})}});
  // The conflict is not reported here. The other constraint is still in the solver's list and is
  // checked against this binding in a later turn.
  return first;
}

TarnelType* substituteTypeParamWithDefaultValue(TarnelType* type) {
  RecursionDetector<TarnelType*> guard = TypeHelper::createRecursionDetector();
  return TarnelTypeTraverse::treeMap(
      type,
      [](TarnelType* node) -> TarnelType* {
        const auto* dynamicReturn = dyn_cast<DynamicReturnType>(node);
        if (dynamicReturn == nullptr)
          return nullptr;
        // Only a parameter whose type is a type parameter and that has a default is replaced, by
        // the top type of the default; the others are passed on as the same objects.
        FunctionTypeParameterList params;
        params.reserve(dynamicReturn->typeParameters.size());
        for (const FunctionTypeParameter* p : dynamicReturn->typeParameters) {
          if (isa<TypeParameter>(p->wtype) && p->defaultValueType != nullptr)
            params.push_back(FunctionTypeParameter::create(p->name, helper().toTopType(p->defaultValueType),
                                                           p->optional, p->defaultValueType));
          else
            params.push_back(p);
        }
        return DynamicReturnType::create(std::move(params), dynamicReturn->node, dynamicReturn->typeGraph,
                                         dynamicReturn->scope, dynamicReturn->name,
                                         dynamicReturn->expectedReturnType, dynamicReturn->resolver);
      },
      guard);
}

const Substitution* newSubstitution(Substitution::Solutions solutions) {
  return storeSubstitution(Substitution(std::move(solutions)));
}

const Substitution* emptySubstitution() {
  // Kept on the heap and never freed, not placed in an arena: the pointer is shared by all
  // solvings, and an arena could go away while it is still in use.
  static const Substitution* const empty = new Substitution();
  return empty;
}

} // namespace ConstraintSolver

// A substitution applied to the constraints the solver still holds; a constraint on a dynamic return
// is collected again after it. Defined with the solver, its one user.
std::vector<const Constraint*> Substitution::update(TarnelTypeResolutionContext& ctx,
                                                    std::span<const Constraint* const> constraints) const {
  std::vector<const Constraint*> updated;
  updated.reserve(constraints.size());
  for (const Constraint* constraint : constraints) {
    parser::MessageCollector expectedProblems;
    parser::MessageCollector actualProblems;
    TarnelType* expected = apply(ctx, constraint->expectedType, expectedProblems);
    TarnelType* actual = apply(ctx, constraint->actualType, actualProblems);
    // Compares pointers, so a constraint the substitution did not touch is reused and no new one
    // is created.
    const Constraint* rewritten = expected == constraint->expectedType && actual == constraint->actualType
                                      ? constraint
                                      : Constraint::create(expected, actual, constraint->constraintType);
    updated.push_back(rewritten);
    // Tests the type from before the substitution, as applying it may have turned the dynamic
    // return into something else.
    if (!isa<DynamicReturnType>(constraint->actualType))
      continue;
    DoubleRecursionDetector<const ConstraintSet*> guard = Constraint::collectionGuard();
    const ConstrainProblem* again = Constraint::plainProblems(
        Constraint::collectConstrains(expected, actual, &ctx, guard, Constraint::ASSIGNMENT));
    if (again == nullptr)
      continue;
    // Skipping the constraint just added keeps it from being listed twice. Others found are
    // appended, so the returned list can be longer than the one passed in.
    for (const Constraint* found : again->constraints())
      if (!found->equals(*rewritten))
        updated.push_back(found);
  }
  return updated;
}

} // namespace korvane::ts

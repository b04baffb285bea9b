// Solutions of type parameters and the one function that puts them into a type tree. The
// function is shared by Substitution::apply, the constraint solver and the typing of calls, so
// all three replace parameters the same way.
#pragma once

#include <span>
#include <vector>

#include "ts/FunctionTypes.h"
#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"
#include "utils/FunctionRef.h"
#include "utils/IdentityHashMap.h"
#include "utils/Text.h"

namespace korvane::parser {
class MessageCollector;
}

namespace korvane::ts {

class TarnelTypeResolutionContext;
class Substitution;
class Constraint;

// The substitution function: defined at type parameters and dynamic return types only.
//  - A solved parameter whose solution is a parameter gives that stored parameter, unchanged.
//  - A parameter with any other solution gives the solution with this function mapped over it
//    (same guard). A parameter met again while its own solution is being expanded stays in place,
//    so a solution that holds its parameter ends instead of expanding forever.
//  - An unsolved parameter gives itself.
//  - A dynamic return type gives a new one whose parameter types are mapped; default value
//    types, the expected return type and the handles are taken over; fresh attributes.
// The tree walk then carries the replaced node's attributes onto the result (onto a copy when
// the result is a published shared value). Records nothing; reads neither the context nor
// resolveDR, which it only hands on to nested substitutions.
class SubstitutionFunction {
 public:
  using Fallback = utils::FunctionRef<TarnelType*(TarnelType*)>;

  SubstitutionFunction(const Substitution& substitution, TarnelTypeResolutionContext& ctx,
                       parser::MessageCollector& collector, bool resolveDR,
                       RecursionDetector<TarnelType*>& detector)
      : substitution_(substitution), ctx_(ctx), collector_(collector), resolveDR_(resolveDR),
        detector_(detector) {}
  SubstitutionFunction(const SubstitutionFunction&) = delete;
  SubstitutionFunction& operator=(const SubstitutionFunction&) = delete;

  static bool isDefinedAt(const TarnelType* type);
  // The result where defined, else fallback(type).
  TarnelType* applyOrElse(TarnelType* type, Fallback fallback);
  // The result where defined; anywhere else a std::logic_error.
  TarnelType* apply(TarnelType* type);
  // The walk's callback: the result where defined, else null (the walk rebuilds the node).
  TarnelType* operator()(TarnelType* type);
  // The whole type with this function mapped over it, under this function's guard.
  TarnelType* map(TarnelType* type);

  const Substitution& substitution() const { return substitution_; }
  TarnelTypeResolutionContext& ctx() const { return ctx_; }
  parser::MessageCollector& collector() const { return collector_; }
  bool resolveDR() const { return resolveDR_; }
  RecursionDetector<TarnelType*>& detector() const { return detector_; }

 private:
  TarnelType* substituteParameter(TypeParameter* parameter);
  TarnelType* substituteDynamicReturn(const DynamicReturnType* type);

  const Substitution& substitution_;
  TarnelTypeResolutionContext& ctx_;
  parser::MessageCollector& collector_;
  const bool resolveDR_;
  RecursionDetector<TarnelType*>& detector_;
  std::vector<const TypeParameter*> expanding_; // parameters whose solutions are being mapped
};

// The substitution function over the given values; the argument order is the one every caller uses.
inline SubstitutionFunction substitute(const Substitution& substitution, TarnelTypeResolutionContext& ctx,
                                       parser::MessageCollector& collector, bool resolveDR,
                                       RecursionDetector<TarnelType*>& detector) {
  return SubstitutionFunction(substitution, ctx, collector, resolveDR, detector);
}

// Solutions keyed by the parameter object (never by equality), in insertion order.
class Substitution {
 public:
  using Solutions = utils::IdentityHashMap<TypeParameter*, TarnelType*>;

  Substitution() = default;
  explicit Substitution(Solutions solutions) : solutions_(std::move(solutions)) {}

  const Solutions& solutions() const { return solutions_; }

  // The type with every solved parameter replaced, under a fresh guard; records nothing.
  TarnelType* apply(TarnelTypeResolutionContext& ctx, TarnelType* type,
                    parser::MessageCollector& collector) const;
  // Each solution with `other` applied, then every binding of `other` (which wins on a shared key).
  Substitution compose(TarnelTypeResolutionContext& ctx, const Substitution& other) const;
  // Each constraint, in order, with this substitution applied to both sides (the same constraint
  // object when neither side changes). A constraint whose actual side was a dynamic return type is
  // followed by the plain constraints a fresh collection finds between its two new sides, except
  // those equal to the rewritten constraint.
  std::vector<const Constraint*> update(TarnelTypeResolutionContext& ctx,
                                        std::span<const Constraint* const> constraints) const;
  // "Substitution({A -> String, B -> Number})", in insertion order.
  utils::Text toString() const;

 private:
  Solutions solutions_;
};

} // namespace korvane::ts

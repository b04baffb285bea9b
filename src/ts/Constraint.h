// The records of type-parameter inference, and the operations on them that the constraint
// collection and the solver share.
//
// Inferring the type parameters of a generic call compares each supplied type with the declared
// one. Every comparison yields constraints (Constraint: a type on the expected side, which may
// hold type parameters, must be matched by a type on the actual side), gathered into constraint
// sets that are conjoined with merge() and later solved with resolve():
//
//   ConstrainProblem             a plain set: all of its constraints must hold
//   EmptyConstrainProblem        the one shared plain set without constraints
//   MultiOptionConstrainProblem  alternatives in order of preference: one of them must hold
//   NoSolutionSet                a comparison that can never hold, with the problems that say why
//
// Solving gives a ConstraintResult: a SolutionResult (a substitution with warnings) or an
// ErrorResult (problems). A problem is a (location, message) pair as a MessageCollector holds
// it.
//
// All records are immutable once made (the one exception: applyTrace appends to the trace lists
// of the type messages among problems, which belong to one request). They are made in the
// current TypeStore (the request's), trivially destructible, and referred to by plain pointers;
// sets are compared structurally, never by identity. The kinds of set are a closed family,
// dispatched by setKind().
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "parser/Message.h"
#include "ts/RecursionDetector.h"
#include "ts/TarnelType.h"
#include "utils/FunctionRef.h"
#include "utils/Text.h"

namespace korvane::ts {

class ConstraintSet;
class ConstrainProblem;
class ObjectType;
class ConstraintResult;
class Substitution;
class TarnelTypeResolutionContext;
class TypeParameter;
class TypeStore;

// Problems of a set without solution, in the order they were found.
using Problems = std::span<const parser::MessageEntry>;
// Warnings of a solution: messages without location.
using Warnings = std::span<const parser::Message* const>;

class Constraint {
 public:
  // The kinds of constraint. A collection starts with ASSIGNMENT and hands its kind down to the
  // comparisons nested in it; only the bounds of type parameters switch to TOP (an upper bound of
  // an actual parameter, both bounds of an expected one) or BOTTOM (a lower bound of an actual
  // parameter).
  static constexpr int32_t ASSIGNMENT = 0;
  static constexpr int32_t TOP = 1;
  static constexpr int32_t BOTTOM = 2;

  // A new constraint in the current store. The kind is not checked here: constrainKind() (and so
  // toString()) refuses a kind other than the three.
  static const Constraint* create(TarnelType* expectedType, TarnelType* actualType, int32_t constraintType);
  Constraint(TarnelType* expectedType, TarnelType* actualType, int32_t constraintType)
      : expectedType(expectedType), actualType(actualType), constraintType(constraintType) {}
  Constraint(const Constraint&) = delete;
  Constraint& operator=(const Constraint&) = delete;

  // The two types by TarnelType::equals, the kind by value.
  bool equals(const Constraint& other) const;
  // Over the expected type, the actual type and the kind, in this order.
  int32_t hashCode() const;
  // " = ", " < " or " > " for ASSIGNMENT, TOP and BOTTOM; any other kind is a TypeInternalError (a
  // fault of the code that made the constraint, never of a script).
  utils::TextView constrainKind() const;
  // The expected type, constrainKind() and the actual type, nothing between them; each type as the
  // printer writes it not pretty, by its name where it has one, without metadata ("String < T").
  utils::Text toString() const;

  TarnelType* const expectedType;
  TarnelType* const actualType;
  const int32_t constraintType;

  // ---- operations of the collection and the solver ----

  // The occurs check: whether the very object `typeParameter` is the type or a node below it
  // (another parameter with the same name and bounds does not count). Named references are
  // followed once each; one met again while it is walked holds nothing more. Nested past the
  // depth limit: TypeNestingTooDeep.
  static bool isNestedIn(const TypeParameter* typeParameter, const TarnelType* type);

  // All constraints on one expected type folded into one: a plain set gives a new plain set with
  // one constraint per expected type (grouped by identity, in order of first appearance) whose
  // actual type is the union normal form (TypeHelper::unify) of that type's actual types, and
  // whose kind is the kind of the set's first constraint, for every group (a set without two
  // constraints on one expected type keeps each constraint object that has that kind already).
  // Alternatives are grouped one by one into new alternatives; a set without solution is answered
  // itself. `ctx` is only handed on.
  static const ConstraintSet* groupByExpected(const ConstraintSet* set, TarnelTypeResolutionContext* ctx);

  // Appends every type of `trace`, in order, to the trace of each type message among the
  // problems (other messages are left alone) and answers the same problems. The messages change
  // in place: one that is in several lists is traced each time a list holding it comes here.
  static Problems applyTrace(Problems problems, std::span<const TarnelType* const> trace);

  // A set without solution for a failed comparison of `expected` with `actual`: without problems,
  // one TypeMismatch (empty path, no reasons) at the actual type's location; with problems, those
  // problems, each type message's trace ended with `expected`.
  static const ConstraintSet* noSolutionTypeMismatch(TarnelType* expected, TarnelType* actual,
                                                     Problems problems);

  // The problems of a member of an expected union that did not accept the actual type: when the
  // member's set has no solution and the member is not Null, that set's problems traced with
  // `traceType` (the whole union); otherwise none.
  static Problems failedMemberProblems(const TarnelType* traceType, const TarnelType* member,
                                       const ConstraintSet* set);

  // The set as a plain set (the empty one included), or null for the other kinds: what keeps only
  // the plain sets of a sequence.
  static const ConstrainProblem* plainProblems(const ConstraintSet* set);

  // ---- the collection ----

  // The constraints under which `actual` fits `expected`, whose type parameters are the ones to
  // infer: a plain set (possibly empty), alternatives, or a set without solution with the
  // problems that say why. `kind` is the kind of the constraints this comparison builds; nested
  // comparisons receive it unchanged, except for the bounds of type parameters. The pair guard
  // serves the whole collection (collectionGuard() makes a fresh one); `ctx` is handed on to
  // the checks. Records nothing and raises nothing for well-formed types; nested past the depth
  // limit: TypeNestingTooDeep.
  static const ConstraintSet* collectConstrains(TarnelType* expected, TarnelType* actual,
                                                TarnelTypeResolutionContext* ctx,
                                                DoubleRecursionDetector<const ConstraintSet*>& pairGuard,
                                                int32_t kind);
  // For an actual type that is no object but passes the check against the expected object (Any):
  // each expected property that takes any key and Any binds its key and value to them, grouped by
  // expected type.
  static const ConstraintSet* collectBaseConstraints(ObjectType* expected, TarnelTypeResolutionContext* ctx,
                                                     int32_t kind);
  // A fresh pair guard for one collection: it stores its results, and a pair met again below
  // itself gives the empty set.
  static DoubleRecursionDetector<const ConstraintSet*> collectionGuard();

  // The short-circuit of the pair guard of a collection: a pair met again below itself gives the
  // empty set (neither argument is looked at).
  static const ConstraintSet*
  emptyOnRecursion(const TarnelTypePair& operands,
                   const DoubleRecursionDetector<const ConstraintSet*>::Deferred& deferred);
};

// The interface of all constraint sets.
class ConstraintSet {
 public:
  enum class Kind : uint8_t { Plain, MultiOption, NoSolution };

  Kind setKind() const { return kind_; }

  // The conjunction of this set and the set `other` yields. `other` is called exactly once,
  // before anything else:
  //   plain with plain             a new plain set: this set's constraints, then the other's
  //   plain with alternatives      the alternatives' merge with this set (each alternative's
  //                                constraints come first)
  //   alternatives with plain      each alternative merged with the other set, in order
  //   alternatives with
  //   alternatives                 x.merge(y) for each pair of the cartesian product, this set's
  //                                alternatives varying slowest
  //   no solution with no solution a new set of this set's problems, then the other's
  //   anything with no solution    the other set itself
  //   no solution with anything    this set itself
  // An alternative without solution stays as it is. Alternatives are all made at once; a merge
  // that would make more than MultiOptionConstrainProblem::MAX_ALTERNATIVES of them ends with
  // TypeTooComplex.
  const ConstraintSet* merge(utils::FunctionRef<const ConstraintSet*()> other) const;

  // Solves the set (the solver, with the constraint collection); a null substitution stands for
  // an empty one.
  const ConstraintResult* resolve(TarnelTypeResolutionContext& ctx, bool allowCoercion,
                                  const TypeParameterList& typeParams,
                                  const Substitution* substitution = nullptr, Warnings warnings = {}) const;

  // Same kind and equal contents: constraints pairwise (Constraint::equals), alternatives
  // pairwise, problems pairwise (equal locations and equal messages).
  bool equals(const ConstraintSet& other) const;
  // "ConstrainProblem{\n\t" constraints joined by ",\n\t" "\n})";
  // "MultiOptionConstrainProblem(\n\t- " alternatives joined by "\n\t- " "\n)";
  // "NoSolutionSet - " and the text of the first problem's message, or nothing.
  utils::Text toString() const;

 protected:
  explicit ConstraintSet(Kind kind) : kind_(kind) {}
  ~ConstraintSet() = default;

 private:
  Kind kind_;
};

// A plain set: the conjunction of its constraints.
//
// The constraints live in a buffer that several sets may view, each its first entries. Merging a
// set that views the whole buffer appends the other set's constraints to the buffer in place
// (when the buffer belongs to the calling thread's request store) instead of copying the list,
// so folding n sets into one by successive merges costs time linear in n. The views already made
// never see what is appended after them.
class ConstrainProblem final : public ConstraintSet {
 public:
  static constexpr Kind KIND = Kind::Plain;
  static bool classof(const ConstraintSet* s) { return s->setKind() == KIND; }

  // A new set in the current store over a copy of the list.
  static const ConstrainProblem* create(std::span<const Constraint* const> constraints);
  static const ConstrainProblem* create(std::initializer_list<const Constraint*> constraints) {
    return create(std::span<const Constraint* const>(constraints.begin(), constraints.size()));
  }
  // The one shared set without constraints, made once in the static store.
  static const ConstrainProblem* empty();

  std::span<const Constraint* const> constraints() const { return {data_, size_}; }
  // This set's constraints followed by those of `other`, as a new set (see above).
  const ConstrainProblem* concat(const ConstrainProblem& other) const;

  // Storage shared by the sets that view it; size is the longest view.
  struct Buffer {
    TypeStore* store;
    const Constraint** data;
    size_t size;
    size_t capacity;
  };
  ConstrainProblem(Buffer* buffer, const Constraint* const* data, size_t size)
      : ConstraintSet(KIND), buffer_(buffer), data_(data), size_(size) {}

 private:
  Buffer* buffer_; // null: a list nothing may be appended to (the shared empty set's)
  const Constraint* const* data_;
  size_t size_;
};

// Alternatives, in order of preference; the set holds when one of them does. An alternative may
// be any kind of set, alternatives included.
class MultiOptionConstrainProblem final : public ConstraintSet {
 public:
  static constexpr Kind KIND = Kind::MultiOption;
  static bool classof(const ConstraintSet* s) { return s->setKind() == KIND; }
  // The most alternatives a merge makes before it gives up with TypeTooComplex.
  static constexpr size_t MAX_ALTERNATIVES = size_t{1} << 14;

  // A new set in the current store over a copy of the list.
  static const MultiOptionConstrainProblem* create(std::span<const ConstraintSet* const> constraintsSets);
  static const MultiOptionConstrainProblem*
  create(std::initializer_list<const ConstraintSet*> constraintsSets) {
    return create(std::span<const ConstraintSet* const>(constraintsSets.begin(), constraintsSets.size()));
  }

  std::span<const ConstraintSet* const> constraintsSets() const { return {data_, size_}; }

  MultiOptionConstrainProblem(const ConstraintSet* const* data, size_t size)
      : ConstraintSet(KIND), data_(data), size_(size) {}

 private:
  const ConstraintSet* const* data_;
  size_t size_;
};

// A comparison that can never hold, with the problems that explain why.
class NoSolutionSet final : public ConstraintSet {
 public:
  static constexpr Kind KIND = Kind::NoSolution;
  static bool classof(const ConstraintSet* s) { return s->setKind() == KIND; }

  // A new set in the current store over a copy of the entries (the messages themselves are
  // shared, not copied).
  static const NoSolutionSet* create(Problems problems);

  Problems problems() const { return {data_, size_}; }

  NoSolutionSet(const parser::MessageEntry* data, size_t size)
      : ConstraintSet(KIND), data_(data), size_(size) {}

 private:
  const parser::MessageEntry* data_;
  size_t size_;
};

// The outcome of solving a set.
class ConstraintResult {
 public:
  enum class Kind : uint8_t { Solution, Error };

  Kind resultKind() const { return kind_; }
  // Same kind; a solution's substitution by identity (substitutions have no structural equality)
  // and its warnings pairwise equal; an error's problems pairwise equal.
  bool equals(const ConstraintResult& other) const;
  // "SolutionResult(" the substitution "," the warnings ")" and "ErrorResult(" the problems ")",
  // lists as "List(" their items joined by "," ")".
  utils::Text toString() const;

 protected:
  explicit ConstraintResult(Kind kind) : kind_(kind) {}
  ~ConstraintResult() = default;

 private:
  Kind kind_;
};

class SolutionResult final : public ConstraintResult {
 public:
  static constexpr Kind KIND = Kind::Solution;
  static bool classof(const ConstraintResult* r) { return r->resultKind() == KIND; }

  // A new result in the current store over the substitution (kept by reference: it must live as
  // long as the result) and a copy of the warning list.
  static const SolutionResult* create(const Substitution* substitution, Warnings warnings);

  const Substitution& substitution() const { return *substitution_; }
  Warnings warnings() const { return {warnings_, size_}; }

  SolutionResult(const Substitution* substitution, const parser::Message* const* warnings, size_t size)
      : ConstraintResult(KIND), substitution_(substitution), warnings_(warnings), size_(size) {}

 private:
  const Substitution* substitution_;
  const parser::Message* const* warnings_;
  size_t size_;
};

class ErrorResult final : public ConstraintResult {
 public:
  static constexpr Kind KIND = Kind::Error;
  static bool classof(const ConstraintResult* r) { return r->resultKind() == KIND; }

  // A new result in the current store over a copy of the entries.
  static const ErrorResult* create(Problems problems);

  Problems problems() const { return {data_, size_}; }

  ErrorResult(const parser::MessageEntry* data, size_t size)
      : ConstraintResult(KIND), data_(data), size_(size) {}

 private:
  const parser::MessageEntry* data_;
  size_t size_;
};

// Casts over the two families (classof of the concrete kinds above).
template <class T> bool isa(const ConstraintSet* s) {
  return s != nullptr && T::classof(s);
}
template <class T> const T* dyn_cast(const ConstraintSet* s) {
  return isa<T>(s) ? static_cast<const T*>(s) : nullptr;
}
template <class T> const T* cast(const ConstraintSet* s) {
  return static_cast<const T*>(s);
}
template <class T> bool isa(const ConstraintResult* r) {
  return r != nullptr && T::classof(r);
}
template <class T> const T* dyn_cast(const ConstraintResult* r) {
  return isa<T>(r) ? static_cast<const T*>(r) : nullptr;
}

} // namespace korvane::ts

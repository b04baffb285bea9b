// Boolean types and the flow-typing constraints they carry: what a condition implies about the
// types of variables when it is true (positive) and when it is false (negative).
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "scope/Reference.h"
#include "ts/TarnelType.h"

namespace korvane::ts {

class TarnelTypeResolutionContext;

// The predicate of a conditional constraint, shared and compared by identity.
class ConstraintCondition {
 public:
  virtual bool holds(const scope::Reference& reference, const TarnelType* type,
                     TarnelTypeResolutionContext& context) const = 0;

 protected:
  ~ConstraintCondition() = default;
};

// A constraint on one variable's type: Is (has the type), Not (does not have it) or Conditional
// (the inner constraint applies when the condition holds). Immutable records.
class VariableConstraint {
 public:
  enum class Kind : uint8_t { Is, Not, Conditional };
  VariableConstraint(const VariableConstraint&) = delete;
  VariableConstraint& operator=(const VariableConstraint&) = delete;

  Kind kind() const { return kind_; }
  bool equals(const VariableConstraint* other) const;
  int32_t hashCode() const;
  utils::TextView productPrefix() const;
  int productArity() const { return kind_ == Kind::Conditional ? 2 : 1; }
  // The kind name and the fields' texts in parentheses.
  utils::Text toString() const;

 protected:
  explicit VariableConstraint(Kind kind) : kind_(kind) {}
  ~VariableConstraint() = default;

 private:
  const Kind kind_;
};

class IsConstraint final : public VariableConstraint {
 public:
  static constexpr Kind KIND = Kind::Is;
  static const IsConstraint* create(TarnelType* typ);
  explicit IsConstraint(TarnelType* typ) : VariableConstraint(KIND), typ(typ) {}
  TarnelType* const typ;
};

class NotConstraint final : public VariableConstraint {
 public:
  static constexpr Kind KIND = Kind::Not;
  static const NotConstraint* create(TarnelType* typ);
  explicit NotConstraint(TarnelType* typ) : VariableConstraint(KIND), typ(typ) {}
  TarnelType* const typ;
};

class ConditionalConstraint final : public VariableConstraint {
 public:
  static constexpr Kind KIND = Kind::Conditional;
  static const ConditionalConstraint* create(const VariableConstraint* constraint,
                                             const ConstraintCondition* cond);
  ConditionalConstraint(const VariableConstraint* constraint, const ConstraintCondition* cond)
      : VariableConstraint(KIND), constraint(constraint), cond(cond) {}
  const VariableConstraint* const constraint; // the field named "const"
  const ConstraintCondition* const cond;
};

template <class T> const T* dyn_cast(const VariableConstraint* c) {
  return c != nullptr && c->kind() == T::KIND ? static_cast<const T*>(c) : nullptr;
}

using VariableConstraintList = std::vector<const VariableConstraint*>;

// Variables and the constraints gathered for each (a conjunction, in gathering order). Keys
// compare as references compare; iteration follows insertion order. The maps hold a handful of
// variables, so lookup is a scan. Lists are shared between maps, never copied.
class ConstraintMap {
 public:
  using Entry = std::pair<scope::Reference, const VariableConstraintList*>;

  const VariableConstraintList* find(const scope::Reference& reference) const;
  // Adds a variable, or replaces its list.
  void put(const scope::Reference& reference, const VariableConstraintList* constraints);
  // Adds a variable the map does not hold yet, without looking for it: for a caller that knows it
  // is new (building a map of n variables by put scans n^2 entries).
  void append(const scope::Reference& reference, const VariableConstraintList* constraints) {
    entries_.emplace_back(reference, constraints);
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// What a Boolean type implies; an absent map means nothing is known. Compared by identity, never
// changed after construction.
class VariableConstraints {
 public:
  static const VariableConstraints* create(const ConstraintMap* posConstraints,
                                           const ConstraintMap* negConstraints);
  // New constraints with both maps absent.
  static const VariableConstraints* createEmpty();
  VariableConstraints(const ConstraintMap* posConstraints, const ConstraintMap* negConstraints)
      : posConstraints(posConstraints), negConstraints(negConstraints) {}

  // Both hold: positive maps merged, negative maps unified.
  const VariableConstraints* conjunction(const VariableConstraints* other) const;
  // Either holds: positive maps unified, negative maps merged.
  const VariableConstraints* disjunction(const VariableConstraints* other) const;
  // The map, or an empty one when absent.
  const ConstraintMap& positiveConstrains() const;
  const ConstraintMap& negativeConstrains() const;

  // The innermost Is or Not constraint when every condition wrapped around it holds, else null.
  static const VariableConstraint* validateConstraint(const scope::Reference& reference,
                                                      const TarnelType* type,
                                                      const VariableConstraint* constraint,
                                                      TarnelTypeResolutionContext& context);
  // The variable's type narrowed by what the branch knows of it: `branch` is the map of the branch
  // being typed (positiveConstrains() for the true branch, negativeConstrains() for the false one).
  // Every constraint of the variable is validated against (reference, type, context); the types of
  // the valid Not constraints are subtracted in order, each under a fresh pair guard; then the
  // running type is intersected with the types of the valid Is constraints, in order. The type
  // itself when the branch knows nothing of the variable.
  static TarnelType* enhanceWithConstraints(const ConstraintMap& branch, const scope::Reference& reference,
                                            TarnelType* type, TarnelTypeResolutionContext& context);
  // Every variable of either map; one in both gets a's constraints then b's. One side absent: the
  // other; both absent: absent.
  static const ConstraintMap* mergeConstraints(const ConstraintMap* a, const ConstraintMap* b);
  // For one variable that both maps hold alone: Is of Union[Inter[a's types], Inter[b's types]] when
  // all are Is, Not of Inter[Union[a's], Union[b's]] when all are Not; otherwise absent.
  static const ConstraintMap* unifyConstraint(const ConstraintMap* a, const ConstraintMap* b);

  const ConstraintMap* const posConstraints; // null: absent
  const ConstraintMap* const negConstraints;
};

// true, false, or Boolean. Every Boolean type equals every other one and hashes alike: the value
// and the constraints stay outside equality (the relations compare literals themselves).
class BooleanType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(BooleanType)
  static BooleanType* create(std::optional<bool> value, const VariableConstraints* constraints);
  BooleanType(std::optional<bool> value, const VariableConstraints* constraints)
      : TarnelType(KIND), value(value), constraints(constraints) {}
  // A new Boolean without value and with empty constraints.
  TarnelType* baseType() override;
  // The same value and the very same constraints object.
  TarnelType* cloneType() const override;
  int productArity() const override { return 2; }
  ProductElement productElement(int index) const override;

  const std::optional<bool> value;
  const VariableConstraints* const constraints; // never null
};

} // namespace korvane::ts

// What a condition about a subject (a variable, or a chain of `.name` selections on one) records
// for the subject's root variable, and the selector that maps the root variable's type to the type
// of the subject's value.
//
// A constraint about a selected property is recorded for the root variable as a constraint about
// an open object that holds the selected property with the constraint's type, nested for longer
// chains (`x.a.kind == "a"` speaks of {a: {kind: "a"}}), wrapped in one conditional constraint per
// selection: it applies only where every object on the way holds its selected name exactly once.
// The innermost selection's condition is the innermost wrapper, so the conditions are checked
// from the root outwards. A name written with a namespace selects, and is counted, with that
// namespace only; a name without one is counted whatever the namespace of the property.
//
// Nothing here fails: a missing parent, a parent that is no object, a name found zero or several
// times give none or false. The only message is the value selection's PropertyNotDefined warning,
// recorded at the node the selector was made for, when a closed parent lacks the name.
//
// Selectors and conditions are made in the current type store, hold plain pointers and are
// trivially destructible. A selector keeps its last answer (by the identity of the root type), so
// the conditions of a chain of length k, checked one after the other on one type, select k times
// in all rather than k^2 / 2 times; a run is single-threaded.
#pragma once

#include <span>

#include "ts/FlowConstraints.h"

namespace korvane::ts {

class SourceReference;
class SelectorReference;
class TypeNode;

class SubjectSelector {
 public:
  // The selector of a variable: the type itself, always present. One shared instance.
  static const SubjectSelector& ofVariable();
  // `parent`, then the value selection of the subject's name (and namespace) on what it gives;
  // the selection's warning is recorded at `node`.
  static const SubjectSelector* ofSelection(const SubjectSelector& parent, const SelectorReference& subject,
                                            const TypeNode& node);

  // The type of the subject's value when the root variable has type `root`; null for none (the
  // parent gives none, or the selection does not match or cannot tell).
  TarnelType* select(TarnelType* root, TarnelTypeResolutionContext& context) const;

  SubjectSelector(const SubjectSelector* parent, const SelectorReference* subject, const TypeNode* node)
      : parent_(parent), subject_(subject), node_(node) {}

 private:
  // One selection step on the parent's type.
  TarnelType* selectStep(TarnelType* parentType, TarnelTypeResolutionContext& context) const;

  const SubjectSelector* const parent_; // null for the variable's selector
  const SelectorReference* const subject_;
  const TypeNode* const node_;
  mutable TarnelType* lastRoot_ = nullptr;
  mutable TarnelType* lastAnswer_ = nullptr;
};

// Whether a constraint about the subject's selected value may narrow the root variable: the parent
// (given by the selector of the subject's source) is assignable to an open object and holds the
// selected name exactly once (TypeHelper::selectPropertyPairs).
class SelectionCondition final : public ConstraintCondition {
 public:
  SelectionCondition(const SubjectSelector& parentSelector, const SelectorReference& subject)
      : parentSelector_(parentSelector), subject_(subject) {}
  bool holds(const scope::Reference& reference, const TarnelType* type,
             TarnelTypeResolutionContext& context) const override;

 private:
  const SubjectSelector& parentSelector_;
  const SelectorReference& subject_;
};

// `constraint` (about the root variable) applying only where the selection condition of `subject`
// holds; `parentSelector` is the selector of the subject's source.
const ConditionalConstraint* wrapConditionalConstraint(const SelectorReference& subject,
                                                       const SubjectSelector& parentSelector,
                                                       const VariableConstraint* constraint);

// The subject's selector (warnings of its selections at `node`); and each of `constraints` (Is or
// Not constraints about the subject's value) as recorded for the subject's root variable
// (`subject.reference()`), appended to `recorded` in order. For a variable the constraints are
// recorded as they are.
const SubjectSelector& createConstraintsAndSelector(const SourceReference& subject,
                                                    std::span<const VariableConstraint* const> constraints,
                                                    const TypeNode& node, VariableConstraintList& recorded);

// Adds `constraints` for `reference` to `map`, after those the map holds for it already; the map
// and the lists are made in the current type store (the map on first use, when `map` is null).
void addConstraints(ConstraintMap*& map, const scope::Reference& reference,
                    const VariableConstraintList& constraints);

} // namespace korvane::ts

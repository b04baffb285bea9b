// The reference resolver in force inside one branch of a condition: a read of a variable there
// becomes a retyper node, fed by the condition's node (its Boolean carries what the condition
// implies) and by the node the resolver around the conditional answers for the variable; the
// retyper narrows the variable's own type by the branch's constraints (RetyperResolver).
//
// One retyper node per variable and branch: later reads of the variable in the branch get the node
// the first read made. The builder keeps that memo (TypeGraphBuilder::retyperNode), keyed by the
// wrapped resolver and the variable's scope Reference within the graph being built, so a builder
// that types a function body again for a call (a sub-graph) makes its own nodes rather than
// reusing another graph's. A branch mostly reads one variable: the resolver holds the node of the
// first one it was asked for, and the builder's table only the others.
//
// Wrapped resolvers nest as conditions nest: the resolver around a branch of an inner condition is
// the branch's resolver of the outer one. A read deep inside nested branches walks out through the
// wrappers on a loop of its own, making the nodes the outer branches still lack, so nesting never
// reaches the thread's stack.
//
// Made in the graph's arena by the builder; holds nothing that needs releasing.
#pragma once

#include "ts/SourceReference.h"

namespace korvane::ts {

class WrappedResolver final : public ReferenceResolver {
 public:
  // `branch`: true for the branch taken when the condition holds, false for the other; `resolver`:
  // the resolver in force around the conditional; `condition`: the condition expression's node.
  WrappedResolver(bool branch, const ReferenceResolver& resolver, TypeNode* condition)
      : branch(branch), resolver(resolver), condition(condition) {}

  // The retyper node of the variable in this branch: made on the first read, with an edge labelled
  // branch_constraint from the condition and one labelled original_type from the node `resolver`
  // answers (pending, as any read, while the declaration has no node yet); the same node after.
  TypeNode* resolveVariable(TypeGraphBuilder& builder, const parser::ast::NameIdentifier& name,
                            const scope::Reference& reference) const override;
  const WrappedResolver* asWrapped() const override { return this; }

  const bool branch;
  const ReferenceResolver& resolver;
  TypeNode* const condition;

 private:
  friend class TypeGraphBuilder;
  // The retyper node of the first variable read in this branch (in the graph it was made in).
  mutable TypeNode* firstRetyper_ = nullptr;
};

} // namespace korvane::ts

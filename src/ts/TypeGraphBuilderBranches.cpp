// The builder's part in flow typing: the resolvers of conditional branches and the retyper nodes
// they make, one per branch and variable.
#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "ts/EdgeLabels.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeNode.h"
#include "ts/WrappedResolver.h"

namespace korvane::ts {

const WrappedResolver& TypeGraphBuilder::wrapResolver(bool branch, const ReferenceResolver& referenceResolver,
                                                      TypeNode* condition) {
  return *arena_.make<WrappedResolver>(branch, referenceResolver, condition);
}

size_t TypeGraphBuilder::RetyperKeyHash::operator()(const RetyperKey& key) const {
  return key.variable.hash() * 31 + std::hash<const WrappedResolver*>()(key.branch);
}

TypeNode* TypeGraphBuilder::retyperNode(const WrappedResolver& branch,
                                        const scope::Reference& variable) const {
  if (const TypeNode* first = branch.firstRetyper_;
      first != nullptr && first->parentGraph() == graph_ &&
      static_cast<const RetyperResolver*>(first->typeResolver())->ref == variable)
    return branch.firstRetyper_;
  if (retyperNodes_.empty())
    return nullptr;
  const auto found = retyperNodes_.find({&branch, variable});
  return found != retyperNodes_.end() ? found->second : nullptr;
}

void TypeGraphBuilder::recordRetyperNode(const WrappedResolver& branch, const scope::Reference& variable,
                                         TypeNode* node) {
  // The first variable of a branch stays with the branch's resolver; a node made for another graph
  // there, or a second variable, goes into the table.
  if (branch.firstRetyper_ == nullptr && node->parentGraph() == graph_ && node->typeResolver() != nullptr &&
      node->typeResolver()->kind() == TarnelTypeResolver::Kind::Retyper &&
      static_cast<const RetyperResolver*>(node->typeResolver())->ref == variable) {
    branch.firstRetyper_ = node;
    return;
  }
  if (const TypeNode* first = branch.firstRetyper_;
      first != nullptr && first->parentGraph() == graph_ &&
      static_cast<const RetyperResolver*>(first->typeResolver())->ref == variable) {
    branch.firstRetyper_ = node;
    return;
  }
  retyperNodes_.insert_or_assign({&branch, variable}, node);
}

TypeNode* WrappedResolver::resolveVariable(TypeGraphBuilder& builder, const parser::ast::NameIdentifier& name,
                                           const scope::Reference& reference) const {
  if (TypeNode* made = builder.retyperNode(*this, reference))
    return made;
  // Out through the enclosing branches to the first that has a node for the variable, or to the
  // resolver outside every branch; the branches passed on the way still need their nodes.
  std::vector<const WrappedResolver*> lacking{this};
  TypeNode* original = nullptr;
  const ReferenceResolver* outer = &resolver;
  for (;;) {
    const WrappedResolver* wrapped = outer->asWrapped();
    if (wrapped == nullptr) {
      original = outer->resolveVariable(builder, name, reference);
      break;
    }
    if ((original = builder.retyperNode(*wrapped, reference)) != nullptr)
      break;
    lacking.push_back(wrapped);
    outer = &wrapped->resolver;
  }
  // Outermost first: each branch's node narrows what the branch around it gives.
  for (auto it = lacking.rbegin(); it != lacking.rend(); ++it) {
    const WrappedResolver& branchResolver = **it;
    TypeNode* retyper =
        builder.createNode(&name, builder.arena().make<RetyperResolver>(branchResolver.branch, reference));
    builder.join(branchResolver.condition, retyper, EdgeLabels::BRANCH_CONSTRAINT);
    builder.joinDeclaration(original, reference, retyper, &EdgeLabels::ORIGINAL_TYPE);
    builder.recordRetyperNode(branchResolver, reference, retyper);
    original = retyper;
  }
  return original;
}

} // namespace korvane::ts

// The wrappers that close a selector chain. A chain such as «a.b[0]» is a nest of operator nodes
// carrying selection identities, wrapped once at the outside by the character that follows it:
// `!` gives NullUnSafeNode, `?` gives ExistsSelectorNode, anything else NullSafeNode.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// The kind of the two null-safety wrappers (an expression; ExistsSelectorNode is not one).
class SelectorWrapperNode : public ContainerAstNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::Selector); }
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { out.push_back(selector); }
  AstNode* selector; // the whole chain, that is its outermost step

 protected:
  SelectorWrapperNode(Kind kind, AstNode* selector) : ContainerAstNode(kind), selector(selector) {}
};

// A chain not followed by `!` or `?`: null-safe selection. Without a location of its own it spans
// its chain.
class NullSafeNode final : public SelectorWrapperNode {
 public:
  KORVANE_NODE_CLASS(NullSafeNode)
  explicit NullSafeNode(AstNode* selector) : SelectorWrapperNode(KIND, selector) {}
};

// A chain followed by `!`: selection that is not null-safe.
class NullUnSafeNode final : public SelectorWrapperNode {
 public:
  KORVANE_NODE_CLASS(NullUnSafeNode)
  explicit NullUnSafeNode(AstNode* selector) : SelectorWrapperNode(KIND, selector) {}
};

// A chain followed by `?`: whether the selection finds something.
class ExistsSelectorNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(ExistsSelectorNode)
  explicit ExistsSelectorNode(AstNode* selectable) : AstNode(KIND), selectable(selectable) {}
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { out.push_back(selectable); }
  AstNode* selectable;
};

// Removes any number of null-safety wrappers, outermost first.
inline AstNode* unwrapSelectors(AstNode* node) {
  while (auto* wrapper = dyn_cast<SelectorWrapperNode>(node))
    node = wrapper->selector;
  return node;
}
inline const AstNode* unwrapSelectors(const AstNode* node) {
  while (const auto* wrapper = dyn_cast<SelectorWrapperNode>(node))
    node = wrapper->selector;
  return node;
}

} // namespace korvane::parser::ast

// Array literals and their elements.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// «[e1, e2, ...]»; an element is any expression or a ConditionalNode. The implicit-lambda phase
// may store a new element list.
class ArrayNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(ArrayNode)
  using TakesItsArena = void;
  ArrayNode(utils::Arena& arena, NodeSpan<> elements) : AstNode(KIND), elements(arena, elements) {}
  // Takes over a list made in the arena that makes the node.
  explicit ArrayNode(NodeSeq<>&& elements) : AstNode(KIND), elements(std::move(elements)) {}
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { pushAll(out, elements); }
  NodeSeq<> elements;
};

// «(v) if c» as an array element (or head of a head-tail array): present only when c holds.
class ConditionalNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(ConditionalNode)
  ConditionalNode(AstNode* value, AstNode* cond) : AstNode(KIND), value(value), cond(cond) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(value);
    out.push_back(cond);
  }
  AstNode* value;
  AstNode* cond;
};

// «[h ~ t]»: an array made of a first element and the rest.
class HeadTailArrayNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(HeadTailArrayNode)
  HeadTailArrayNode(AstNode* head, AstNode* tail) : AstNode(KIND), head(head), tail(tail) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(head);
    out.push_back(tail);
  }
  AstNode* head; // an expression or a ConditionalNode
  AstNode* tail; // the missing-expression placeholder when missing
};

} // namespace korvane::parser::ast

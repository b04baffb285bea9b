// Operator nodes: every two-operand operator that has no node of its own (arithmetic, shifts,
// comparisons, `is`, `as`, `<~` and the two-operand selection steps), and the prefix operators and
// one-operand selection steps. The operator is an identity, not text: nodes compare identities
// by address, and the text form of an operator node is the identity's display name alone.
#pragma once

#include <functional>

#include "grammar/OpIdentifier.h"
#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// The kind shared by the two operator classes.
class OpNode : public AstNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::Op); }
  // The node's operator identity (each class answers its own identity type).
  virtual const grammar::OpIdentifier& opId() const = 0;

 protected:
  using AstNode::AstNode;
  utils::Text toStringAt(int) const override { return utils::Text(opId().name()); }
};

// «a op b». For `is` and `as` the right operand is a type-expression node; for a selection step
// it is the selector (a name node, an expression, or the filter's function).
class BinaryOpNode final : public OpNode {
 public:
  KORVANE_NODE_CLASS(BinaryOpNode)
  BinaryOpNode(const grammar::BinaryOpIdentifier& binaryOpId, AstNode* lhs, AstNode* rhs)
      : OpNode(KIND), lhs(lhs), rhs(rhs) {
    classByte_ = grammar::binaryOpIndex(binaryOpId);
  }

  // The identity, kept as its index in the node's own byte (large trees are mostly operators).
  const grammar::BinaryOpIdentifier& opId() const override {
    return grammar::kBinaryOpIdentifiers[classByte_];
  }
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override {
    out.push_back(lhs);
    out.push_back(rhs);
  }

  AstNode* lhs;
  AstNode* rhs;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return classByte_ == static_cast<const BinaryOpNode&>(other).classByte_;
  }
  size_t shallowHash() const override { return std::hash<const void*>()(&opId()); }
};

// «-a», «!a», «not a», and the one-operand selection steps («a.@», «a..», ...). The one operand is
// named `rhs`.
class UnaryOpNode final : public OpNode {
 public:
  KORVANE_NODE_CLASS(UnaryOpNode)
  UnaryOpNode(const grammar::UnaryOpIdentifier& opId, AstNode* rhs) : OpNode(KIND), rhs(rhs) {
    classByte_ = grammar::unaryOpIndex(opId);
  }

  const grammar::UnaryOpIdentifier& opId() const override { return grammar::kUnaryOpIdentifiers[classByte_]; }
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { out.push_back(rhs); }

  AstNode* rhs;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return classByte_ == static_cast<const UnaryOpNode&>(other).classByte_;
  }
  size_t shallowHash() const override { return std::hash<const void*>()(&opId()); }
};

} // namespace korvane::parser::ast

// The logical connectives `and` and `or`, and `default` (the left value, or the right one when the
// left is null).
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// Shared shape of the three: two operands, children lhs then rhs.
class BinaryConnectiveNode : public AstNode {
 public:
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override {
    out.push_back(lhs);
    out.push_back(rhs);
  }
  AstNode* lhs;
  AstNode* rhs;

 protected:
  BinaryConnectiveNode(Kind kind, AstNode* lhs, AstNode* rhs) : AstNode(kind), lhs(lhs), rhs(rhs) {}
};

// «a and b»
class AndNode final : public BinaryConnectiveNode {
 public:
  KORVANE_NODE_CLASS(AndNode)
  AndNode(AstNode* lhs, AstNode* rhs) : BinaryConnectiveNode(KIND, lhs, rhs) {}
};

// «a or b»
class OrNode final : public BinaryConnectiveNode {
 public:
  KORVANE_NODE_CLASS(OrNode)
  OrNode(AstNode* lhs, AstNode* rhs) : BinaryConnectiveNode(KIND, lhs, rhs) {}
};

// «a default b»: `rhs` is the fallback.
class DefaultNode final : public BinaryConnectiveNode {
 public:
  KORVANE_NODE_CLASS(DefaultNode)
  DefaultNode(AstNode* lhs, AstNode* rhs) : BinaryConnectiveNode(KIND, lhs, rhs) {}
};

} // namespace korvane::parser::ast

// The two conditional forms. Both keep the branch written first in `ifExpr`; the children list
// the condition second (ifExpr, condition, elseExpr), although it is written first.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

class ConditionalFormNode : public AstNode {
 public:
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override {
    out.push_back(ifExpr);
    out.push_back(condition);
    out.push_back(elseExpr);
  }
  AstNode* ifExpr;
  AstNode* condition;
  AstNode* elseExpr; // the missing-token placeholder when `else` was not written

 protected:
  ConditionalFormNode(Kind kind, AstNode* ifExpr, AstNode* condition, AstNode* elseExpr)
      : AstNode(kind), ifExpr(ifExpr), condition(condition), elseExpr(elseExpr) {}
};

// «if (condition) ifExpr else elseExpr»
class IfNode final : public ConditionalFormNode {
 public:
  KORVANE_NODE_CLASS(IfNode)
  IfNode(AstNode* ifExpr, AstNode* condition, AstNode* elseExpr)
      : ConditionalFormNode(KIND, ifExpr, condition, elseExpr) {}
};

// «unless (condition) ifExpr else elseExpr»: `ifExpr` is the value when the condition does not hold.
class UnlessNode final : public ConditionalFormNode {
 public:
  KORVANE_NODE_CLASS(UnlessNode)
  UnlessNode(AstNode* ifExpr, AstNode* condition, AstNode* elseExpr)
      : ConditionalFormNode(KIND, ifExpr, condition, elseExpr) {}
};

} // namespace korvane::parser::ast

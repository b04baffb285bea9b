// Calls. One class serves every way of calling: «f(a, b)», the infix «a f b» (marked
// InfixNotationFunctionCallAnnotation) and the tagged back-tick string (marked
// CustomInterpolationAnnotation); the marks take no part in equality.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// «(a, b)». Without a location of its own (an infix call's) it spans its arguments.
class FunctionCallParametersNode final : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(FunctionCallParametersNode)
  using TakesItsArena = void;
  FunctionCallParametersNode(utils::Arena& arena, NodeSpan<> args)
      : ContainerAstNode(KIND), args(arena, args) {}
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { pushAll(out, args); }
  NodeSeq<> args;
};

class FunctionCallNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(FunctionCallNode)
  FunctionCallNode(AstNode* function, FunctionCallParametersNode* args, AstNode* typeParameters = nullptr)
      : AstNode(KIND), function(function), args(args), typeParameters(typeParameters) {}

  // function, args, typeParameters: the type arguments, written between, come last.
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override {
    out.push_back(function);
    out.push_back(args);
    pushOpt(out, typeParameters);
  }

  AstNode* function; // the callee: a VariableReferenceNode when called by name
  FunctionCallParametersNode* args;
  AstNode* typeParameters; // optional TypeParametersApplicationListNode

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(function);
    out.push_back(args);
    out.push_back(typeParameters);
  }
};

} // namespace korvane::parser::ast

// Function literals and their parameters. One literal class serves every way of writing a function:
// the body of a `fun` declaration, a lambda, the condition of a filter selector and the lambdas
// the compiler injects.
#pragma once

#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/annotation/AnnotationNode.h"

namespace korvane::parser::ast {

// One parameter: annotations, name, «: Type», «= default». Without a location of its own it spans
// its children.
class FunctionParameter : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(FunctionParameter)
  using TakesItsArena = void;
  FunctionParameter(utils::Arena& arena, NameIdentifier* variable, AstNode* defaultValue = nullptr,
                    AstNode* wtype = nullptr, NodeSpan<AnnotationNode> codeAnnotations = {})
      : FunctionParameter(KIND, variable, defaultValue, wtype) {
    this->codeAnnotations = NodeSeq<AnnotationNode>(arena, codeAnnotations);
  }

  // variable, defaultValue, wtype, then the annotations (written first, listed last).
  void appendChildren(NodeList& out) const override {
    out.push_back(variable);
    pushOpt(out, defaultValue);
    pushOpt(out, wtype);
    pushAll(out, codeAnnotations);
  }

  NameIdentifier* variable;
  AstNode* defaultValue; // optional
  AstNode* wtype;        // optional type-expression node
  NodeSeq<AnnotationNode> codeAnnotations;

 protected:
  FunctionParameter(Kind kind, NameIdentifier* variable, AstNode* defaultValue, AstNode* wtype)
      : ContainerAstNode(kind), variable(variable), defaultValue(defaultValue), wtype(wtype) {}
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(variable);
    out.push_back(defaultValue);
    out.push_back(wtype);
    out.insert(out.end(), codeAnnotations.begin(), codeAnnotations.end());
  }
};

// «(a, b: String, c = 1)». The implicit-lambda phase may append parameters.
class FunctionParameters final : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(FunctionParameters)
  using TakesItsArena = void;
  FunctionParameters(utils::Arena& arena, NodeSpan<FunctionParameter> paramList)
      : ContainerAstNode(KIND), paramList(arena, paramList) {}
  void appendChildren(NodeList& out) const override { pushAll(out, paramList); }
  NodeSeq<FunctionParameter> paramList;
};

// «<T>(a: T): R -> body» (a lambda) or the «<T>(a: T): R = body» of a declaration. Not an
// expression node.
class FunctionNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(FunctionNode)
  FunctionNode(FunctionParameters* params, AstNode* body, AstNode* returnType = nullptr,
               AstNode* typeParameterList = nullptr)
      : AstNode(KIND), params(params), body(body), returnType(returnType),
        typeParameterList(typeParameterList) {}

  // params, body, returnType, typeParameterList: the type parameters, written first, come last.
  void appendChildren(NodeList& out) const override {
    out.push_back(params);
    out.push_back(body);
    pushOpt(out, returnType);
    pushOpt(out, typeParameterList);
  }

  FunctionParameters* params;
  AstNode* body;
  AstNode* returnType;        // optional type-expression node (the dynamic return type for `?`)
  AstNode* typeParameterList; // optional TypeParametersListNode

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(params);
    out.push_back(body);
    out.push_back(returnType);
    out.push_back(typeParameterList);
  }
};

} // namespace korvane::parser::ast

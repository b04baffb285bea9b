// The declaring directives of a header or module: `var`, `fun` and `type`. The declared name is
// always the first child.
#pragma once

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// `var name [: type] = expression`
class VarDirective final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(VarDirective)
  VarDirective(utils::Arena& arena, NameIdentifier* variable, AstNode* value, TarnelTypeNode* wtype,
               NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), variable(variable), value(value), wtype(wtype) {}

  utils::TextView name() const override { return u"var"; }
  void appendChildren(NodeList& out) const override {
    out.push_back(variable);
    out.push_back(value);
    pushOpt(out, wtype);
    appendAnnotations(out);
  }

  NameIdentifier* variable; // the declared name, or a placeholder name
  AstNode* value;           // the expression, or the missing-expression placeholder
  TarnelTypeNode* wtype;    // optional declared type

 protected:
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const VarDirective&>(other);
    return (wtype == nullptr) == (o.wtype == nullptr) && sameAnnotationCount(o);
  }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(variable);
    out.push_back(value);
    out.push_back(wtype);
    appendAnnotationFields(out);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(variable, depth));
    out.push_back(fieldString(value, depth));
    out.push_back(optionalFieldString(wtype, depth));
    appendAnnotationsString(out, depth);
  }
};

// `fun name function`. After overload aggregation the literal is the overloaded function that
// groups every function directive of the name.
class FunctionDirectiveNode final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(FunctionDirectiveNode)
  FunctionDirectiveNode(utils::Arena& arena, NameIdentifier* variable, AstNode* literal,
                        NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), variable(variable), literal(literal) {}

  utils::TextView name() const override { return u"fun"; }
  void appendChildren(NodeList& out) const override {
    out.push_back(variable);
    out.push_back(literal);
    appendAnnotations(out);
  }

  NameIdentifier* variable;
  // A function literal, an overloaded function, or the missing-function placeholder.
  AstNode* literal;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return sameAnnotationCount(static_cast<const FunctionDirectiveNode&>(other));
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(variable, depth));
    out.push_back(fieldString(literal, depth));
    appendAnnotationsString(out, depth);
  }
};

// `type Name [<T, ...>] = type`; for "???" the type is a native type node named after the
// directive.
class TypeDirective final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(TypeDirective)
  TypeDirective(utils::Arena& arena, NameIdentifier* variable, TypeParametersListNode* typeParametersListNode,
                TarnelTypeNode* typeExpression, NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), variable(variable),
        typeParametersListNode(typeParametersListNode), typeExpression(typeExpression) {}

  utils::TextView name() const override { return u"type"; }
  void appendChildren(NodeList& out) const override {
    out.push_back(variable);
    pushOpt(out, typeParametersListNode);
    out.push_back(typeExpression);
    appendAnnotations(out);
  }

  NameIdentifier* variable;
  TypeParametersListNode* typeParametersListNode; // optional
  TarnelTypeNode* typeExpression;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const TypeDirective&>(other);
    return (typeParametersListNode == nullptr) == (o.typeParametersListNode == nullptr) &&
           sameAnnotationCount(o);
  }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(variable);
    out.push_back(typeParametersListNode);
    out.push_back(typeExpression);
    appendAnnotationFields(out);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(variable, depth));
    out.push_back(optionalFieldString(typeParametersListNode, depth));
    out.push_back(fieldString(typeExpression, depth));
    appendAnnotationsString(out, depth);
  }
};

} // namespace korvane::parser::ast

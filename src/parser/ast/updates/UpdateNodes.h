// «value update { case ... }»: `value` with parts of it replaced. A case selects a part through a
// path of steps; each step holds its own selector and, optionally, the next step.
#pragma once

#include <vector>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::ast {

// The kind of one step of an update path.
class UpdateSelectorNode : public AstNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::UpdateSelector); }
  void appendChildren(NodeList& out) const override {
    out.push_back(selector);
    pushOpt(out, child);
  }

  AstNode* selector;         // what this step selects
  UpdateSelectorNode* child; // the next step; null on the last step

 protected:
  UpdateSelectorNode(Kind kind, AstNode* selector, UpdateSelectorNode* child)
      : AstNode(kind), selector(selector), child(child) {}
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(selector);
    out.push_back(child);
  }
};

// «.name»: `selector` is a NameNode.
class FieldNameUpdateSelectorNode final : public UpdateSelectorNode {
 public:
  KORVANE_NODE_CLASS(FieldNameUpdateSelectorNode)
  FieldNameUpdateSelectorNode(AstNode* selector, UpdateSelectorNode* child = nullptr)
      : UpdateSelectorNode(KIND, selector, child) {}
};

// «.*name»: `selector` is a NameNode.
class MultiFieldNameUpdateSelectorNode final : public UpdateSelectorNode {
 public:
  KORVANE_NODE_CLASS(MultiFieldNameUpdateSelectorNode)
  MultiFieldNameUpdateSelectorNode(AstNode* selector, UpdateSelectorNode* child = nullptr)
      : UpdateSelectorNode(KIND, selector, child) {}
};

// «.@name»: `selector` is a NameNode.
class AttributeNameUpdateSelectorNode final : public UpdateSelectorNode {
 public:
  KORVANE_NODE_CLASS(AttributeNameUpdateSelectorNode)
  AttributeNameUpdateSelectorNode(AstNode* selector, UpdateSelectorNode* child = nullptr)
      : UpdateSelectorNode(KIND, selector, child) {}
};

// «[index]»: `selector` is the index expression.
class ArrayIndexUpdateSelectorNode final : public UpdateSelectorNode {
 public:
  KORVANE_NODE_CLASS(ArrayIndexUpdateSelectorNode)
  ArrayIndexUpdateSelectorNode(AstNode* selector, UpdateSelectorNode* child = nullptr)
      : UpdateSelectorNode(KIND, selector, child) {}
};

// One case: «case (name, indexId) at path! if (condition) -> updateExpression».
class UpdateExpressionNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UpdateExpressionNode)
  UpdateExpressionNode(NameIdentifier* name, NameIdentifier* indexId, AstNode* selector, bool forceCreate,
                       AstNode* condition, AstNode* updateExpression)
      : AstNode(KIND), name(name), indexId(indexId), selector(selector), forceCreate(forceCreate),
        condition(condition), updateExpression(updateExpression) {}

  // selector, indexId, updateExpression, name, condition: neither the written nor the field order.
  void appendChildren(NodeList& out) const override {
    out.push_back(selector);
    out.push_back(indexId);
    out.push_back(updateExpression);
    out.push_back(name);
    pushOpt(out, condition);
  }

  NameIdentifier* name;      // the injected `$` when the case names nothing
  NameIdentifier* indexId;   // the injected `$$` when not written
  AstNode* selector;         // the first step of the path, or the missing-selector placeholder
  bool forceCreate;          // "!" after the path: create the part when it does not exist
  AstNode* condition;        // optional guard
  AstNode* updateExpression; // the new value

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return forceCreate == static_cast<const UpdateExpressionNode&>(other).forceCreate;
  }
  size_t shallowHash() const override { return forceCreate ? 1 : 2; }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(name);
    out.push_back(indexId);
    out.push_back(selector);
    out.push_back(condition);
    out.push_back(updateExpression);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(name, depth));
    out.push_back(fieldString(indexId, depth));
    out.push_back(fieldString(selector, depth));
    out.push_back(forceCreate ? u"true" : u"false");
    out.push_back(optionalFieldString(condition, depth));
    out.push_back(fieldString(updateExpression, depth));
  }
};

// The braces with the cases.
class UpdateExpressionsNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UpdateExpressionsNode)
  using TakesItsArena = void;
  UpdateExpressionsNode(utils::Arena& arena, NodeSpan<UpdateExpressionNode> expressions)
      : AstNode(KIND), expressions(arena, expressions) {}
  void appendChildren(NodeList& out) const override { pushAll(out, expressions); }
  NodeSeq<UpdateExpressionNode> expressions;
};

// «expression update { case ... }»
class UpdateNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UpdateNode)
  UpdateNode(AstNode* expression, UpdateExpressionsNode* matchers)
      : AstNode(KIND), expression(expression), matchers(matchers) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(expression);
    out.push_back(matchers);
  }
  AstNode* expression;
  UpdateExpressionsNode* matchers;
};

} // namespace korvane::parser::ast

// Schemas: metadata properties in braces attached to a type expression, «String {maxLength: 10}»
// or «Number <~ {unit: "cm"}». Type-expression nodes hold them.
#pragma once

#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// «name: value», or conditional «(name: value) if (condition)».
class SchemaPropertyNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(SchemaPropertyNode)
  SchemaPropertyNode(AstNode* name, AstNode* value, AstNode* condition = nullptr)
      : AstNode(KIND), name(name), value(value), condition(condition) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    out.push_back(value);
    pushOpt(out, condition);
  }
  AstNode* name;      // a StringNode, or a StringInterpolationNode for an interpolated name
  AstNode* value;     // a placeholder when the source omits it
  AstNode* condition; // optional

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(name);
    out.push_back(value);
    out.push_back(condition);
  }
};

// «{ p1, p2, ... }». Its placeholder subclass MissingSchemaNode equals every schema without
// properties.
class SchemaNode : public AstNode {
 public:
  KORVANE_NODE_CLASS(SchemaNode)
  using TakesItsArena = void;
  SchemaNode(utils::Arena& arena, NodeSpan<SchemaPropertyNode> properties)
      : AstNode(KIND), properties(arena, properties) {}
  void appendChildren(NodeList& out) const override { pushAll(out, properties); }
  NodeSeq<SchemaPropertyNode> properties;

 protected:
  explicit SchemaNode(Kind kind) : AstNode(kind) {}
};

} // namespace korvane::parser::ast

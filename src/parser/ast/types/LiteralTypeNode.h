// A type that stands for one literal value (a string, a number or a boolean) written where a type
// is expected. Copies are shallow: they share the literal node and the schemas.
#pragma once

#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

class LiteralTypeNode final : public TarnelTypeNodeWithSchema {
 public:
  KORVANE_NODE_CLASS(LiteralTypeNode)
  LiteralTypeNode(AstNode* value, SchemaNode* maybeSchema, SchemaNode* maybeTypeSchema)
      : TarnelTypeNodeWithSchema(KIND, maybeSchema, maybeTypeSchema), value(value) {}

  void appendChildren(NodeList& out) const override {
    out.push_back(value);
    appendSchemas(out);
  }

  // The literal node: a string (plain or interpolated), a number or a boolean. Only the
  // conversion into types judges which are acceptable.
  AstNode* value;

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    return sameSchemaPresence(static_cast<const LiteralTypeNode&>(other));
  }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(value);
    appendSchemaFields(out);
  }
};

} // namespace korvane::parser::ast

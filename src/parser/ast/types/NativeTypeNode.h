// Type expressions that stand for something the source does not spell out: the value of a type
// declared as built in ("???"), and the result type "?" of a function typed from its body.
#pragma once

#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// The value of `type Name = ???`: the built-in type of that name. Carries no "<~" schema and has
// no schema operations; its one optional schema is a field of its own. Copies are shallow.
class NativeTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(NativeTypeNode)
  NativeTypeNode(utils::Text typeId, SchemaNode* asSchema)
      : TarnelTypeNode(KIND), typeId(std::move(typeId)), asSchema(asSchema) {}

  void appendChildren(NodeList& out) const override { pushOpt(out, asSchema); }

  utils::Text typeId;   // the built-in type's name
  SchemaNode* asSchema; // optional; nothing in the compiler sets it

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const NativeTypeNode&>(other);
    return typeId == o.typeId && (asSchema == nullptr) == (o.asSchema == nullptr);
  }
  size_t shallowHash() const override { return utils::hashText(typeId); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override { out.push_back(asSchema); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(typeId);
    out.push_back(optionalFieldString(asSchema, depth));
  }
};

// The result type "?": no fields, so all of them are equal.
class DynamicReturnTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(DynamicReturnTypeNode)
  DynamicReturnTypeNode() : TarnelTypeNode(KIND) {}

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
};

} // namespace korvane::parser::ast

// References to named types and selections of a property's type from another type.
#pragma once

#include <optional>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// A named type, possibly qualified with "::", with optional type arguments. Built-in types such
// as String are references too. Copies are shallow.
class TypeReferenceNode final : public TarnelTypeNodeWithSchema {
 public:
  KORVANE_NODE_CLASS(TypeReferenceNode)
  using TakesItsArena = void;
  TypeReferenceNode(utils::Arena& arena, NameIdentifier* variable,
                    std::optional<NodeSpan<TarnelTypeNode>> typeArguments, SchemaNode* maybeSchema,
                    SchemaNode* maybeTypeSchema)
      : TarnelTypeNodeWithSchema(KIND, maybeSchema, maybeTypeSchema), variable(variable),
        typeArguments(typeArguments ? std::optional<TypeNodeSeq>(std::in_place, arena, *typeArguments)
                                    : std::nullopt) {}

  // variable, type arguments..., schema, type schema
  void appendChildren(NodeList& out) const override;

  NameIdentifier* variable;
  // Absent when no "<...>" was written (which differs from an empty list); the type-parameter
  // check sets it in place.
  std::optional<TypeNodeSeq> typeArguments;

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override;
  size_t shallowHash() const override { return typeArguments ? typeArguments->size() + 1 : 0; }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override;
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override;
};

// The type of one property selected by name from another type; a chain of selections nests from
// left to right. Copies are shallow.
class TypeSelectorNode final : public TarnelTypeNodeWithSchema {
 public:
  KORVANE_NODE_CLASS(TypeSelectorNode)
  TypeSelectorNode(NameNode* selector, TarnelTypeNode* tarnelTypeNode, SchemaNode* maybeSchema,
                   SchemaNode* maybeTypeSchema)
      : TarnelTypeNodeWithSchema(KIND, maybeSchema, maybeTypeSchema), selector(selector),
        tarnelTypeNode(tarnelTypeNode) {}

  void appendChildren(NodeList& out) const override {
    out.push_back(selector);
    out.push_back(tarnelTypeNode);
    appendSchemas(out);
  }

  NameNode* selector;             // the selected property's name
  TarnelTypeNode* tarnelTypeNode; // the type selected from

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    return sameSchemaPresence(static_cast<const TypeSelectorNode&>(other));
  }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(selector);
    out.push_back(tarnelTypeNode);
    appendSchemaFields(out);
  }
};

} // namespace korvane::parser::ast

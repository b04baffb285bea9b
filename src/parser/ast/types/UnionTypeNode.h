// Unions ("|") and intersections ("&") of type expressions. The grammar flattens chains of the
// same operator; the nodes hold what they are given. Copies are deep over the members and share
// the schemas.
#pragma once

#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// What unions and intersections share: the member list, then the schemas.
class MemberListTypeNode : public TarnelTypeNodeWithSchema {
 public:
  void appendChildren(NodeList& out) const override {
    pushAll(out, of);
    appendSchemas(out);
  }

  TypeNodeSeq of; // the members, left to right

 protected:
  MemberListTypeNode(Kind kind, utils::Arena& arena, NodeSpan<TarnelTypeNode> of, SchemaNode* maybeSchema,
                     SchemaNode* maybeTypeSchema)
      : TarnelTypeNodeWithSchema(kind, maybeSchema, maybeTypeSchema), of(arena, of) {}
  // Takes over a list already in the arena (a chain of "|" or "&" grows one list).
  MemberListTypeNode(Kind kind, TypeNodeSeq&& of, SchemaNode* maybeSchema, SchemaNode* maybeTypeSchema)
      : TarnelTypeNodeWithSchema(kind, maybeSchema, maybeTypeSchema), of(std::move(of)) {}
  void replaceOwnedMembers(MemberCopier& copier) override {
    for (TarnelTypeNode*& member : of)
      member = copier.copy(member);
  }
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const MemberListTypeNode&>(other);
    return of.size() == o.of.size() && sameSchemaPresence(o);
  }
  size_t shallowHash() const override { return of.size(); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.insert(out.end(), of.begin(), of.end());
    appendSchemaFields(out);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(of, depth));
    appendSchemaStrings(out, depth);
  }
};

class UnionTypeNode final : public MemberListTypeNode {
 public:
  KORVANE_NODE_CLASS(UnionTypeNode)
  using TakesItsArena = void;
  UnionTypeNode(utils::Arena& arena, NodeSpan<TarnelTypeNode> of, SchemaNode* maybeSchema,
                SchemaNode* maybeTypeSchema)
      : MemberListTypeNode(KIND, arena, of, maybeSchema, maybeTypeSchema) {}
  UnionTypeNode(TypeNodeSeq&& of, SchemaNode* maybeSchema, SchemaNode* maybeTypeSchema)
      : MemberListTypeNode(KIND, std::move(of), maybeSchema, maybeTypeSchema) {}

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
};

class IntersectionTypeNode final : public MemberListTypeNode {
 public:
  KORVANE_NODE_CLASS(IntersectionTypeNode)
  using TakesItsArena = void;
  IntersectionTypeNode(utils::Arena& arena, NodeSpan<TarnelTypeNode> of, SchemaNode* maybeSchema,
                       SchemaNode* maybeTypeSchema)
      : MemberListTypeNode(KIND, arena, of, maybeSchema, maybeTypeSchema) {}
  IntersectionTypeNode(TypeNodeSeq&& of, SchemaNode* maybeSchema, SchemaNode* maybeTypeSchema)
      : MemberListTypeNode(KIND, std::move(of), maybeSchema, maybeTypeSchema) {}

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
};

} // namespace korvane::parser::ast

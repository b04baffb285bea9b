// The contract of type-expression nodes: the copy operation, and the two metadata schemas that
// most kinds carry.
//
// A copy (cloneAst) is a new node of the same kind with this node's marks, comments and location.
// Each kind decides how deep the copy goes: shallow kinds share every field value with the node
// they copy; deep kinds (unions, intersections, object types and their parts) copy their member
// type nodes with cloneAst in turn. Schema nodes are never copied. The copy runs without
// recursion on the machine stack, so a deeply nested type cannot overflow it.
#pragma once

#include "parser/ast/AstNode.h"
#include "parser/ast/structure/schema/SchemaNode.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {

class TarnelTypeNode : public AstNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::TypeNode); }

  // The kind's own copy: a new node without marks, comments and location, whose deep members are
  // copies made with cloneAst.
  TarnelTypeNode* doClone(utils::Arena& arena) const;
  // doClone, then this node's marks and comments (the objects shared, the lists the copy's own),
  // then this node's location.
  TarnelTypeNode* cloneAst(utils::Arena& arena) const;

 protected:
  using AstNode::AstNode;

  // Receives each member a copy must own, returns the member's copy.
  class MemberCopier {
   public:
    virtual TarnelTypeNode* copy(const TarnelTypeNode* member) = 0;

   protected:
    ~MemberCopier() = default;
  };

  // A new node of the same kind over this node's very field values.
  virtual TarnelTypeNode* copyFields(utils::Arena& arena) const = 0;
  // Deep kinds replace each owned member field of this (new) node by copier.copy(member), in field
  // order. Shallow kinds own no member.
  virtual void replaceOwnedMembers(MemberCopier& copier) { (void)copier; }

 private:
  TarnelTypeNode* copyWithAttributes(utils::Arena& arena) const;
};

// A type-expression node that carries the two metadata schemas: the schema written in braces
// right after the type, and the one attached with "<~". Setting either changes the node's
// equality; copies share the schema nodes.
class TarnelTypeNodeWithSchema : public TarnelTypeNode {
 public:
  static bool classof(const AstNode* n) { return n->is(family::TypeNodeWithSchema); }

  SchemaNode* asSchema() const { return maybeSchema; }
  SchemaNode* asTypeSchema() const { return maybeTypeSchema; }
  // Sets the schema in place, replacing any earlier one; returns this node.
  TarnelTypeNodeWithSchema* withSchema(SchemaNode* schema) {
    maybeSchema = schema;
    return this;
  }
  TarnelTypeNodeWithSchema* withTypeSchema(SchemaNode* schema) {
    maybeTypeSchema = schema;
    return this;
  }

  SchemaNode* maybeSchema;     // optional
  SchemaNode* maybeTypeSchema; // optional

 protected:
  TarnelTypeNodeWithSchema(Kind kind, SchemaNode* maybeSchema, SchemaNode* maybeTypeSchema)
      : TarnelTypeNode(kind), maybeSchema(maybeSchema), maybeTypeSchema(maybeTypeSchema) {}

  void appendSchemas(NodeList& out) const {
    pushOpt(out, maybeSchema);
    pushOpt(out, maybeTypeSchema);
  }
  void appendSchemaFields(std::vector<const AstNode*>& out) const {
    out.push_back(maybeSchema);
    out.push_back(maybeTypeSchema);
  }
  void appendSchemaStrings(std::vector<utils::Text>& out, int depth) const {
    out.push_back(optionalFieldString(maybeSchema, depth));
    out.push_back(optionalFieldString(maybeTypeSchema, depth));
  }
  bool sameSchemaPresence(const TarnelTypeNodeWithSchema& o) const {
    return (maybeSchema == nullptr) == (o.maybeSchema == nullptr) &&
           (maybeTypeSchema == nullptr) == (o.maybeTypeSchema == nullptr);
  }
};

// A list of type-expression nodes.
using TypeNodeList = std::vector<TarnelTypeNode*>;
// A type node's list field (in its arena).
using TypeNodeSeq = NodeSeq<TarnelTypeNode>;

} // namespace korvane::parser::ast

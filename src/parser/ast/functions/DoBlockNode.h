// Expressions with local declarations of their own: the do block (a header of directives in front
// of a body) and the using block (names bound to values for one expression).
#pragma once

#include <vector>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/HeaderNode.h"

namespace korvane::parser::ast {

// «do { directives --- body }», or «do { body }» with an injected empty header.
class DoBlockNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DoBlockNode)
  DoBlockNode(HeaderNode* header, AstNode* body) : AstNode(KIND), header(header), body(body) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(header);
    out.push_back(body);
  }
  HeaderNode* header; // the block's directives, always present
  AstNode* body;
};

// «name = value» in a using block.
class UsingVariableAssignment final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UsingVariableAssignment)
  UsingVariableAssignment(NameIdentifier* name, AstNode* value) : AstNode(KIND), name(name), value(value) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    out.push_back(value);
  }
  NameIdentifier* name;
  AstNode* value;
};

// The assignments of a using block. Never located (its location is the unknown one).
class UsingVariableAssignments final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UsingVariableAssignments)
  using TakesItsArena = void;
  UsingVariableAssignments(utils::Arena& arena, NodeSpan<UsingVariableAssignment> assignmentSeq)
      : AstNode(KIND), assignmentSeq(arena, assignmentSeq) {}
  void appendChildren(NodeList& out) const override { pushAll(out, assignmentSeq); }
  NodeSeq<UsingVariableAssignment> assignmentSeq;
};

// «using (a = 1, b = a + 1) a + b»
class UsingNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UsingNode)
  UsingNode(UsingVariableAssignments* assignments, AstNode* expr)
      : AstNode(KIND), assignments(assignments), expr(expr) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(assignments);
    out.push_back(expr);
  }
  UsingVariableAssignments* assignments;
  AstNode* expr;
};

} // namespace korvane::parser::ast

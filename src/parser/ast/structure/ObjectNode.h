// Object literals and their members.
#pragma once

#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// «{ m1, m2, ... }», or one pair written without braces where a value is expected (marked
// SingleKeyValuePairNodeAnnotation). An element is a KeyValuePairNode, or an object expansion: any
// expression written in parentheses among the members, the expression node itself.
class ObjectNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(ObjectNode)
  using TakesItsArena = void;
  ObjectNode(utils::Arena& arena, NodeSpan<> elements) : AstNode(KIND), elements(arena, elements) {}
  void appendChildren(NodeList& out) const override { pushAll(out, elements); }
  NodeSeq<> elements;
};

// «k: v», «(e): v» or «(k: v) if c».
class KeyValuePairNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(KeyValuePairNode)
  KeyValuePairNode(AstNode* key, AstNode* value, AstNode* cond = nullptr)
      : AstNode(KIND), key(key), value(value), cond(cond) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(key);
    out.push_back(value);
    pushOpt(out, cond);
  }
  AstNode* key;   // a KeyNode or a DynamicKeyNode
  AstNode* value; // the missing-expression placeholder when nothing follows ":"
  AstNode* cond;  // optional: the condition under which the member exists

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(key);
    out.push_back(value);
    out.push_back(cond);
  }
};

// «{k: v ~ t}»: an object made of a first member and the rest.
class HeadTailObjectNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(HeadTailObjectNode)
  HeadTailObjectNode(AstNode* headKey, AstNode* headValue, AstNode* tail)
      : AstNode(KIND), headKey(headKey), headValue(headValue), tail(tail) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(headKey);
    out.push_back(headValue);
    out.push_back(tail);
  }
  AstNode* headKey; // a KeyNode or a DynamicKeyNode
  AstNode* headValue;
  AstNode* tail;
};

} // namespace korvane::parser::ast

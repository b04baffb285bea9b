/*
 * Lists the parts of key, name and attribute nodes in two ways: optional parts go through pushOpt
 * in child lists, but field lists take them as they are, null included.
 */
#include "parser/ast/structure/KeyNodes.h"

namespace korvane::parser::ast {

void KeyNode::appendChildren(NodeList& out) const {
  out.push_back(keyName);
  pushOpt(out, ns);
  pushOpt(out, attr);
}

// An absent ns stays in the list as null, so attr is at index 2 with or without a prefix.
void KeyNode::appendFieldNodes(std::vector<const AstNode*>& out) const {
  out.push_back(keyName);
  out.push_back(ns);
  out.push_back(attr);
}

void DynamicKeyNode::appendChildren(NodeList& out) const {
  out.push_back(keyName);
  pushOpt(out, attr);
}

void DynamicKeyNode::appendFieldNodes(std::vector<const AstNode*>& out) const {
  out.push_back(keyName);
  out.push_back(attr);
}

void NameNode::appendChildren(NodeList& out) const {
  out.push_back(keyName);
  pushOpt(out, ns);
}

void NameNode::appendFieldNodes(std::vector<const AstNode*>& out) const {
  out.push_back(keyName);
  out.push_back(ns);
}

void NameValuePairNode::appendChildren(NodeList& out) const {
  out.push_back(key);
  out.push_back(value);
  pushOpt(out, cond);
}

void NameValuePairNode::appendFieldNodes(std::vector<const AstNode*>& out) const {
  out.push_back(key);
  out.push_back(value);
  out.push_back(cond);
}

} // namespace korvane::parser::ast

// Names that the language spells out: object keys, the names that selectors, update paths and
// type selectors select by, attribute lists of keys and the namespace prefix "prefix#".
//
// A written name (keyName) is a StringNode (bare or quoted), a StringInterpolationNode (a quoted
// name that interpolates), or, where the characters form no valid name, the invalid-field-name
// placeholder.
#pragma once

#include "parser/ast/AstNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/StringNodes.h"

namespace korvane::parser::ast {

class AttributesNode;
class NamespaceNode;

// The key of an object member: `name`, "name" or `prefix#name`, optionally followed by "@(...)".
class KeyNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(KeyNode)
  KeyNode(AstNode* keyName, NamespaceNode* ns, AttributesNode* attr)
      : AstNode(KIND), keyName(keyName), ns(ns), attr(attr) {}

  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override;

  AstNode* keyName;
  NamespaceNode* ns;    // optional
  AttributesNode* attr; // optional

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override;
};

// A computed key "(e)", optionally followed by "@(...)"; keyName carries the parentheses' mark.
class DynamicKeyNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DynamicKeyNode)
  DynamicKeyNode(AstNode* keyName, AttributesNode* attr) : AstNode(KIND), keyName(keyName), attr(attr) {}

  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override;

  AstNode* keyName;
  AttributesNode* attr; // optional

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override;
};

// The name a selector, an update step, a type selector or an attribute selects by: `name`,
// "name" or `prefix#name`.
class NameNode : public AstNode {
 public:
  KORVANE_NODE_CLASS(NameNode)
  NameNode(AstNode* keyName, NamespaceNode* ns) : NameNode(KIND, keyName, ns) {}

  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override;

  AstNode* keyName;
  NamespaceNode* ns; // optional

 protected:
  NameNode(Kind kind, AstNode* keyName, NamespaceNode* ns) : AstNode(kind), keyName(keyName), ns(ns) {}
  void appendFieldNodes(std::vector<const AstNode*>& out) const override;
};

// Left by error recovery where a selector lacks its name. It is a NameNode of the empty name
// without prefix in every respect (equality, hash, text form), but has no children, and adds its
// error text, which is also its literal text.
class MissingKeySelector final : public NameNode {
 public:
  KORVANE_NODE_CLASS(MissingKeySelector)
  explicit MissingKeySelector(utils::Text message)
      : NameNode(KIND, &emptyName_, nullptr), message(std::move(message)) {}

  void appendChildren(NodeList&) const override {}
  utils::TextView literalValue() const override { return message; }
  const utils::Text* errorMessage() const override { return &message; }

  const utils::Text message;

 private:
  StringNode emptyName_{utils::Text()};
};

// A computed attribute name "(e)"; keyName carries the parentheses' mark.
class DynamicNameNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DynamicNameNode)
  explicit DynamicNameNode(AstNode* keyName) : AstNode(KIND), keyName(keyName) {}
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { out.push_back(keyName); }
  AstNode* keyName;
};

// One attribute: "name: v", or "(name: v) if c" with a condition.
class NameValuePairNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(NameValuePairNode)
  NameValuePairNode(AstNode* key, AstNode* value, AstNode* cond)
      : AstNode(KIND), key(key), value(value), cond(cond) {}

  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override;

  AstNode* key; // a NameNode or a DynamicNameNode
  AstNode* value;
  AstNode* cond; // optional

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override;
};

// The attribute list "@(a1, a2, ...)" of a key: NameValuePairNodes and parenthesised expansions.
class AttributesNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(AttributesNode)
  using TakesItsArena = void;
  AttributesNode(utils::Arena& arena, NodeSpan<> attrs) : AstNode(KIND), attrs(arena, attrs) {}

  void appendChildren(NodeList& out) const override { pushAll(out, attrs); }

  NodeSeq<> attrs;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return attrs.size() == static_cast<const AttributesNode&>(other).attrs.size();
  }
  size_t shallowHash() const override { return attrs.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(attrs, depth));
  }
};

// The prefix "prefix#" before a name; the prefix is a reference to a namespace declaration.
class NamespaceNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(NamespaceNode)
  explicit NamespaceNode(NameIdentifier* prefix) : AstNode(KIND), prefix(prefix) {}
  void appendChildren(NodeList& out) const override { out.push_back(prefix); }
  NameIdentifier* prefix;
};

} // namespace korvane::parser::ast

// Object types and their parts: properties (key and value type), keys (name and attribute types),
// names, and attribute types. Copies are deep down to the names; names share their namespace.
#pragma once

#include <optional>

#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// The name of a key or attribute: a local name with an optional namespace prefix, or the any-name
// form "_" (no local name). Copies are shallow.
class NameTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(NameTypeNode)
  // The name is copied into the arena that makes the node, so the node owns nothing and needs no
  // destructor.
  using TakesItsArena = void;
  NameTypeNode(utils::Arena& arena, std::optional<utils::TextView> localName, NamespaceNode* ns)
      : TarnelTypeNode(KIND), ns(ns) {
    if (localName)
      this->localName.emplace(arena, *localName);
  }
  // Over a name kept in an arena already (a copy of a node shares its name).
  NameTypeNode(std::optional<utils::ArenaText> localName, NamespaceNode* ns)
      : TarnelTypeNode(KIND), localName(localName), ns(ns) {}

  NameTypeNode* cloneAst(utils::Arena& arena) const {
    return cast<NameTypeNode>(TarnelTypeNode::cloneAst(arena));
  }

  void appendChildren(NodeList& out) const override { pushOpt(out, ns); }

  std::optional<utils::ArenaText> localName; // without quotes; absent for "_"
  NamespaceNode* ns;                         // optional: the prefix written before "#"

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const NameTypeNode&>(other);
    return localName == o.localName && (ns == nullptr) == (o.ns == nullptr);
  }
  size_t shallowHash() const override { return hashOptText(localName); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override { out.push_back(ns); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(localName ? localName->str() : utils::Text(u"None"));
    out.push_back(optionalFieldString(ns, depth));
  }
};

// One attribute type of a key: name, optional mark, value type.
class NameValueTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(NameValueTypeNode)
  NameValueTypeNode(NameTypeNode* name, TarnelTypeNode* value, bool optional)
      : TarnelTypeNode(KIND), name(name), value(value), optional(optional) {}

  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    out.push_back(value);
  }

  NameTypeNode* name;
  TarnelTypeNode* value;
  bool optional; // "?" after the name

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  void replaceOwnedMembers(MemberCopier& copier) override;
  bool shallowEquals(const AstNode& other) const override {
    return optional == static_cast<const NameValueTypeNode&>(other).optional;
  }
  size_t shallowHash() const override { return optional ? 1 : 0; }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(name, depth));
    out.push_back(fieldString(value, depth));
    out.push_back(optional ? u"true" : u"false");
  }
};

// The key of a property: its name and the types of its attributes ("@(...)").
class KeyTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(KeyTypeNode)
  using TakesItsArena = void;
  KeyTypeNode(utils::Arena& arena, NameTypeNode* name, NodeSpan<TarnelTypeNode> attrs)
      : TarnelTypeNode(KIND), name(name), attrs(arena, attrs) {}

  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    pushAll(out, attrs);
  }

  NameTypeNode* name;
  TypeNodeSeq attrs; // attribute types (name-value type nodes); empty when none are written

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  void replaceOwnedMembers(MemberCopier& copier) override;
  bool shallowEquals(const AstNode& other) const override {
    return attrs.size() == static_cast<const KeyTypeNode&>(other).attrs.size();
  }
  size_t shallowHash() const override { return attrs.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(name, depth));
    out.push_back(listFieldString(attrs, depth));
  }
};

// One property of an object type: key, value type, and the repeated ("*") and optional ("?")
// marks.
class KeyValueTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(KeyValueTypeNode)
  KeyValueTypeNode(TarnelTypeNode* key, TarnelTypeNode* value, bool repeated, bool optional)
      : TarnelTypeNode(KIND), key(key), value(value), repeated(repeated), optional(optional) {}

  void appendChildren(NodeList& out) const override {
    out.push_back(key);
    out.push_back(value);
  }

  TarnelTypeNode* key; // a key type, or a type reference when written as "(Name)"
  TarnelTypeNode* value;
  bool repeated;
  bool optional;

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  void replaceOwnedMembers(MemberCopier& copier) override;
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const KeyValueTypeNode&>(other);
    return repeated == o.repeated && optional == o.optional;
  }
  size_t shallowHash() const override { return (repeated ? 2 : 0) + (optional ? 1 : 0); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(key, depth));
    out.push_back(fieldString(value, depth));
    out.push_back(repeated ? u"true" : u"false");
    out.push_back(optional ? u"true" : u"false");
  }
};

// `{ a: A, b?: B }`, exact when written "{| |}", ordered when written "{- -}" (or both).
class ObjectTypeNode final : public TarnelTypeNodeWithSchema {
 public:
  KORVANE_NODE_CLASS(ObjectTypeNode)
  using TakesItsArena = void;
  ObjectTypeNode(utils::Arena& arena, NodeSpan<TarnelTypeNode> properties, SchemaNode* maybeSchema,
                 SchemaNode* maybeTypeSchema, bool close, bool ordered)
      : TarnelTypeNodeWithSchema(KIND, maybeSchema, maybeTypeSchema), properties(arena, properties),
        close(close), ordered(ordered) {}

  void appendChildren(NodeList& out) const override {
    pushAll(out, properties);
    appendSchemas(out);
  }

  TypeNodeSeq properties; // key-value type nodes, in source order
  bool close;
  bool ordered;

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  void replaceOwnedMembers(MemberCopier& copier) override;
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const ObjectTypeNode&>(other);
    return properties.size() == o.properties.size() && close == o.close && ordered == o.ordered &&
           sameSchemaPresence(o);
  }
  size_t shallowHash() const override { return properties.size() * 4 + (close ? 2 : 0) + (ordered ? 1 : 0); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.insert(out.end(), properties.begin(), properties.end());
    appendSchemaFields(out);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(properties, depth));
    appendSchemaStrings(out, depth);
    out.push_back(close ? u"true" : u"false");
    out.push_back(ordered ? u"true" : u"false");
  }
};

} // namespace korvane::parser::ast

// Function types, their parameters, and the type parameters and type arguments of functions,
// type directives and calls.
#pragma once

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/types/TarnelTypeNode.h"

namespace korvane::parser::ast {

// One parameter of a function type: an optional name, the type, and whether it may be left out.
// Copies are shallow.
class FunctionParameterTypeNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(FunctionParameterTypeNode)
  FunctionParameterTypeNode(NameIdentifier* name, TarnelTypeNode* valueType, bool optional)
      : TarnelTypeNode(KIND), name(name), valueType(valueType), optional(optional) {}

  void appendChildren(NodeList& out) const override {
    pushOpt(out, name);
    out.push_back(valueType);
  }

  NameIdentifier* name; // optional: absent when only a type was written
  TarnelTypeNode* valueType;
  bool optional; // "?" after the name; never set without a name

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const FunctionParameterTypeNode&>(other);
    return optional == o.optional && (name == nullptr) == (o.name == nullptr);
  }
  size_t shallowHash() const override { return optional ? 1 : 0; }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(name);
    out.push_back(valueType);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(optionalFieldString(name, depth));
    out.push_back(fieldString(valueType, depth));
    out.push_back(optional ? u"true" : u"false");
  }
};

// `(a: A, b?: B) -> R`. Copies are shallow.
class FunctionTypeNode final : public TarnelTypeNodeWithSchema {
 public:
  KORVANE_NODE_CLASS(FunctionTypeNode)
  using TakesItsArena = void;
  FunctionTypeNode(utils::Arena& arena, NodeSpan<FunctionParameterTypeNode> args, TarnelTypeNode* returnType,
                   SchemaNode* maybeSchema, SchemaNode* maybeTypeSchema)
      : TarnelTypeNodeWithSchema(KIND, maybeSchema, maybeTypeSchema), args(arena, args),
        returnType(returnType) {}

  void appendChildren(NodeList& out) const override {
    pushAll(out, args);
    out.push_back(returnType);
    appendSchemas(out);
  }

  NodeSeq<FunctionParameterTypeNode> args; // empty for "()"
  TarnelTypeNode* returnType;

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const FunctionTypeNode&>(other);
    return args.size() == o.args.size() && sameSchemaPresence(o);
  }
  size_t shallowHash() const override { return args.size(); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.insert(out.end(), args.begin(), args.end());
    out.push_back(returnType);
    appendSchemaFields(out);
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(args, depth));
    out.push_back(fieldString(returnType, depth));
    appendSchemaStrings(out, depth);
  }
};

// A declared type parameter with its optional upper bound ("<:"). Copies are shallow.
class TypeParameterNode final : public TarnelTypeNode {
 public:
  KORVANE_NODE_CLASS(TypeParameterNode)
  TypeParameterNode(NameIdentifier* name, TarnelTypeNode* base)
      : TarnelTypeNode(KIND), name(name), base(base) {}

  TypeParameterNode* cloneAst(utils::Arena& arena) const {
    return cast<TypeParameterNode>(TarnelTypeNode::cloneAst(arena));
  }

  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    pushOpt(out, base);
  }

  NameIdentifier* name;
  TarnelTypeNode* base; // optional upper bound

 protected:
  TarnelTypeNode* copyFields(utils::Arena& arena) const override;
  bool shallowEquals(const AstNode& other) const override {
    return (base == nullptr) == (static_cast<const TypeParameterNode&>(other).base == nullptr);
  }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(name);
    out.push_back(base);
  }
};

// The type parameters between "<" and ">" after the name of a function or type directive. A plain
// node: no copy.
class TypeParametersListNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(TypeParametersListNode)
  using TakesItsArena = void;
  TypeParametersListNode(utils::Arena& arena, NodeSpan<TypeParameterNode> typeParameters)
      : AstNode(KIND), typeParameters(arena, typeParameters) {}

  void appendChildren(NodeList& out) const override { pushAll(out, typeParameters); }

  NodeSeq<TypeParameterNode> typeParameters;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return typeParameters.size() == static_cast<const TypeParametersListNode&>(other).typeParameters.size();
  }
  size_t shallowHash() const override { return typeParameters.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(typeParameters, depth));
  }
};

// The explicit type arguments of a call. A plain node: no copy.
class TypeParametersApplicationListNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(TypeParametersApplicationListNode)
  using TakesItsArena = void;
  TypeParametersApplicationListNode(utils::Arena& arena, NodeSpan<TarnelTypeNode> typeParameters)
      : AstNode(KIND), typeParameters(arena, typeParameters) {}

  void appendChildren(NodeList& out) const override { pushAll(out, typeParameters); }

  TypeNodeSeq typeParameters;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return typeParameters.size() ==
           static_cast<const TypeParametersApplicationListNode&>(other).typeParameters.size();
  }
  size_t shallowHash() const override { return typeParameters.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(typeParameters, depth));
  }
};

} // namespace korvane::parser::ast

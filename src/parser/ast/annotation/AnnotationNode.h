// Annotations written in the source before a declaration or parameter, «@Since(version = "2.3.0")».
// Unlike marks, these are ordinary tree nodes: the scope graph resolves their names and phases read
// their arguments (AnnotationNodeHelper reads argument values as text).
#pragma once

#include <vector>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::ast {

// One argument «name = value».
class AnnotationArgumentNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(AnnotationArgumentNode)
  AnnotationArgumentNode(NameIdentifier* name, AstNode* value) : AstNode(KIND), name(name), value(value) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    out.push_back(value);
  }
  NameIdentifier* name;
  AstNode* value; // any expression; the missing-expression placeholder when nothing was written
};

// The parenthesised argument list «(a = 1, b = "x")». Not a container: without a location of its
// own it answers the unknown location.
class AnnotationArgumentsNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(AnnotationArgumentsNode)
  using TakesItsArena = void;
  AnnotationArgumentsNode(utils::Arena& arena, NodeSpan<AnnotationArgumentNode> args)
      : AstNode(KIND), args(arena, args) {}
  void appendChildren(NodeList& out) const override { pushAll(out, args); }
  NodeSeq<AnnotationArgumentNode> args;
};

// «@name» or «@name(arg = value, ...)». `args` is absent when no parenthesised list was written;
// the default-argument phase may replace it.
class AnnotationNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(AnnotationNode)
  explicit AnnotationNode(NameIdentifier* name, AnnotationArgumentsNode* args = nullptr)
      : AstNode(KIND), name(name), args(args) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(name);
    pushOpt(out, args);
  }
  NameIdentifier* name;
  AnnotationArgumentsNode* args; // optional

 protected:
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(name);
    out.push_back(args);
  }
};

// The first annotation of the list whose name equals `name` (name text and loader), or null. The
// lookup behind `codeAnnotation` of every node that carries source annotations (directives keep
// them as plain nodes, parameters as annotation nodes).
template <class List>
AnnotationNode* findCodeAnnotation(const List& codeAnnotations, const NameIdentifier& name) {
  for (auto* node : codeAnnotations) {
    auto* annotation = dyn_cast<AnnotationNode>(node);
    if (annotation != nullptr && annotation->name->equals(&name))
      return annotation;
  }
  return nullptr;
}

} // namespace korvane::parser::ast

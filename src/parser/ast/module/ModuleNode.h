// The root of a parsed module: the module's name and its declarations; a module has no body.
#pragma once

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"

namespace korvane::parser::ast {

class ModuleNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(ModuleNode)
  using TakesItsArena = void;
  ModuleNode(utils::Arena& arena, NameIdentifier* name, NodeSpan<DirectiveNode> elements)
      : AstNode(KIND), name(name), elements(arena, elements) {}

  // Only the declarations: the name comes from the resource, not the text, and walks never
  // visit it. Not a container: without a location of its own it reads as the unknown location.
  void appendChildren(NodeList& out) const override { pushAll(out, elements); }

  NameIdentifier* name;            // the module's fully qualified name, e.g. zr::Core
  NodeSeq<DirectiveNode> elements; // phases replace the whole list

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return elements.size() == static_cast<const ModuleNode&>(other).elements.size();
  }
  size_t shallowHash() const override { return elements.size(); }
  void appendFieldNodes(std::vector<const AstNode*>& out) const override {
    out.push_back(name);
    out.insert(out.end(), elements.begin(), elements.end());
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(fieldString(name, depth));
    out.push_back(listFieldString(elements, depth));
  }
};

} // namespace korvane::parser::ast

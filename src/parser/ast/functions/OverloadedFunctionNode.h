// The group of same-name function declarations that function aggregation builds in a header. It is
// the `literal` of the one declaration that replaces the group; it is never written in the source.
#pragma once

#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

class FunctionNode;

class OverloadedFunctionNode final : public ContainerAstNode {
 public:
  KORVANE_NODE_CLASS(OverloadedFunctionNode)
  using TakesItsArena = void;
  OverloadedFunctionNode(utils::Arena& arena, NodeSpan<> functionDirectives)
      : ContainerAstNode(KIND), functionDirectives(arena, functionDirectives) {}
  void appendChildren(NodeList& out) const override { pushAll(out, functionDirectives); }

  // The function literal of each grouped declaration, in order; built anew on every call. A
  // declaration whose literal is not a function literal (which aggregation never builds) gives null.
  std::vector<FunctionNode*> functions() const;

  NodeSeq<> functionDirectives; // FunctionDirectiveNodes, in source order
};

} // namespace korvane::parser::ast

// A reference by name to a variable, function, parameter or other declared value. The name node
// is the reference's one child, so tree walks reach it.
#pragma once

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser::ast {

class VariableReferenceNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(VariableReferenceNode)
  explicit VariableReferenceNode(NameIdentifier* variable) : AstNode(KIND), variable(variable) {}
  KORVANE_CHILD_LIST void appendChildren(NodeList& out) const override { out.push_back(variable); }

  // The name as written; the invalid-name placeholder when a qualified name ends in "::".
  NameIdentifier* variable;
};

} // namespace korvane::parser::ast

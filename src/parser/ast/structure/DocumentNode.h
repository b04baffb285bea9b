// The root of a script: its header of directives and its body expression.
#pragma once

#include "parser/ast/header/HeaderNode.h"

namespace korvane::parser::ast {

class DocumentNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DocumentNode)
  DocumentNode(HeaderNode* header, AstNode* root) : AstNode(KIND), header(header), root(root) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(header);
    out.push_back(root);
  }
  // The script's directives; a script written without header gets the default header holding one
  // injected version directive.
  HeaderNode* header;
  // The body expression; the missing-expression placeholder when nothing follows "---".
  AstNode* root;
};

} // namespace korvane::parser::ast

// The root of a script: its header of directives and its body expression.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

class DocumentNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(DocumentNode)
  DocumentNode(AstNode* header, AstNode* root) : AstNode(KIND), header(header), root(root) {}
  void appendChildren(NodeList& out) const override {
    out.push_back(header);
    out.push_back(root);
  }
  // The script's HeaderNode; a script written without header gets the default header holding one
  // injected version directive.
  AstNode* header;
  // The body expression; the missing-expression placeholder when nothing follows "---".
  AstNode* root;
};

}  // namespace korvane::parser::ast

// A vertex of the type graph, as the type model sees it: the syntax-tree node it stands for. The
// type-graph inference builds the graph and gives its vertices everything else they hold; the
// type model (the per-node message collector) reads only astNode().
#pragma once

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::ts {

class TypeNode {
 public:
  explicit TypeNode(const parser::ast::AstNode* astNode) : astNode_(astNode) {}
  TypeNode(const TypeNode&) = delete;
  TypeNode& operator=(const TypeNode&) = delete;

  const parser::ast::AstNode* astNode() const { return astNode_; }

 private:
  const parser::ast::AstNode* astNode_;
};

}  // namespace korvane::ts

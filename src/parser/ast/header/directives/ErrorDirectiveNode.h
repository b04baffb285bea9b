// What the grammar leaves in a header in place of a version or type directive too damaged to be
// built: the placeholders of the damaged parts. It is itself a placeholder, reported before them.
#pragma once

#include <functional>

#include "parser/ast/header/DirectiveNode.h"

namespace korvane::parser::ast {

class ErrorDirectiveNode final : public DirectiveNode {
 public:
  KORVANE_NODE_CLASS(ErrorDirectiveNode)

  // The literal text is the first placeholder's, fixed here. The grammar never builds the node
  // without placeholders; if it were, the text is empty rather than read from a missing node.
  ErrorDirectiveNode(utils::Arena& arena, NodeSpan<> errors, NodeSpan<AnnotationNode> codeAnnotations)
      : DirectiveNode(KIND, arena, codeAnnotations), errors(arena, errors),
        literal_(this->errors.empty() ? utils::Text() : utils::Text(this->errors.front()->literalValue())) {}

  utils::TextView name() const override { return u"Error directive node"; }
  utils::TextView literalValue() const override { return literal_; }
  const utils::Text* errorMessage() const override { return &literal_; }
  void appendChildren(NodeList& out) const override {
    pushAll(out, errors);
    appendAnnotations(out);
  }

  NodeSeq<> errors; // the placeholder nodes, in source order

 protected:
  // Not a value record: equal only to itself, hashed by identity.
  bool shallowEquals(const AstNode& other) const override { return this == &other; }
  size_t shallowHash() const override { return std::hash<const void*>{}(this); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(errors, depth));
    appendAnnotationsString(out, depth);
  }

 private:
  utils::Text literal_;
};

} // namespace korvane::parser::ast

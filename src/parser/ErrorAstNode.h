// Placeholder error nodes: what the grammar's error recovery leaves where a part of the source is
// missing or invalid, so that the tree stays complete. Every placeholder knows the diagnostic it
// stands for; the first parsing validation records it as an error at the node's location.
//
// The contract (ErrorAstNode) is a node family, not a base class: most placeholders derive from the
// node class they stand in for (a missing name is a NameIdentifier, a missing URI a UriNode). Each
// belongs to the Placeholder family, answers literalValue() and errorMessage() (the text of its
// diagnostic), and has a fixed kind identifier in the message catalogue.
#pragma once

#include "parser/ErrorMessages.h"
#include "parser/ast/AstNode.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser {

class DefaultMessage;

class ErrorAstNode final {
 public:
  ErrorAstNode() = delete;
  // isa<ErrorAstNode>(node): the node is a placeholder (this includes the error directive).
  static bool classof(const ast::AstNode* n) { return n->is(ast::family::Placeholder); }
  // The kind identifier of the diagnostic a placeholder class reports; empty for other classes.
  static utils::TextView kindIdentifier(ast::Kind kind);
  // A new DefaultMessage of the parsing category: the class's kind identifier and the node's error
  // message. Every call yields a distinct diagnostic. The node must be a placeholder.
  static const DefaultMessage* message(const ast::AstNode& node, utils::Arena& arena);
};

// The placeholders that are nodes of their own: a message text and no children. They compare over
// their constructor fields; literalValue() is the message text.
class StandaloneErrorAstNode : public ast::AstNode {
 public:
  utils::TextView literalValue() const override { return errorMessage_; }
  const utils::Text* errorMessage() const override { return &errorMessage_; }

 protected:
  StandaloneErrorAstNode(ast::Kind kind, utils::Text errorMessage)
      : AstNode(kind), errorMessage_(std::move(errorMessage)) {}
  bool shallowEquals(const AstNode& other) const override {
    return errorMessage_ == static_cast<const StandaloneErrorAstNode&>(other).errorMessage_;
  }
  size_t shallowHash() const override { return utils::hashText(errorMessage_); }
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(errorMessage_); }

 private:
  utils::Text errorMessage_;
};

// A required token (such as "else") that is missing; the token takes part only in equality, hash
// and text form, never in the message.
class MissingTokenErrorAstNode final : public StandaloneErrorAstNode {
 public:
  KORVANE_NODE_CLASS(MissingTokenErrorAstNode)
  MissingTokenErrorAstNode(utils::Text errorMessage, utils::Text token)
      : StandaloneErrorAstNode(KIND, std::move(errorMessage)), token(std::move(token)) {}

  utils::Text token;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return StandaloneErrorAstNode::shallowEquals(other) &&
           token == static_cast<const MissingTokenErrorAstNode&>(other).token;
  }
  size_t shallowHash() const override {
    return utils::hashCombine(StandaloneErrorAstNode::shallowHash(), utils::hashText(token));
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    StandaloneErrorAstNode::appendFieldStrings(out, depth);
    out.push_back(token);
  }
};

// A missing expression (an operand, a body, a value).
class MissingExpressionErrorAstNode final : public StandaloneErrorAstNode {
 public:
  KORVANE_NODE_CLASS(MissingExpressionErrorAstNode)
  explicit MissingExpressionErrorAstNode(utils::Text errorMessage)
      : StandaloneErrorAstNode(KIND, std::move(errorMessage)) {}
};

// The missing body of a function directive.
class MissingFunctionDefinitionErrorAstNode final : public StandaloneErrorAstNode {
 public:
  KORVANE_NODE_CLASS(MissingFunctionDefinitionErrorAstNode)
  explicit MissingFunctionDefinitionErrorAstNode(utils::Text errorMessage)
      : StandaloneErrorAstNode(KIND, std::move(errorMessage)) {}
};

// The missing selector of an update case.
class MissingSelectorExpressionErrorAstNode final : public StandaloneErrorAstNode {
 public:
  KORVANE_NODE_CLASS(MissingSelectorExpressionErrorAstNode)
  explicit MissingSelectorExpressionErrorAstNode(utils::Text errorMessage)
      : StandaloneErrorAstNode(KIND, std::move(errorMessage)) {}
};

} // namespace korvane::parser

// Comments that travel with the tree, and the `???` expression.
#pragma once

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

enum class CommentType : uint8_t { LineComment = 0, BlockComment = 1, DocComment = 2 };
const char16_t* commentTypeName(CommentType type);

class CommentNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(CommentNode)
  // The text is copied into the arena that makes the node (a node made otherwise copies it into
  // the thread's long-lived arena), so the node owns nothing and needs no destructor.
  using TakesItsArena = void;
  CommentNode(utils::Arena& arena, utils::TextView literalValue, CommentType commentType)
      : AstNode(KIND), text(arena, literalValue), commentType(commentType) {}
  CommentNode(utils::TextView literalValue, CommentType commentType)
      : AstNode(KIND), text(threadArena(), literalValue), commentType(commentType) {}

  utils::TextView literalValue() const override { return text; }

  utils::ArenaText text; // the comment without its delimiters
  CommentType commentType;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    const auto& o = static_cast<const CommentNode&>(other);
    return text == o.text && commentType == o.commentType;
  }
  size_t shallowHash() const override {
    return utils::hashCombine(utils::hashText(text), static_cast<size_t>(commentType));
  }
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override {
    out.push_back(text);
    out.push_back(commentTypeName(commentType));
  }
};

// `???`: the body of something implemented outside the language. All of them are equal.
class UndefinedExpressionNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(UndefinedExpressionNode)
  UndefinedExpressionNode() : AstNode(KIND) {}
};

} // namespace korvane::parser::ast

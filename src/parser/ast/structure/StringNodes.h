// String literals. The text is kept exactly as written between the quotes, escapes undecoded; the
// quote character is a mark (QuotedStringAnnotation), so "a" and 'a' are equal nodes. Readers
// decode the text with the string escaping of its quote, the double quote when there is none.
#pragma once

#include <optional>

#include "parser/ast/AstNode.h"

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {

// A string without interpolation, one text part of an interpolated string, or a name written
// without quotes where a name counts as a string (keys, selector names, property names).
class StringNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(StringNode)
  // The text is copied into the arena that makes the node (a node made otherwise copies it into
  // the thread's long-lived arena), so the node owns nothing and needs no destructor.
  using TakesItsArena = void;
  StringNode(utils::Arena& arena, utils::TextView value) : AstNode(KIND), value(arena, value) {}
  explicit StringNode(utils::TextView value) : AstNode(KIND), value(threadArena(), value) {}

  utils::TextView literalValue() const override { return value; }
  // The quote character of the first quote mark; none for a bare name or a compiler-made string.
  std::optional<char16_t> quotedBy() const;

  const utils::ArenaText value;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return value == static_cast<const StringNode&>(other).value;
  }
  size_t shallowHash() const override { return utils::hashText(value); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(value); }
};

// A string with interpolated expressions, and every back-tick string (even one that interpolates
// nothing). The elements are the text parts (StringNodes) and the expressions, in source order.
// Not a literal: it has no literal text.
class StringInterpolationNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(StringInterpolationNode)
  using TakesItsArena = void;
  StringInterpolationNode(utils::Arena& arena, NodeSpan<> elements)
      : AstNode(KIND), elements(arena, elements) {}

  void appendChildren(NodeList& out) const override { pushAll(out, elements); }
  std::optional<char16_t> quotedBy() const;

  NodeSeq<> elements;

 protected:
  bool shallowEquals(const AstNode& other) const override {
    return elements.size() == static_cast<const StringInterpolationNode&>(other).elements.size();
  }
  size_t shallowHash() const override { return elements.size(); }
  void appendFieldStrings(std::vector<utils::Text>& out, int depth) const override {
    out.push_back(listFieldString(elements, depth));
  }
};

// The empty string the compiler inserts (empty text parts of a tagged back-tick call): a new
// StringNode with the empty text, marked injected, with no quote mark and no location.
namespace EmptyStringNode {
StringNode* create(utils::Arena& arena);
}

} // namespace korvane::parser::ast

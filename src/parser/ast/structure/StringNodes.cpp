/*
 * Reads the quote character of string nodes from their annotation and makes the injected empty
 * string.
 */
#include "parser/ast/structure/StringNodes.h"

#include "parser/annotation/Marks.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {

namespace {
std::optional<char16_t> quoteOf(const AstNode& node) {
  if (const auto* mark = node.annotation<annotation::QuotedStringAnnotation>())
    return mark->quoteChar;
  return std::nullopt;
}
} // namespace

std::optional<char16_t> StringNode::quotedBy() const {
  return quoteOf(*this);
}

std::optional<char16_t> StringInterpolationNode::quotedBy() const {
  return quoteOf(*this);
}

namespace EmptyStringNode {
StringNode* create(utils::Arena& arena) {
  auto* node = arena.make<StringNode>(utils::Text());
  // The injected mark is an annotation and shallowEquals compares only value, so this node still
  // equals a written empty string.
  node->annotate(arena.make<annotation::InjectedNodeAnnotation>());
  return node;
}
} // namespace EmptyStringNode

} // namespace korvane::parser::ast

// What a file that defines grammar rules includes (last, after its other includes): the parsing
// expressions of the runtime, the short call macros and the templates of Grammar.
//
//   bool Grammar::parenEnd() { return rule(u"parenEnd", seq(CALL(ws), ch(u')'))); }
//
// CALL(rule) calls a rule without arguments, CALL_WITH(rule, args...) one with arguments.
#pragma once

#include <string>

#include "grammar/Grammar.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "peg/Rules.h"

#define CALL(name) KORVANE_PEG_CALL(name)
#define CALL_WITH(name, ...) KORVANE_PEG_CALL_WITH(name, __VA_ARGS__)

namespace korvane::grammar {

// Marks a node that the source did not contain.
template <class N> N* injected(Grammar* g, N* node) {
  node->annotate(g->make<parser::annotation::InjectedNodeAnnotation>());
  return node;
}

// The text without its leading and trailing characters at or below U+0020.
inline utils::TextView trimControlAndBlank(utils::TextView text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] <= u' ')
    ++begin;
  while (end > begin && text[end - 1] <= u' ')
    --end;
  return text.substr(begin, end - begin);
}

// White space in the wide sense of the error locations and the documentation clean-up: tab, line
// feed, vertical tab, form feed, carriage return, U+001C to U+001F, and the Unicode space, line
// and paragraph separators except the no-break spaces U+00A0, U+2007 and U+202F.
inline bool isWideWhiteSpace(char16_t c) {
  if (c <= 0x20)
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
  switch (c) {
  case 0x1680:
  case 0x2028:
  case 0x2029:
  case 0x205F:
  case 0x3000:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A && c != 0x2007;
  }
}

// The node a position rule works on: the value itself, or the node an optional value holds.
// Anything else is a fault of the grammar.
inline parser::ast::AstNode* locatableNode(const peg::Value& v, const char* rule) {
  const peg::Value held = v.isPresent() ? v.unwrap() : v;
  if (held.kind() != peg::Value::Kind::Node || held.isOptional() || held.asNode() == nullptr)
    throw peg::ValueTypeError(std::string(rule) +
                              " needs a node, or an optional value holding one, on top of the stack");
  return held.asNode();
}

// The type node of an optional written type; null when none is written.
inline parser::ast::TarnelTypeNode* typeNode(std::optional<parser::ast::AstNode*> type) {
  return type ? parser::ast::cast<parser::ast::TarnelTypeNode>(*type) : nullptr;
}

template <class Token, class Rest>
bool Grammar::guardedByToken(const Token& token, const Rest& rest, utils::TextView tokenText,
                             std::optional<utils::TextView> message) {
  using namespace peg;
  auto fallback = callRule(u"missingToken", [&] {
    if (message)
      return missingToken(*message, tokenText);
    const utils::Text text = u"Missing " + utils::Text(tokenText) + u" token";
    return missingToken(text, tokenText);
  });
  return rule(u"guardedByToken", firstOf(seq(cut(token, CALL(ws)), rest), fallback));
}

} // namespace korvane::grammar

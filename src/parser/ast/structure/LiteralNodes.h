// Literal values other than strings: numbers, booleans, null, regular expressions, URIs and the
// date, time, zone and period literals written between bars. Each keeps its literal as written
// (delimiters excluded) and converts nothing: validating and converting the text is up to readers.
#pragma once

#include "parser/ErrorMessages.h"
#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// Base of the literal nodes whose one field is their text. Equal when of the same class (or a
// placeholder subclass of it) with the same text.
// The text is copied into the arena that makes the node (a node made otherwise copies it into the
// thread's long-lived arena), so the node owns nothing and needs no destructor.
class TextLiteralNode : public AstNode {
 public:
  using TakesItsArena = void;
  utils::TextView literalValue() const override { return text; }
  const utils::ArenaText text;

 protected:
  TextLiteralNode(Kind kind, utils::Arena& arena, utils::TextView text) : AstNode(kind), text(arena, text) {}
  TextLiteralNode(Kind kind, utils::ArenaText text) : AstNode(kind), text(text) {}
  bool shallowEquals(const AstNode& other) const override {
    return text == static_cast<const TextLiteralNode&>(other).text;
  }
  size_t shallowHash() const override { return utils::hashText(text); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.push_back(text); }
};

#define KORVANE_TEXT_LITERAL(Class)                                                                          \
  class Class final : public TextLiteralNode {                                                               \
   public:                                                                                                   \
    KORVANE_NODE_CLASS(Class)                                                                                \
    Class(utils::Arena& arena, utils::TextView literalValue) : TextLiteralNode(KIND, arena, literalValue) {} \
    explicit Class(utils::TextView literalValue) : TextLiteralNode(KIND, threadArena(), literalValue) {}     \
  };

// As written: sign, digits, fraction and exponent are not normalised ("1.0" is not "1").
KORVANE_TEXT_LITERAL(NumberNode)
// "true" or "false".
KORVANE_TEXT_LITERAL(BooleanNode)
// The characters between the slashes, with "\/" already turned into "/".
KORVANE_TEXT_LITERAL(RegexNode)
// The seven literals written between bars: "|2021-03-04T10:15:30Z|" and so on.
KORVANE_TEXT_LITERAL(DateTimeNode)
KORVANE_TEXT_LITERAL(LocalDateNode)
KORVANE_TEXT_LITERAL(LocalDateTimeNode)
KORVANE_TEXT_LITERAL(LocalTimeNode)
KORVANE_TEXT_LITERAL(TimeNode)
KORVANE_TEXT_LITERAL(TimeZoneNode)
KORVANE_TEXT_LITERAL(PeriodNode)

#undef KORVANE_TEXT_LITERAL

// `null`. Has no field: every NullNode equals every other.
class NullNode final : public AstNode {
 public:
  KORVANE_NODE_CLASS(NullNode)
  NullNode() : AstNode(KIND) {}
  utils::TextView literalValue() const override { return u"null"; }
};

// The URI of a namespace declaration: the characters up to the next blank or line break (may be
// empty).
class UriNode : public TextLiteralNode {
 public:
  KORVANE_NODE_CLASS(UriNode)
  UriNode(utils::Arena& arena, utils::TextView literalValue) : TextLiteralNode(KIND, arena, literalValue) {}
  explicit UriNode(utils::TextView literalValue) : TextLiteralNode(KIND, threadArena(), literalValue) {}

 protected:
  UriNode(Kind kind, utils::ArenaText literalValue) : TextLiteralNode(kind, literalValue) {}
};

// Left by error recovery where a namespace declaration has no URI. It is the URI "invalidUri" in
// every respect (equality, hash, text form) and adds its error, whose text is that same URI.
class MissingUri final : public UriNode {
 public:
  KORVANE_NODE_CLASS(MissingUri)
  MissingUri() : UriNode(KIND, utils::ArenaText::borrowed(message())) {}
  const utils::Text* errorMessage() const override { return &message(); }

 private:
  // The text of the message, which is also the URI's: one for every such node.
  static const utils::Text& message() {
    static const utils::Text text(MessageText::MISSING_URI);
    return text;
  }
};

} // namespace korvane::parser::ast

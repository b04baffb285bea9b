// Literal values other than strings: numbers, booleans, null, regular expressions, URIs and the
// date, time, zone and period literals written between bars. Each keeps its literal as written
// (delimiters excluded) and converts nothing: validating and converting the text is up to readers.
#pragma once

#include "parser/ErrorMessages.h"
#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

// Base of the literal nodes whose one field is their text. Equal when of the same class (or a
// placeholder subclass of it) with the same text.
// A text of up to four code units (most numbers, "true") is kept in the node itself; a longer one
// is copied into the arena that makes the node (a node made otherwise copies it into the thread's
// long-lived arena) as a block that starts with its length. Either way the node owns nothing and
// needs no destructor, and the node's class byte says which form it keeps.
class TextLiteralNode : public AstNode {
 public:
  using TakesItsArena = void;
  // The longest text kept in the node itself.
  static constexpr size_t kInlineUnits = 4;
  // The code units a block's length takes before its text.
  static constexpr size_t kBlockHeader = 2;

  utils::TextView literalValue() const override { return text(); }
  // The literal as written; it lives as long as the node.
  utils::TextView text() const {
    if (classByte_ != kInBlock)
      return utils::TextView(units_, classByte_);
    return utils::TextView(block_ + kBlockHeader, blockSize(block_));
  }

  // A text kept as a block outside any node: two code units of length (low half first), then the
  // units. Built at compile time for texts that every node of a class shares.
  template <size_t N> struct SharedBlock { char16_t units[N + kBlockHeader]; };
  template <size_t N> static constexpr SharedBlock<N> sharedBlock(utils::TextView text) {
    SharedBlock<N> block{};
    block.units[0] = static_cast<char16_t>(N & 0xFFFF);
    block.units[1] = static_cast<char16_t>(N >> 16);
    for (size_t i = 0; i < N; ++i)
      block.units[kBlockHeader + i] = text[i];
    return block;
  }

 protected:
  TextLiteralNode(Kind kind, utils::Arena& arena, utils::TextView text);
  // Keeps a block that outlives the node (see SharedBlock) without copying it.
  template <size_t N> TextLiteralNode(Kind kind, const SharedBlock<N>& shared) : AstNode(kind) {
    classByte_ = kInBlock;
    block_ = shared.units;
  }
  bool shallowEquals(const AstNode& other) const override {
    return text() == static_cast<const TextLiteralNode&>(other).text();
  }
  size_t shallowHash() const override { return utils::hashText(text()); }
  void appendFieldNodes(std::vector<const AstNode*>&) const override {}
  void appendFieldStrings(std::vector<utils::Text>& out, int) const override { out.emplace_back(text()); }

 private:
  // The class byte of a node whose text is in a block; else the byte is the text's length.
  static constexpr uint8_t kInBlock = 0xFF;
  static size_t blockSize(const char16_t* block) {
    return static_cast<size_t>(block[0]) | (static_cast<size_t>(block[1]) << 16);
  }
  union {
    char16_t units_[kInlineUnits];
    const char16_t* block_;
  };
};

// Where the many literals of a large script go: a text literal keeps to 40 bytes.
static_assert(sizeof(void*) != 8 || sizeof(TextLiteralNode) == 40, "a text literal node keeps to 40 bytes");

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
  template <size_t N>
  UriNode(Kind kind, const SharedBlock<N>& literalValue) : TextLiteralNode(kind, literalValue) {}
};

// Left by error recovery where a namespace declaration has no URI. It is the URI "invalidUri" in
// every respect (equality, hash, text form) and adds its error, whose text is that same URI.
class MissingUri final : public UriNode {
 public:
  KORVANE_NODE_CLASS(MissingUri)
  MissingUri() : UriNode(KIND, kUri) {}
  const utils::Text* errorMessage() const override { return &message(); }

 private:
  // The URI, one block for every such node.
  static constexpr SharedBlock<MessageText::MISSING_URI.size()> kUri =
      sharedBlock<MessageText::MISSING_URI.size()>(MessageText::MISSING_URI);
  // The text of the message.
  static const utils::Text& message() {
    static const utils::Text text(MessageText::MISSING_URI);
    return text;
  }
};

} // namespace korvane::parser::ast

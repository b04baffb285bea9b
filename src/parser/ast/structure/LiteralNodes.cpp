/*
 * Stores a literal's text inside the node when it fits, else in an arena block headed by its
 * length.
 */
#include "parser/ast/structure/LiteralNodes.h"

#include <cstring>

namespace korvane::parser::ast {

TextLiteralNode::TextLiteralNode(Kind kind, utils::Arena& arena, utils::TextView text) : AstNode(kind) {
  if (text.size() <= kInlineUnits) {
    classByte_ = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < classByte_; ++i)
      units_[i] = text[i];
    return;
  }
  auto* block = static_cast<char16_t*>(
      arena.allocate(sizeof(char16_t) * (text.size() + kBlockHeader), alignof(char16_t)));
  // A length of 70000 (0x11170) is stored as 0x1170, then 1; blockSize joins the halves again.
  block[0] = static_cast<char16_t>(text.size() & 0xFFFF);
  block[1] = static_cast<char16_t>(text.size() >> 16);
  std::memcpy(block + kBlockHeader, text.data(), sizeof(char16_t) * text.size());
  classByte_ = kInBlock;
  block_ = block;
}

} // namespace korvane::parser::ast

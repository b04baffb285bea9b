/*
 * Builds the parsing-phase diagnostic of a placeholder node, taking its identifier from a switch
 * that the message catalogue generates.
 */
#include "parser/ErrorAstNode.h"

#include "parser/Message.h"
#include "utils/Arena.h"

namespace korvane::parser {

utils::TextView ErrorAstNode::kindIdentifier(ast::Kind kind) {
  switch (kind) {
// Each placeholder row becomes one case, so two rows for the same node class would not compile.
#define KORVANE_PLACEHOLDER(NodeClass, KindConstant)                                                         \
  case ast::Kind::NodeClass:                                                                                 \
    return MessageKind::KindConstant;
#include "parser/MessageKinds.def"
  default:
    return {};
  }
}

const DefaultMessage* ErrorAstNode::message(const ast::AstNode& node, utils::Arena& arena) {
  const utils::Text* text = node.errorMessage();
  // A null message text becomes an empty one.
  return arena.make<DefaultMessage>(utils::Text(kindIdentifier(node.kind())),
                                    text != nullptr ? *text : utils::Text(),
                                    MessageCategory::ParsingPhaseCategory);
}

} // namespace korvane::parser

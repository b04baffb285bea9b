/*
 * Gives every placeholder schema the same error text, built on the first call.
 */
#include "parser/ast/structure/schema/MissingSchemaNode.h"

namespace korvane::parser::ast {

const utils::Text* MissingSchemaNode::errorMessage() const {
  static const utils::Text message(MessageText::MISSING_SCHEMA);
  return &message;
}

} // namespace korvane::parser::ast

/*
 * Serves one function-local static message, built on first use and shared by every placeholder.
 */
#include "parser/ast/functions/MissingFunctionParameter.h"

namespace korvane::parser::ast {

const utils::Text* MissingFunctionParameter::errorMessage() const {
  static const utils::Text message(MessageText::MISSING_FUNCTION_PARAMETER);
  return &message;
}

} // namespace korvane::parser::ast

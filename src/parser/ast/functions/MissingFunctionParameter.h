// The placeholder that error recovery appends to a parameter list that ends in a dangling comma:
// a parameter named with the inserted placeholder name, without default, type or annotations. It
// equals, hashes and prints as such a plain parameter; the recovery rule marks it injected.
#pragma once

#include "parser/ErrorMessages.h"
#include "parser/ast/functions/FunctionNode.h"

namespace korvane::parser::ast {

class MissingFunctionParameter final : public FunctionParameter {
 public:
  KORVANE_NODE_CLASS(MissingFunctionParameter)

  // The name node lives inside the placeholder, so building one needs no allocation of its own.
  MissingFunctionParameter() : FunctionParameter(KIND, nullptr, nullptr, nullptr) { variable = &fakeName_; }

  utils::TextView literalValue() const override { return MessageText::MISSING_FUNCTION_PARAMETER; }
  const utils::Text* errorMessage() const override;

 private:
  NameIdentifier fakeName_{NameIdentifier::INSERTED_FAKE_VARIABLE_NAME};
};

} // namespace korvane::parser::ast

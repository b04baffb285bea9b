// Placeholder names: name nodes that error recovery puts where a name is missing or invalid. They
// compare, hash, print and clone exactly as a NameIdentifier with the same name and no loader; their
// own texts take no part.
#pragma once

#include <vector>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser {

// A name that is missing (after `var`, in a parameter, as a type expression): named with the
// invented name "inserted_Tarnel_Fake_Variable_______"; its message is the text of the recovery rule.
class MissingNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(MissingNameIdentifierError)
  explicit MissingNameIdentifierError(utils::Text literalValue)
      : NameIdentifier(KIND, utils::Text(INSERTED_FAKE_VARIABLE_NAME), std::nullopt),
        literalValue_(std::move(literalValue)) {}

  utils::TextView literalValue() const override { return literalValue_; }
  const utils::Text* errorMessage() const override { return &literalValue_; }

 private:
  utils::Text literalValue_;
};

// A qualified name that ends in "::" without its last segment: the segments, "::" and the invented
// name. Its message is the given text ("Missing Name Segment").
class InvalidNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(InvalidNameIdentifierError)
  InvalidNameIdentifierError(utils::Text literalValue, const std::vector<utils::Text>& parts);

  utils::TextView literalValue() const override { return literalValue_; }
  const utils::Text* errorMessage() const override { return &literalValue_; }

 private:
  utils::Text literalValue_;
};

// A declared variable name that breaks the naming rule (or is a reserved word). literalValue() is
// the offending name; the message explains the rule.
class InvalidVariableNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(InvalidVariableNameIdentifierError)
  explicit InvalidVariableNameIdentifierError(utils::Text name);

  utils::TextView literalValue() const override { return name; }
  const utils::Text* errorMessage() const override { return &message_; }

  const utils::Text reason;

 private:
  utils::Text message_;
};

// An object key or field name that breaks the field naming rule or is a reserved word. The
// message suggests quoting the name.
class InvalidFieldNameIdentifierError final : public ast::NameIdentifier {
 public:
  KORVANE_NODE_CLASS(InvalidFieldNameIdentifierError)
  explicit InvalidFieldNameIdentifierError(utils::Text name);

  utils::TextView literalValue() const override { return name; }
  const utils::Text* errorMessage() const override { return &message_; }

  const utils::Text reason;

 private:
  utils::Text message_;
};

}  // namespace korvane::parser

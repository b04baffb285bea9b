// Messages of the parsing phase and the parsing validations: an unrecoverable syntax error, names
// declared twice, a misplaced or repeated version directive, a directive a do block does not allow,
// default values inside a parameter list, more than one default case.
#pragma once

#include "parser/CatalogueMessages.h"
#include "parser/MessageRecord.h"

namespace korvane::parser {

// The syntax-error text of a parse that error recovery could not absorb, used unchanged.
class InvalidSyntaxMessage final : public MessageRecord<InvalidSyntaxMessage> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidSyntaxMessage)
  explicit InvalidSyntaxMessage(utils::Text text) : text(std::move(text)) {}
  utils::Text message() const override { return text; }
  auto fields() const { return std::tie(text); }
  const utils::Text text; // the message field
};

class InvalidDirectiveInDoBlock final : public MessageRecord<InvalidDirectiveInDoBlock> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidDirectiveInDoBlock)
  InvalidDirectiveInDoBlock(std::vector<utils::Text> expectedDirectives, utils::Text actualDirective)
      : expectedDirectives(std::move(expectedDirectives)), actualDirective(std::move(actualDirective)) {}
  utils::Text message() const override;
  auto fields() const { return std::tie(expectedDirectives, actualDirective); }
  const std::vector<utils::Text> expectedDirectives;
  const utils::Text actualDirective;
};

} // namespace korvane::parser

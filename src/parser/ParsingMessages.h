// Messages of the parsing phase and the parsing validations: an unrecoverable syntax error, names
// declared twice, a misplaced or repeated version directive, a directive a do block does not allow,
// default values inside a parameter list, more than one default case.
#pragma once

#include "parser/MessageRecord.h"

namespace korvane::parser {

// The syntax-error text of a parse that error recovery could not absorb, used unchanged.
class InvalidSyntaxMessage final : public MessageRecord<InvalidSyntaxMessage> {
 public:
  KORVANE_MESSAGE_CLASS(InvalidSyntaxMessage)
  explicit InvalidSyntaxMessage(utils::Text text) : text(std::move(text)) {}
  utils::Text message() const override { return text; }
  auto fields() const { return std::tie(text); }
  const utils::Text text;  // the message field
};

class DuplicatedNamespaceMessage final : public MessageRecord<DuplicatedNamespaceMessage> {
 public:
  KORVANE_MESSAGE_CLASS(DuplicatedNamespaceMessage)
  explicit DuplicatedNamespaceMessage(utils::Text prefix) : prefix(std::move(prefix)) {}
  utils::Text message() const override { return formatMessage(piece(0), {prefix}); }
  auto fields() const { return std::tie(prefix); }
  const utils::Text prefix;
};

class DuplicatedParameterMessage final : public MessageRecord<DuplicatedParameterMessage> {
 public:
  KORVANE_MESSAGE_CLASS(DuplicatedParameterMessage)
  explicit DuplicatedParameterMessage(utils::Text paramName) : paramName(std::move(paramName)) {}
  utils::Text message() const override { return formatMessage(piece(0), {paramName}); }
  auto fields() const { return std::tie(paramName); }
  const utils::Text paramName;
};

using DuplicatedSyntaxDirective = FixedTextMessage<MessageClass::DuplicatedSyntaxDirective>;

class DuplicatedVariableMessage final : public MessageRecord<DuplicatedVariableMessage> {
 public:
  KORVANE_MESSAGE_CLASS(DuplicatedVariableMessage)
  explicit DuplicatedVariableMessage(utils::Text variableName) : variableName(std::move(variableName)) {}
  utils::Text message() const override { return formatMessage(piece(0), {variableName}); }
  auto fields() const { return std::tie(variableName); }
  const utils::Text variableName;
};

using FunctionInvalidDefaultValueMessage = FixedTextMessage<MessageClass::FunctionInvalidDefaultValueMessage>;

class FunctionNameClashedWithVariableMessage final : public MessageRecord<FunctionNameClashedWithVariableMessage> {
 public:
  KORVANE_MESSAGE_CLASS(FunctionNameClashedWithVariableMessage)
  explicit FunctionNameClashedWithVariableMessage(utils::Text functionName) : functionName(std::move(functionName)) {}
  utils::Text message() const override { return formatMessage(piece(0), {functionName}); }
  auto fields() const { return std::tie(functionName); }
  const utils::Text functionName;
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

using InvalidSyntaxDirectivePlacement = FixedTextMessage<MessageClass::InvalidSyntaxDirectivePlacement>;
using OnlyOneDefaultPattern = FixedTextMessage<MessageClass::OnlyOneDefaultPattern>;

}  // namespace korvane::parser

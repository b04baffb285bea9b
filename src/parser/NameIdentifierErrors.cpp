/*
 * Builds the names and the explanations carried by placeholder name nodes. A name cut off after
 * its separator gets its full text at construction, while invalid variable and field names only
 * format a message when errorMessage() is first called. Both of those go through one shared helper
 * that chooses between the reserved-word text and the naming rule of the kind.
 */
#include "parser/NameIdentifierErrors.h"

#include "grammar/ReservedWords.h"
#include "parser/ErrorMessages.h"

namespace korvane::parser {

namespace {

// The segments a and b give "a::b::" followed by the invented name. With no segments the result
// still starts with the separator.
utils::Text joinedSegments(const std::vector<utils::Text>& parts) {
  utils::Text out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      out += ast::NameIdentifier::SEPARATOR;
    out += parts[i];
  }
  return out + ast::NameIdentifier::SEPARATOR + ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME;
}

// The reason an invalid declared name is refused: the reserved-word list when it is one, else the
// naming rule of its kind of name.
utils::Text invalidNameReason(utils::TextView name, utils::TextView namingRule) {
  // The reserved-word test comes first, since a reserved word may well satisfy the naming rule and
  // that explanation would then mislead.
  if (!grammar::isReservedWord(name))
    return formatMessage(namingRule, {name});
  utils::Text words;
  for (size_t i = 0; i < grammar::RESERVED_WORDS.size(); ++i) {
    if (i > 0)
      words += MessageText::RESERVED_WORD_SEPARATOR;
    words += grammar::RESERVED_WORDS[i];
  }
  return formatMessage(MessageText::RESERVED_WORD_REASON, {name, words});
}

} // namespace

InvalidNameIdentifierError::InvalidNameIdentifierError(utils::Arena& arena, utils::Text literalValue,
                                                       const std::vector<utils::Text>& parts)
    : NameIdentifier(KIND, arena, joinedSegments(parts), std::nullopt),
      literalValue_(std::move(literalValue)) {}

utils::Text InvalidVariableNameIdentifierError::reason() const {
  return invalidNameReason(name, MessageText::VARIABLE_NAMING_RULE_REASON);
}

const utils::Text* InvalidVariableNameIdentifierError::errorMessage() const {
  // The lambda runs only while no text is stored. The returned pointer belongs to the node and
  // must not be deleted or kept beyond it.
  return message_.get([this] { return formatMessage(MessageText::INVALID_VARIABLE_NAME, {reason()}); });
}

utils::Text InvalidFieldNameIdentifierError::reason() const {
  return invalidNameReason(name, MessageText::FIELD_NAMING_RULE_REASON);
}

const utils::Text* InvalidFieldNameIdentifierError::errorMessage() const {
  // Unlike the variable message, this one also receives the name itself, after the reason.
  return message_.get([this] { return formatMessage(MessageText::INVALID_FIELD_NAME, {reason(), name}); });
}

} // namespace korvane::parser

// Texts of the messages of the type system.
#include "parser/TypeMessages.h"

#include <algorithm>

#include "parser/MessageTypeSupport.h"
#include "ts/SelectionPath.h"
#include "utils/StringHelper.h"

namespace korvane::parser {

namespace {

// Lets the class templates below look up their catalogue text by their template argument C.
utils::TextView pieceOf(MessageClass cls, size_t i) {
  return cataloguePiece(cls, i);
}

// Each type's text as `print` renders it, joined by `separator`.
template <class Print>
utils::Text joinTypes(const std::vector<const ts::TarnelType*>& types, utils::TextView separator,
                      Print print) {
  utils::Text out;
  for (size_t i = 0; i < types.size(); ++i) {
    if (i > 0)
      out += separator;
    out += print(types[i]);
  }
  return out;
}

utils::Text bare(const ts::TarnelType* type) {
  return Message::typeToString(type, u"", u"");
}
utils::Text quoted(const ts::TarnelType* type) {
  return Message::typeToString(type);
}
utils::Text defaultText(const ts::TarnelType* type) {
  return messagefields::fieldText(type);
}

// Each entry must hold a message. Its message() is called in full, so nested reasons and traces
// are included.
utils::Text joinMessages(const std::vector<MessageEntry>& reasons, utils::TextView separator) {
  utils::Text out;
  for (size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0)
      out += separator;
    out += reasons[i].second->message();
  }
  return out;
}

} // namespace

namespace messagefields {

bool fieldEq(const std::shared_ptr<const ts::SelectionPath>& a,
             const std::shared_ptr<const ts::SelectionPath>& b) {
  // Compares by content when the pointers differ. Two null paths are equal; a null path never
  // equals a present one.
  return a == b || (a != nullptr && b != nullptr && a->equals(*b));
}
size_t fieldHash(const std::shared_ptr<const ts::SelectionPath>& path) {
  // Null gets a fixed hash, so that paths fieldEq() calls equal also hash equally.
  return path != nullptr ? path->hash() : 0x54;
}
utils::Text fieldText(const std::shared_ptr<const ts::SelectionPath>& path) {
  return path != nullptr ? path->toString() : u"null";
}

} // namespace messagefields

// ---- The type message contract ----

bool TypeMessage::classof(const Message* m) {
  // This list is kept by hand: a new class derived from TypeMessage must be added here, or casts
  // that rely on classof will not recognise it. The plain messages further down are absent because
  // they override message() directly.
  switch (m->messageClass()) {
  case MessageClass::TypeMismatch:
  case MessageClass::CloseDoesNotAllowExtraProperties:
  case MessageClass::CloseDoesNotAllowOpen:
  case MessageClass::MissingRequiredProperty:
  case MessageClass::RepeatedFieldNotSupported:
  case MessageClass::InvalidMethodTypesMessage:
  case MessageClass::NotEnoughArgumentMessage:
  case MessageClass::TooManyArgumentMessage:
  case MessageClass::InvalidAmountTypeParametersMessage:
  case MessageClass::UnfulfilledConstraint:
    return true;
  default:
    return false;
  }
}

// Callable on a const message because the trace is mutable. It returns the message so that calls
// can be chained, and every call changes what message() yields afterwards.
const TypeMessage& TypeMessage::addTrace(const ts::TarnelType* type) const {
  trace_.push_back({type, std::nullopt});
  return *this;
}

const TypeMessage& TypeMessage::addTrace(utils::Text label, const ts::TarnelType* type) const {
  trace_.push_back({type, std::move(label)});
  return *this;
}

// Subclasses supply errorMessage(); this adds the trace and then the tip, which stays last.
utils::Text TypeMessage::message() const {
  utils::Text out = errorMessage();
  for (size_t i = 0; i < trace_.size(); ++i) {
    out += MessageText::TRACE_LINE_START;
    // The depth grows with the position: the first trace entry gets one level, the third gets
    // three.
    for (size_t level = 0; level <= i; ++level)
      out += MessageText::TRACE_LEVEL;
    out += MessageText::TRACE_FROM;
    if (trace_[i].label)
      out += *trace_[i].label;
    out += typeToString(trace_[i].type);
  }
  return out + tip();
}

// ---- Assignment ----

utils::Text TypeMismatch::errorMessage() const {
  // Without a path the mismatch concerns the whole value, so a text that has no slot for a path is
  // used.
  if (path->isEmpty())
    return formatMessage(piece(0), {quoted(expected_), quoted(actual_)});
  return formatMessage(piece(1), {quoted(expected_), quoted(actual_), path->toString()});
}

utils::Text CloseDoesNotAllowExtraProperties::errorMessage() const {
  if (propertyPath->isEmpty()) {
    // Printing the property needs the installed type support. Without it, or without a property,
    // the text is formatted with an empty name instead of failing.
    const MessageTypeSupport* support = MessageTypeSupport::installed();
    const utils::Text property =
        support != nullptr && additionalProperties != nullptr
            ? support->print(*additionalProperties, MessageTypeSupport::Config::Property)
            : utils::Text();
    return formatMessage(piece(0), {property, quoted(expected_)});
  }
  return formatMessage(piece(1), {propertyPath->toString(), quoted(expected_)});
}

utils::Text CloseDoesNotAllowOpen::errorMessage() const {
  return formatMessage(piece(0), {quoted(expected_), quoted(actual_)});
}

template <MessageClass C> utils::Text PropertyPathMessage<C>::errorMessage() const {
  return formatMessage(pieceOf(C, 0), {propertyPath->toString(), quoted(expected_)});
}
// The template body is visible only in this source file, so each message class that uses it needs
// an instantiation here, or linking fails.
template class PropertyPathMessage<MessageClass::MissingRequiredProperty>;
template class PropertyPathMessage<MessageClass::RepeatedFieldNotSupported>;

// ---- Calls ----

const ts::TarnelType* InvalidMethodTypesMessage::expectedType() const {
  // There is no single expected type for a failed choice among several options, so a null type
  // stands in. Without installed support the result is a null pointer, which callers must allow
  // for.
  const MessageTypeSupport* support = MessageTypeSupport::installed();
  return support != nullptr ? support->newNullType() : nullptr;
}
const ts::TarnelType* InvalidMethodTypesMessage::actualType() const {
  return expectedType();
}

utils::Text InvalidMethodTypesMessage::errorMessage() const {
  using utils::StringHelper::indent;
  // The indexes are tied to the order of the pieces in the catalogue; reordering either side alone
  // mixes up the text.
  const utils::TextView argumentSeparator = piece(1), blockSeparator = piece(2), reasonsHeader = piece(3),
                        firstReason = piece(4), reasonSeparator = piece(5), fromLine = piece(6),
                        moreOptions = piece(7);
  // With a single option there is nothing to choose between, so its reasons are reported directly,
  // without the operation's name or the argument types. A lone reason is returned unchanged.
  if (problems.size() == 1) {
    const std::vector<MessageEntry>& reasons = problems.front().second;
    if (reasons.size() == 1)
      return reasons.front().second->message();
    return utils::Text(firstReason) + joinMessages(reasons, reasonSeparator);
  }
  // Fewest reasons first, ties in their given order; at most two shown.
  std::vector<const Option*> sorted;
  // Pointers are sorted rather than the options, which leaves problems in its given order and
  // copies no reasons.
  sorted.reserve(problems.size());
  for (const Option& option : problems)
    sorted.push_back(&option);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Option* a, const Option* b) { return a->second.size() < b->second.size(); });
  // Two options are both shown; from three on, only the first two of the sorted list are.
  const size_t shown = sorted.size() >= 3 ? 2 : sorted.size();

  utils::Text blocks;
  for (size_t i = 0; i < shown; ++i) {
    const Option& option = *sorted[i];
    if (i > 0)
      blocks += blockSeparator;
    blocks += firstReason;
    blocks += joinMessages(option.second, reasonSeparator);
    blocks += indent(formatMessage(fromLine, {opName, bare(option.first)}));
    // An option without reasons has no location to show.
    if (!option.second.empty())
      blocks += indent(indent(option.second.front().first.locationString()));
  }
  // With five options, two are shown and this line reports 3 more.
  if (shown < sorted.size())
    blocks += formatMessage(moreOptions, {utils::toText(static_cast<int32_t>(sorted.size() - shown))});
  // With no options at all, the header is left out and the block text is empty.
  return formatMessage(piece(0), {opName, joinTypes(actualTypes, argumentSeparator, quoted),
                                  problems.empty() ? utils::TextView() : reasonsHeader, indent(blocks)});
}

// Both lists are counted and printed in full. When nothing is expected, the count 0 is still
// passed, but the clause listing expected types is dropped.
template <MessageClass C> utils::Text ArgumentCountMessage<C>::errorMessage() const {
  const utils::TextView separator = pieceOf(C, 2);
  const utils::Text expected =
      expectedAmount.empty() ? utils::Text()
                             : formatMessage(pieceOf(C, 1), {joinTypes(expectedAmount, separator, bare)});
  return formatMessage(pieceOf(C, 0), {utils::toText(static_cast<int32_t>(expectedAmount.size())),
                                       utils::toText(static_cast<int32_t>(actualAmount.size())), expected,
                                       joinTypes(actualAmount, separator, bare)});
}
template class ArgumentCountMessage<MessageClass::NotEnoughArgumentMessage>;
template class ArgumentCountMessage<MessageClass::TooManyArgumentMessage>;

utils::Text InvalidAmountTypeParametersMessage::errorMessage() const {
  return formatMessage(piece(0), {utils::toText(expectedAmount), utils::toText(actualAmount)});
}

// The actual type comes first here, the opposite of TypeMismatch. The reason's whole message, with
// its own trace and tip, is nested and indented.
utils::Text UnfulfilledConstraint::errorMessage() const {
  return formatMessage(piece(0), {quoted(reason->actualType()), quoted(reason->expectedType()),
                                  utils::StringHelper::indent(formatMessage(piece(1), {reason->message()}))});
}

// ---- Plain messages ----

utils::Text InvalidDynamicReturnMessage::message() const {
  return formatMessage(piece(0), {messageLocation.locationString(), reason->message()});
}

utils::Text NestedTypeMessage::message() const {
  const MessageTypeSupport* support = MessageTypeSupport::installed();
  // Without installed type support the parameter's name is left empty and the message is still
  // produced.
  const utils::Text name = support != nullptr ? support->nameOf(*typeParam) : utils::Text();
  return formatMessage(piece(0), {name, defaultText(actualType)});
}

utils::Text NoCoercionAvailableMessage::message() const {
  return formatMessage(piece(0), {quoted(actualType), quoted(expectedType)});
}

utils::Text MultipleValidFunctions::message() const {
  // Options and arguments are joined with different separators, pieces 1 and 2.
  return formatMessage(piece(0),
                       {joinTypes(options, piece(1), defaultText), joinTypes(args, piece(2), defaultText)});
}

utils::Text PropertyNotDefined::message() const {
  if (options.empty())
    return formatMessage(piece(0), {name});
  // The entries point into options, which must not change while this list is in use.
  std::vector<std::pair<int32_t, const utils::Text*>> byDistance;
  byDistance.reserve(options.size());
  for (const utils::Text& option : options)
    byDistance.emplace_back(utils::StringHelper::levenshtein(name, option), &option);
  // Sorts by edit distance alone, so equally close names keep their given order. For "nme" with
  // options "size" and "name", the distances are 3 and 1, and "name" comes first.
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  utils::Text suggestions;
  // The limit applies after sorting, so the closest names are the ones kept.
  const size_t kept = std::min(byDistance.size(), MAX_SUGGESTIONS);
  for (size_t i = 0; i < kept; ++i) {
    if (i > 0)
      suggestions += piece(2);
    suggestions += *byDistance[i].second;
  }
  return formatMessage(piece(1), {name, suggestions});
}

utils::Text TypeCoercedMessage::message() const {
  return formatMessage(piece(0), {quoted(actualType), quoted(expectedType)});
}

utils::Text MaxTypeGraphExecution::message() const {
  // The mode is inserted as given; only the amount is converted to text.
  return formatMessage(piece(0), {executionMode, utils::toText(maxAmount)});
}

} // namespace korvane::parser

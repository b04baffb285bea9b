/*
 * Keeps the outcome of a request as QXL text, as errors held in errors_, or as a pointer to the
 * collector that recorded them. The error readers look at recorded_ first and convert its messages
 * on demand, while makeTexts turns that form into held errors and drops the pointer. Both failure
 * forms fall back on the same substitute message when there is no error to show.
 */
#include "qxl/IsmeralCompilationResult.h"

#include <stdexcept>

#include "parser/Message.h"
#include "parser/MessageCollector.h"

namespace korvane::qxl {

void IsmeralCompilationResult::requireSuccess() const {
  // The text plays no part in this test: an empty QXL text still counts as a success, also after
  // releaseQxlUtf8 has handed the block over.
  if (!success())
    throw std::logic_error("There are compilation errors");
}

utils::Text IsmeralCompilationResult::qxlExpression() const {
  requireSuccess();
  return utils::utf8ToUtf16(qxlText_.view());
}

std::string_view IsmeralCompilationResult::qxlUtf8() const {
  requireSuccess();
  return qxlText_.view();
}

char* IsmeralCompilationResult::releaseQxlUtf8() {
  requireSuccess();
  return qxlText_.release();
}

namespace {
constexpr char16_t kNoErrorMessage[] = u"The compilation failed without an error message.";

std::vector<CompilationError> nonEmpty(std::vector<CompilationError> errors) {
  if (errors.empty())
    errors.push_back({kNoErrorMessage, parser::location::TarnelLocation()});
  return errors;
}

std::vector<CompilationError> errorsOf(const std::vector<parser::MessageEntry>& recorded) {
  std::vector<CompilationError> converted;
  converted.reserve(recorded.size());
  for (const auto& [location, message] : recorded)
    converted.push_back({message->message(), location});
  return nonEmpty(std::move(converted));
}

// One error with the unknown location, its message moved in (a list built from braces would copy
// it, and a failure's message can be as long as the header it lists).
std::vector<CompilationError> oneError(utils::Text message) {
  std::vector<CompilationError> errors;
  errors.push_back({std::move(message), parser::location::TarnelLocation()});
  return errors;
}
} // namespace

std::vector<CompilationError> IsmeralCompilationResult::errors() const {
  if (recorded_ != nullptr)
    return errorsOf(recorded_->errorMessages());
  return errors_;
}

utils::Text IsmeralCompilationResult::firstErrorMessage() const {
  if (recorded_ != nullptr) {
    const std::vector<parser::MessageEntry>& recorded = recorded_->errorMessages();
    // Gives the substitute text for an empty collector, so this agrees with the first entry of
    // errors().
    return recorded.empty() ? utils::Text(kNoErrorMessage) : recorded.front().second->message();
  }
  return errors_.empty() ? utils::Text() : errors_.front().message;
}

utils::TextView IsmeralCompilationResult::firstErrorMessage(utils::Text& made) const {
  if (recorded_ == nullptr && !errors_.empty())
    return errors_.front().message;
  // Reached for a collector's failure, whose text is made now, and for a success, which leaves
  // made empty. The returned view then points into made, so it lasts only while made is alive and
  // unchanged.
  made = firstErrorMessage();
  return made;
}

void IsmeralCompilationResult::makeTexts(ErrorTexts which) {
  if (recorded_ == nullptr)
    return;
  const std::vector<parser::MessageEntry>& recorded = recorded_->errorMessages();
  if (which == ErrorTexts::FirstOnly && !recorded.empty()) {
    errors_ = {CompilationError{recorded.front().second->message(), recorded.front().first}};
  } else {
    // Also taken for FirstOnly when nothing was recorded, since front() needs an entry; errorsOf
    // then supplies the substitute error.
    errors_ = errorsOf(recorded);
  }
  // Cleared last: success() is true once errors_ is empty and recorded_ is null, so a failure
  // whose texts throw while being made must still hold its collector.
  recorded_ = nullptr;
}

FailureIsmeralCompilationResult::FailureIsmeralCompilationResult(std::vector<CompilationError> errors)
    : IsmeralCompilationResult(utils::Utf8Buffer(), nonEmpty(std::move(errors))) {}

FailureIsmeralCompilationResult::FailureIsmeralCompilationResult(utils::Text message)
    : IsmeralCompilationResult(utils::Utf8Buffer(), oneError(std::move(message))) {}

FailureIsmeralCompilationResult FailureIsmeralCompilationResult::fromErrors(
    const std::vector<std::pair<parser::location::TarnelLocation, const parser::Message*>>& errors) {
  return FailureIsmeralCompilationResult(errorsOf(errors));
}

FailureIsmeralCompilationResult
FailureIsmeralCompilationResult::fromCollector(const parser::MessageCollector& collector) {
  // The Recorded tag picks the constructor that leaves errors_ empty; the non-null pointer alone
  // makes this a failure.
  return FailureIsmeralCompilationResult(Recorded{}, collector);
}

// what_ is converted from the member, not from the parameter, which has been moved from by then;
// message_ must therefore stay declared before what_.
CompilationException::CompilationException(utils::Text message)
    : message_(std::move(message)), what_(utils::utf16ToUtf8(message_)) {}

} // namespace korvane::qxl

#include "qxl/IsmeralCompilationResult.h"

#include <stdexcept>

#include "parser/Message.h"

namespace korvane::qxl {

void IsmeralCompilationResult::requireSuccess() const {
  if (!success()) throw std::logic_error("There are compilation errors");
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
std::vector<CompilationError> nonEmpty(std::vector<CompilationError> errors) {
  if (errors.empty()) {
    errors.push_back({u"The compilation failed without an error message.", parser::location::TarnelLocation()});
  }
  return errors;
}
}  // namespace

FailureIsmeralCompilationResult::FailureIsmeralCompilationResult(std::vector<CompilationError> errors)
    : IsmeralCompilationResult(utils::Utf8Buffer(), nonEmpty(std::move(errors))) {}

FailureIsmeralCompilationResult::FailureIsmeralCompilationResult(utils::Text message)
    : IsmeralCompilationResult(utils::Utf8Buffer(),
                               {CompilationError{std::move(message), parser::location::TarnelLocation()}}) {}

FailureIsmeralCompilationResult FailureIsmeralCompilationResult::fromErrors(
    const std::vector<std::pair<parser::location::TarnelLocation, const parser::Message*>>& errors) {
  std::vector<CompilationError> converted;
  converted.reserve(errors.size());
  for (const auto& [location, message] : errors) converted.push_back({message->message(), location});
  return FailureIsmeralCompilationResult(std::move(converted));
}

CompilationException::CompilationException(utils::Text message)
    : message_(std::move(message)), what_(utils::utf16ToUtf8(message_)) {}

}  // namespace korvane::qxl

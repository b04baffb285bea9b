// The outcome of one request, as it travels from the translator and the compile driver to the C
// boundary: the QXL text, or the errors that stopped the compilation.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "parser/location/TarnelLocation.h"
#include "utils/Text.h"
#include "utils/Utf8Buffer.h"

namespace korvane::parser {
class Message;
class MessageCollector;
} // namespace korvane::parser

namespace korvane::qxl {

// One error of a failed request. Errors of the pipeline keep the location of their message;
// errors of the request parser and the translator have the unknown location (the translator
// writes the position into the text instead). The C boundary reads only the message.
//
// A location may point into the request (its parser input and names): read it only while the
// request's arena lives.
struct CompilationError {
  utils::Text message;
  parser::location::TarnelLocation location;

  bool operator==(const CompilationError& other) const {
    return message == other.message && location == other.location;
  }
};

// The outcome of a request: a success holding the QXL text (as the UTF-8 the host receives), or a
// failure holding at least one error. Success and failure are made through the two named forms below, which
// add no state, so a result is passed around by value as this class.
//
// The failure of a pipeline reads its errors from the request's message collector when they are
// asked for (no text is made before). A message's text may read the request's tree, its type
// values and the type store they were made in, so such a result is read only inside the request
// (compileToQxl's callers); getIsmeralCompilationResult makes the texts (makeTexts) before the
// request's type store closes, and hands back a result that reads nothing of the request but the
// locations of its errors.
class IsmeralCompilationResult {
 public:
  // The texts makeTexts makes: every error's, or the first error's only (what the C boundary
  // hands on; the result then holds that one error).
  enum class ErrorTexts : uint8_t { All, FirstOnly };

  bool success() const { return errors_.empty() && recorded_ == nullptr; }
  // The errors of a failure in order, each with its text; none for a success. The errors a
  // collector recorded are made anew by each call.
  std::vector<CompilationError> errors() const;
  // The text of the first error, the only one made (what the C boundary hands on); empty for a
  // success.
  utils::Text firstErrorMessage() const;
  // The same without a copy where the result holds the text (it can be as long as the script's
  // header): a view of it, valid while the result lives; otherwise the text is made into `made`.
  utils::TextView firstErrorMessage(utils::Text& made) const;
  // Turns a failure read from a collector into one holding its texts (the errors `which` names),
  // made now; nothing for any other result. Call it while the request's arena, its type store
  // and the store's scope are alive.
  void makeTexts(ErrorTexts which);
  // The QXL text of a success, decoded into library text; for a failure (as the two below) throws
  // std::logic_error "There are compilation errors".
  utils::Text qxlExpression() const;
  // The QXL text of a success as UTF-8.
  std::string_view qxlUtf8() const;
  // Hands the UTF-8 block of a success over, NUL-terminated, to be released with free(); the
  // result keeps an empty text. Null when memory runs out.
  char* releaseQxlUtf8();

 protected:
  IsmeralCompilationResult(utils::Utf8Buffer qxlText, std::vector<CompilationError> errors,
                           const parser::MessageCollector* recorded = nullptr)
      : qxlText_(std::move(qxlText)), errors_(std::move(errors)), recorded_(recorded) {}

 private:
  void requireSuccess() const;

  utils::Utf8Buffer qxlText_;
  std::vector<CompilationError> errors_;
  // Set for the failure of a pipeline: the collector whose errors these are (errors_ is empty).
  const parser::MessageCollector* recorded_;
};

class SuccessIsmeralCompilationResult : public IsmeralCompilationResult {
 public:
  explicit SuccessIsmeralCompilationResult(utils::Utf8Buffer qxlText)
      : IsmeralCompilationResult(std::move(qxlText), {}) {}
  // Encodes library text.
  explicit SuccessIsmeralCompilationResult(utils::TextView qxlExpression)
      : IsmeralCompilationResult(utf8Of(qxlExpression), {}) {}

 private:
  static utils::Utf8Buffer utf8Of(utils::TextView text) {
    utils::Utf8Buffer bytes;
    bytes.appendUtf16(text);
    return bytes;
  }
};

class FailureIsmeralCompilationResult : public IsmeralCompilationResult {
 public:
  // A failure always holds an error: given none, it holds one saying that the compilation failed
  // without a message, so that it can never read as a success.
  explicit FailureIsmeralCompilationResult(std::vector<CompilationError> errors);
  // One error with the unknown location.
  explicit FailureIsmeralCompilationResult(utils::Text message);

  // The failure of a pipeline whose collector recorded these errors: one error per recorded pair,
  // in recording order, with the message's own text (no location snippet) and its location.
  static FailureIsmeralCompilationResult
  fromErrors(const std::vector<std::pair<parser::location::TarnelLocation, const parser::Message*>>& errors);
  // The same failure over the errors of a collector that has recorded at least one, read from it
  // when asked for: the collector must outlive the result.
  static FailureIsmeralCompilationResult fromCollector(const parser::MessageCollector& collector);

 private:
  struct Recorded {};
  FailureIsmeralCompilationResult(Recorded, const parser::MessageCollector& collector)
      : IsmeralCompilationResult(utils::Utf8Buffer(), {}, &collector) {}
};

static_assert(sizeof(SuccessIsmeralCompilationResult) == sizeof(IsmeralCompilationResult) &&
                  sizeof(FailureIsmeralCompilationResult) == sizeof(IsmeralCompilationResult),
              "the named forms of a result must add no state: they are passed on as the base class");

// Carries a failed sub-translation up to the compile driver, which turns it back into a failure
// with this one message. It never leaves the driver.
class CompilationException : public std::exception {
 public:
  explicit CompilationException(utils::Text message);
  const utils::Text& message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  utils::Text message_;
  std::string what_;
};

} // namespace korvane::qxl

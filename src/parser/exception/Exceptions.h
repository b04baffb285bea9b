// The compiler's own exceptions. Problems in a user's source are messages, not exceptions; these
// exist where the design aborts a unit of work: a grammar action that gives up, a malformed escape.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "parser/location/TarnelLocation.h"
#include "utils/Text.h"

namespace korvane::parser::exception {

class TarnelException : public std::exception {};

class LocatableException : public TarnelException {
 public:
  LocatableException(utils::Text message, std::optional<location::TarnelLocation> location);
  const utils::Text& message() const { return message_; }
  const std::optional<location::TarnelLocation>& location() const { return location_; }
  // The message, then "\n" and the snippet when a location other than the unknown one is present.
  utils::Text getMessage() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  utils::Text message_;
  std::optional<location::TarnelLocation> location_;
  std::string what_;
};

// Thrown from a grammar action to make the current rule fail; the parsing runtime catches it and
// ends the parse with a parse error at the cursor whose expected-text is the message.
class ParseException : public LocatableException {
 public:
  using LocatableException::LocatableException;
};

// A schema written after the parentheses of a type that already carries one, as in
// "(T {a: 1}) {b: 2}"; the location is that of the second schema.
class RedefiningSchemaException : public ParseException {
 public:
  static constexpr const char16_t* MESSAGE =
      u"Redefining schema for enclosed type expressions is not allowed.";
  explicit RedefiningSchemaException(std::optional<location::TarnelLocation> location)
      : ParseException(MESSAGE, std::move(location)) {}
};

class InvalidEscapeException : public ParseException {
 public:
  InvalidEscapeException(const utils::Text& kind, const utils::Text& escape, const utils::Text& text,
                         std::optional<location::TarnelLocation> location);
};

} // namespace korvane::parser::exception

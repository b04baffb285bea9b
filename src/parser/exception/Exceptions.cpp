/*
 * Stores an exception's message with an optional location and builds the texts shown for it.
 */
#include "parser/exception/Exceptions.h"

namespace korvane::parser::exception {

// what_ is converted from the member message_, which is declared before it, because the parameter
// has been moved from by then.
LocatableException::LocatableException(utils::Text message, std::optional<location::TarnelLocation> location)
    : message_(std::move(message)), location_(std::move(location)), what_(utils::utf16ToUtf8(message_)) {}

utils::Text LocatableException::getMessage() const {
  // The presence test must come first, as the comparison dereferences the optional.
  if (location_ && !(*location_ == location::TarnelLocation::unknown())) {
    return message_ + u"\n" + location_->locationString();
  }
  return message_;
}

InvalidEscapeException::InvalidEscapeException(const utils::Text& kind, const utils::Text& escape,
                                               const utils::Text& text,
                                               std::optional<location::TarnelLocation> location)
    : ParseException(u"Invalid '" + kind + u"' escape expression `" + escape + u"` at text `" + text + u"`.",
                     std::move(location)) {}

} // namespace korvane::parser::exception

// The names under which the message catalogue (MessageKinds.def) is used: the categories of
// checks, the kind identifiers of DefaultMessage, the fixed texts of placeholders and other
// producers, and the templates of the message classes.
//
// Kept free of heavy includes: node classes of every family include it for their placeholder texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "utils/Text.h"

namespace korvane::parser {

// The stage whose check produced a DefaultMessage.
enum class MessageCategory : uint8_t { ParsingPhaseCategory, CanonicalPhaseCategory, TypePhaseCategory };
const char* categoryName(MessageCategory category);

// Kind identifiers of DefaultMessage ("MissingToken", ...).
namespace MessageKind {
#define KORVANE_MESSAGE_KIND(Constant, Identifier, Category)                                                 \
  inline constexpr utils::TextView Constant = Identifier;
#include "parser/MessageKinds.def"

// The category the catalogue gives a kind identifier; none for an identifier it does not list.
std::optional<MessageCategory> categoryOf(utils::TextView identifier);
} // namespace MessageKind

// Fixed texts of placeholder nodes and of the other DefaultMessage producers.
namespace MessageText {
#define KORVANE_MESSAGE_TEXT(Name, Text) inline constexpr utils::TextView Name = Text;
#include "parser/MessageKinds.def"
} // namespace MessageText

// The template and extra pieces of each message class, in catalogue order.
namespace MessagePieces {
#define KORVANE_MESSAGE(Class, ...) inline constexpr utils::TextView Class[] = {__VA_ARGS__};
#include "parser/MessageKinds.def"
} // namespace MessagePieces

// Fills the holes "{0}" ... "{9}" of a catalogue template with the given texts, in one pass (a hole
// inside an inserted text stays as it is). A hole without a value is left out.
utils::Text formatMessage(utils::TextView pattern, std::initializer_list<utils::TextView> args);

} // namespace korvane::parser

// Reading the three texts of a request: the script, the function mapping list and the input list.
#pragma once

#include <functional>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "qxl/IsmeralCompilationResult.h"
#include "utils/Text.h"

namespace korvane::qxl {

// The most UTF-16 code units a request text may hold: offsets in the compiler are 32-bit.
inline constexpr size_t kMaxRequestTextUnits = size_t(1) << 30;

// The functions a script may call, keyed by fully qualified Korvane name ("zr::Core::upper"), in
// the order of the list. A later entry for a key replaces the value and keeps the first place.
//
// The QXL name comes from the host, so it is kept in its escaped form (QXL string escaping): it is
// written between double quotes exactly as stored, and a name holding a double quote or a
// backslash cannot change the structure of the QXL text. Write it without escaping it again.
class FunctionMappings {
 public:
  struct Entry {
    utils::Text key;
    utils::Text escapedQxlName;
  };

  // Adds or replaces; the QXL name is given as the host wrote it and escaped here.
  void put(utils::Text key, utils::TextView qxlName);
  // The escaped QXL name of a fully qualified name, or null.
  const utils::Text* findEscapedQxlName(utils::TextView fullyQualifiedName) const;
  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
  // Looked up by view: the translator asks with a name it writes into a buffer of its own.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(utils::TextView key) const { return utils::hashText(key); }
  };
  std::unordered_map<utils::Text, size_t, KeyHash, std::equal_to<>> index_;
};

// Cuts the text at every occurrence of the separator, left to right, and drops every empty piece
// at the end. A text without the separator is its own only piece, even when empty; a text made of
// separators only gives no piece.
std::vector<utils::TextView> splitText(utils::TextView text, utils::TextView separator);

// Drops every unit of code 0x20 or less (blank and control characters) from both ends; other
// white space, such as U+00A0, stays.
utils::TextView trimText(utils::TextView text);

// Parses "Name -> QxlName" entries separated by ",". The first entry that does not split into
// exactly two parts at "->" ends the parse with its failure; nothing more is read.
std::variant<FunctionMappings, FailureIsmeralCompilationResult> parseMappingList(utils::TextView list);

// The names of the implicit inputs: the list split at "," with every piece trimmed; empty names
// stay.
std::vector<utils::Text> parseInputList(utils::TextView list);

// Decodes one NUL-terminated UTF-8 request text (malformed sequences become U+FFFD). A null
// pointer or a text longer than maxUnits code units is a failure naming the text (`what`, such as
// "script").
std::variant<utils::Text, FailureIsmeralCompilationResult>
decodeRequestText(const char* text, std::string_view what, size_t maxUnits = kMaxRequestTextUnits);

} // namespace korvane::qxl

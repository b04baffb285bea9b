/*
 * Turns the texts the host passes in into values the translator can use, and reports bad input as
 * a returned failure result. Decoding has to come first, because the list parsers work on UTF-16
 * views. Both lists are cut by splitText and cleaned by trimText; the mapping list is cut again at
 * the arrow, and each pair goes into FunctionMappings.
 */
#include "qxl/RequestParser.h"

#include <cstring>

#include "qxl/QxlEscaping.h"

namespace korvane::qxl {

void FunctionMappings::put(utils::Text key, utils::TextView qxlName) {
  utils::Text escaped = escapeString(qxlName);
  const auto found = index_.find(key);
  if (found != index_.end()) {
    entries_[found->second].escapedQxlName = std::move(escaped);
    return;
  }
  // The index stores positions, which stay valid when the vector reallocates. The key is copied
  // here and may be moved from only afterwards.
  index_.emplace(key, entries_.size());
  entries_.push_back({std::move(key), std::move(escaped)});
}

const utils::Text* FunctionMappings::findEscapedQxlName(utils::TextView fullyQualifiedName) const {
  const auto found = index_.find(fullyQualifiedName);
  // The pointer leads into the vector, so a later put of a new key can invalidate it.
  return found == index_.end() ? nullptr : &entries_[found->second].escapedQxlName;
}

std::vector<utils::TextView> splitText(utils::TextView text, utils::TextView separator) {
  std::vector<utils::TextView> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == utils::TextView::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, at - start));
    // Needs a non-empty separator: with size zero, find would match at the same place forever.
    start = at + separator.size();
  }
  if (pieces.size() == 1)
    return pieces;
  while (!pieces.empty() && pieces.back().empty())
    pieces.pop_back();
  return pieces;
}

utils::TextView trimText(utils::TextView text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] <= 0x20)
    ++begin;
  while (end > begin && text[end - 1] <= 0x20)
    --end;
  return text.substr(begin, end - begin);
}

std::variant<FunctionMappings, FailureIsmeralCompilationResult> parseMappingList(utils::TextView list) {
  FunctionMappings mappings;
  // An empty list still yields one empty entry, which fails below, whereas the trailing comma in
  // "a->b," is harmless.
  for (const utils::TextView entry : splitText(list, u",")) {
    const std::vector<utils::TextView> parts = splitText(entry, u"->");
    // "a->" also fails, as its empty second part is dropped and one part remains.
    if (parts.size() != 2) {
      return FailureIsmeralCompilationResult(
          u"The string of ZR to Qxl function mappings needs to follow the syntax: "
          u"\"FullyQualifiedNameOfZRFunction -> QxlFunction\" but was \"" +
          utils::Text(entry) + u"\".");
    }
    mappings.put(utils::Text(trimText(parts[0])), trimText(parts[1]));
  }
  return mappings;
}

std::vector<utils::Text> parseInputList(utils::TextView list) {
  std::vector<utils::Text> names;
  // "a,,b," gives "a", an empty name and "b"; an empty list gives one empty name.
  for (const utils::TextView piece : splitText(list, u","))
    names.emplace_back(trimText(piece));
  return names;
}

std::variant<utils::Text, FailureIsmeralCompilationResult>
decodeRequestText(const char* text, std::string_view what, size_t maxUnits) {
  if (text == nullptr) {
    return FailureIsmeralCompilationResult(u"The " + utils::ascii(what) + u" must not be a null pointer.");
  }
  const auto tooLong = [&] {
    return FailureIsmeralCompilationResult(u"The " + utils::ascii(what) + u" is longer than " +
                                           utils::toText(static_cast<int64_t>(maxUnits)) +
                                           u" UTF-16 code units, the most the compiler accepts.");
  };
  const size_t bytes = std::strlen(text);
  // Every decoded unit takes at least one byte and at most three, so the byte count bounds the
  // length from both sides before anything is decoded.
  if (bytes / 3 > maxUnits)
    return tooLong();
  utils::Text decoded = utils::utf8ToUtf16(std::string_view(text, bytes));
  // With maxUnits 10, 32 ASCII bytes pass the first check (32 / 3 = 10) but decode to 32 units and
  // are refused here.
  if (decoded.size() > maxUnits)
    return tooLong();
  return decoded;
}

} // namespace korvane::qxl

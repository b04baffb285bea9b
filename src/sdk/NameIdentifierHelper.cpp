#include "sdk/NameIdentifierHelper.h"

#include "grammar/ReservedWords.h"

namespace korvane::sdk::NameIdentifierHelper {

bool isValidIdentifier(utils::TextView text) {
  if (text.empty() || !utils::isAsciiLetter(text.front())) return false;
  for (char16_t c : text.substr(1))
    if (!utils::isAsciiLetter(c) && !utils::isAsciiDigit(c) && c != u'_') return false;
  return !grammar::isReservedWord(text);
}

}  // namespace korvane::sdk::NameIdentifierHelper

/*
 * Maps module names to source paths by rewriting the separators and adding an extension taken from
 * the loader, and separately decides whether a text can stand as a bare identifier.
 */
#include "sdk/NameIdentifierHelper.h"

#include "grammar/ReservedWords.h"
#include "parser/ast/NameIdentifier.h"

namespace korvane::sdk::NameIdentifierHelper {

bool isValidIdentifier(utils::TextView text) {
  // The empty test must come first, because front needs at least one character.
  if (text.empty() || !utils::isAsciiLetter(text.front()))
    return false;
  for (char16_t c : text.substr(1))
    if (!utils::isAsciiLetter(c) && !utils::isAsciiDigit(c) && c != u'_')
      return false;
  return !grammar::isReservedWord(text);
}

utils::Text toTarnelFilePath(const parser::ast::NameIdentifier& name, utils::TextView separator,
                             utils::TextView extension) {
  // With "/" as separator, a::b starts as "/", grows to "/a/" in the loop, and ends as "/a/b.zrl"
  // once the last segment and extension follow.
  utils::Text path(separator);
  utils::TextView rest = name.name;
  constexpr utils::TextView SEPARATOR = parser::ast::NameIdentifier::SEPARATOR;
  for (size_t at = rest.find(SEPARATOR); at != utils::TextView::npos; at = rest.find(SEPARATOR)) {
    path.append(rest.substr(0, at)).append(separator);
    rest.remove_prefix(at + SEPARATOR.size());
  }
  path.append(rest).append(extension);
  return path;
}

utils::Text toTarnelFilePath(const parser::ast::NameIdentifier& name, utils::TextView separator) {
  return toTarnelFilePath(name, separator, extensionOf(name));
}

utils::Text extensionOf(const parser::ast::NameIdentifier& name) {
  if (!name.loader)
    return u".zrl";
  utils::Text extension(u".");
  for (char16_t c : *name.loader)
    extension.push_back(utils::asciiToLower(c));
  return extension;
}

} // namespace korvane::sdk::NameIdentifierHelper

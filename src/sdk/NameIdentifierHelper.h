// Helpers over names that the module lookup and the printers share: the path of a module's source,
// and the identifier check (whether a name may be written bare or has to be quoted).
#pragma once

#include "utils/Text.h"

namespace korvane::parser::ast {
class NameIdentifier;
}

namespace korvane::sdk::NameIdentifierHelper {

// True when the text is one ASCII letter followed by any number of ASCII letters, digits and "_",
// and is not one of the reserved words (compared exactly, case-sensitively). Never fails.
bool isValidIdentifier(utils::TextView text);

// The separator, the name text (without loader) with every "::" replaced by the separator, then
// the extension: zr::core::Strings -> "/zr/core/Strings.zrl".
utils::Text toTarnelFilePath(const parser::ast::NameIdentifier& name, utils::TextView separator,
                             utils::TextView extension);
utils::Text toTarnelFilePath(const parser::ast::NameIdentifier& name, utils::TextView separator);

// ".zrl" for a name without loader prefix; else "." and the loader name in lower case (ASCII
// rules): zr!zr::Core -> ".zr".
utils::Text extensionOf(const parser::ast::NameIdentifier& name);

} // namespace korvane::sdk::NameIdentifierHelper

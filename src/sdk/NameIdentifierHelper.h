// Helpers over names that the module lookup and the printers share. For now the identifier check:
// whether a name may be written bare or has to be quoted.
#pragma once

#include "utils/Text.h"

namespace korvane::sdk::NameIdentifierHelper {

// True when the text is one ASCII letter followed by any number of ASCII letters, digits and "_",
// and is not one of the reserved words (compared exactly, case-sensitively). Never fails.
bool isValidIdentifier(utils::TextView text);

}  // namespace korvane::sdk::NameIdentifierHelper

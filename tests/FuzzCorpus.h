// The seed scripts of the fuzz target, for tests that run every one of them.
#pragma once

#include <vector>

#include "utils/Text.h"

namespace korvane::test {

// The script part of every file in fuzz/corpus (the bytes before the first NUL), each byte read as
// one character, so that malformed UTF-8 reaches the parser as it is.
std::vector<utils::Text> fuzzCorpusScripts();

} // namespace korvane::test

// The seed scripts of the fuzz target, for tests that run every one of them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::test {

// The script part of every file in fuzz/corpus (the bytes before the first NUL), each byte read as
// one character, so that malformed UTF-8 reaches the parser as it is.
std::vector<utils::Text> fuzzCorpusScripts();

// Parses every seed script as a document and every built-in module as a module, and hands each
// tree that parses to `visit` with a name for messages, while its arena is alive; the number of
// trees handed on.
size_t eachCorpusTree(const std::function<void(parser::ast::AstNode*, const std::string&)>& visit);

} // namespace korvane::test

/*
 * Loads the fuzz seeds from disk and runs the grammar over them and over the embedded modules,
 * passing each resulting tree to a callback. Each parse has its own arena, so a visitor must not
 * keep node pointers after it returns.
 */
#include "FuzzCorpus.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "grammar/GrammarRules.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/ModuleSources.h"
#include "utils/Arena.h"

namespace korvane::test {

std::vector<utils::Text> fuzzCorpusScripts() {
  std::vector<utils::Text> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(KORVANE_TEST_DATA_DIR "/../../fuzz/corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    utils::Text script;
    // Without a NUL, find gives npos and the whole file is taken; "ab\0cd" gives "ab". The cast
    // keeps byte 0xE9 as 0x00E9, where a signed char would widen to 0xFFE9.
    for (const char b : bytes.substr(0, bytes.find('\0')))
      script.push_back(static_cast<unsigned char>(b));
    scripts.push_back(std::move(script));
  }
  return scripts;
}

size_t eachCorpusTree(const std::function<void(parser::ast::AstNode*, const std::string&)>& visit) {
  size_t trees = 0;
  const auto parse = [&](const utils::Text& text, bool module, const std::string& what) {
    const parser::SafeStringBasedParserInput input(text);
    utils::Arena treeArena;
    const parser::ast::NameIdentifier resource(u"test");
    grammar::Grammar g(input, treeArena, &resource);
    const peg::ParseResult parsed =
        g.runRule(module ? &grammar::Grammar::module : &grammar::Grammar::document);
    if (!parsed.succeeded() || parsed.value().asNode() == nullptr)
      return;
    ++trees;
    visit(parsed.value().asNode(), what);
  };
  const std::vector<utils::Text> scripts = fuzzCorpusScripts();
  // The number is a position in directory order, which the standard leaves unspecified.
  for (size_t i = 0; i < scripts.size(); ++i)
    parse(scripts[i], false, "seed script " + std::to_string(i));
  for (const auto& source : sdk::embeddedModuleSources())
    parse(utils::utf8ToUtf16(source.text()), true, std::string(source.path));
  return trees;
}

} // namespace korvane::test

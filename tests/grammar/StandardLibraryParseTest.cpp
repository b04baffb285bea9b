// Every module text of the standard library parses with the module start rule.
#include <set>

#include "GrammarHarness.h"
#include "peg/ErrorFormatter.h"
#include "sdk/ModuleSources.h"

namespace korvane::test {
namespace {

TEST(StandardLibraryParse, ModuleTextsParse) {
  // Failures are gathered so that one run names every module that does not parse, each with the
  // first line of its error.
  std::vector<std::string> failing;
  size_t parsed = 0;
  for (const auto& source : sdk::embeddedModuleSources()) {
    const parser::SafeStringBasedParserInput input(utils::utf8ToUtf16(source.text()));
    utils::Arena arena;
    const parser::ast::NameIdentifier resource(u"module");
    grammar::Grammar g(input, arena, &resource, 1, false);
    peg::ParseResult r = g.runRule(&grammar::Grammar::module);
    if (r.succeeded()) {
      ++parsed;
      continue;
    }
    std::string why =
        r.isSyntaxError() ? u8(peg::ErrorFormatter().format(r.error(), input)) : u8(r.failure().message);
    failing.push_back(std::string(source.path) + ": " + why.substr(0, why.find('\n')));
  }
  // The count guards against an empty or shortened module list, which would also leave no
  // failures; it has to change when a module is added or removed.
  EXPECT_EQ(parsed, 23u);
  EXPECT_EQ(failing, std::vector<std::string>{});
}

} // namespace
} // namespace korvane::test

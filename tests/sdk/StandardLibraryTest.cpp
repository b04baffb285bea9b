// The standard-library module texts held in the library: every module loads through the library's
// own module manager without an error and with no warning but those listed below, and declares exactly what
// the declaration table (tests/data/stdlib/declaration-counts.tsv) says, so that a lost, doubled or misspelt
// declaration in a text fails here.
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grammar/Grammar.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/PipelineTestSupport.h"
#include "parser/phase/RuntimeContext.h"
#include "peg/ErrorFormatter.h"
#include "sdk/ModuleSources.h"

namespace korvane::sdk::test {
namespace {

using korvane::test::u16;
using korvane::test::u8;
namespace ast = parser::ast;
namespace phase = parser::phase;

// What the table says of one module.
struct ModuleCounts {
  std::string name;
  std::string path; // under resources/
  size_t functionNames = 0;
  size_t functions = 0;
  size_t types = 0;
  size_t vars = 0;
  size_t annotations = 0;
  size_t namespaces = 0;
  std::map<std::string, size_t> overloads; // function name -> declarations, when more than one

  bool operator==(const ModuleCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ModuleCounts& c) {
  out << c.name << " (" << c.path << "): " << c.functionNames << " function names, " << c.functions
      << " functions, " << c.types << " types, " << c.vars << " vars, " << c.annotations << " annotations, "
      << c.namespaces << " namespaces; overloads:";
  for (const auto& [name, n] : c.overloads)
    out << " " << name << "=" << n;
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// The table, in its order.
std::vector<ModuleCounts> declarationTable() {
  std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/stdlib/declaration-counts.tsv");
  EXPECT_TRUE(in.good()) << "declaration-counts.tsv not found";
  std::vector<ModuleCounts> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const std::vector<std::string> f = splitTabs(line);
    if (f[0] == "module" && f.size() == 9) {
      table.push_back({f[1],
                       f[2],
                       std::stoul(f[3]),
                       std::stoul(f[4]),
                       std::stoul(f[5]),
                       std::stoul(f[6]),
                       std::stoul(f[7]),
                       std::stoul(f[8]),
                       {}});
    } else if (f[0] == "overloads" && f.size() == 4) {
      auto it =
          std::find_if(table.begin(), table.end(), [&](const ModuleCounts& c) { return c.name == f[1]; });
      if (it == table.end()) {
        ADD_FAILURE() << "overloads line before its module: " << line;
        continue;
      }
      it->overloads[f[2]] = std::stoul(f[3]);
    } else {
      ADD_FAILURE() << "unreadable line: " << line;
    }
  }
  return table;
}

const std::vector<ModuleCounts>& table() {
  static const std::vector<ModuleCounts> t = declarationTable();
  return t;
}

// The module's declarations as the table counts them: the top-level directives of its own text,
// before function aggregation.
ModuleCounts countDeclarations(const ModuleCounts& expected, const ast::ModuleNode& module) {
  ModuleCounts c{expected.name, expected.path, 0, 0, 0, 0, 0, 0, {}};
  std::map<std::string, size_t> perName;
  for (const ast::DirectiveNode* d : module.elements) {
    if (const auto* fun = ast::dyn_cast<ast::FunctionDirectiveNode>(d)) {
      ++c.functions;
      ++perName[u8(fun->variable->name)];
    } else if (ast::isa<ast::TypeDirective>(d)) {
      ++c.types;
    } else if (ast::isa<ast::VarDirective>(d)) {
      ++c.vars;
    } else if (ast::isa<ast::AnnotationDirectiveNode>(d)) {
      ++c.annotations;
    } else if (ast::isa<ast::NamespaceDirective>(d)) {
      ++c.namespaces;
    }
  }
  c.functionNames = perName.size();
  for (const auto& [name, n] : perName)
    if (n > 1)
      c.overloads[name] = n;
  return c;
}

TEST(StandardLibrary, TheTableListsEveryModuleTextOnce) {
  std::vector<std::string> listed, held;
  for (const ModuleCounts& c : table())
    listed.push_back(c.path);
  for (const EmbeddedModuleSource& s : embeddedModuleSources())
    held.emplace_back(s.path);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed.size(), 23u);
  EXPECT_EQ(listed, held);
}

// Each module's declarations, read with the grammar's module rule, match the table.
TEST(StandardLibrary, ModuleTextsDeclareWhatTheTableSays) {
  for (const ModuleCounts& expected : table()) {
    SCOPED_TRACE(expected.name);
    const EmbeddedModuleSource* source = nullptr;
    for (const EmbeddedModuleSource& s : embeddedModuleSources())
      if (s.path == expected.path)
        source = &s;
    ASSERT_NE(source, nullptr) << "no module text at " << expected.path;

    const parser::SafeStringBasedParserInput input(u16(source->text()));
    utils::Arena arena;
    const ast::NameIdentifier name(u16(expected.name));
    auto g = std::make_unique<grammar::Grammar>(input, arena, &name, 1, false);
    const peg::ParseResult r = g->runRule(&grammar::Grammar::module);
    ASSERT_TRUE(r.succeeded()) << (r.isSyntaxError() ? u8(peg::ErrorFormatter().format(r.error(), input))
                                                     : u8(r.failure().message));
    const auto* module = ast::dyn_cast<ast::ModuleNode>(r.value().asNode());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(countDeclarations(expected, *module), expected);
  }
}

// The warnings a module's load records: the access check's reports on the declarations it uses
// from other modules.
std::vector<std::string> expectedLoadWarnings(const std::string& module) {
  auto deprecated = [](const std::string& at, const std::string& name, const std::string& replacement) {
    return "warning " + at + " [" + name + "] `zr::core::Objects::" + name +
           "` has been deprecated since `2.3.0` and has been replaced with `zr::Core::" + replacement +
           "`. We strongly advice to use new functionality.";
  };
  // zr::util::Diff still compares objects with the old helpers of zr::core::Objects.
  if (module == "zr::util::Diff")
    return {deprecated("44:82", "keySet", "keysOf"), deprecated("44:38", "keySet", "keysOf"),
            deprecated("40:30", "keySet", "keysOf"), deprecated("39:29", "entrySet", "entriesOf")};
  return {};
}

// Each module loads through the manager of a runtime context set up as the library sets it up, and
// parses, validates and scopes without any error and without other warnings than those listed.
TEST(StandardLibrary, EveryModuleLoadsWithoutAnyMessageButTheListedWarnings) {
  phase::RuntimeContext context;
  phase::DefaultModuleParsingPhasesManager* manager = context.moduleManager();
  ASSERT_NE(manager, nullptr);
  for (const ModuleCounts& module : table()) {
    SCOPED_TRACE(module.name);
    utils::Arena arena;
    phase::ParsingContext& ctx =
        *phase::ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), manager);
    auto scoped = manager->scopeCheckModule(ast::NameIdentifier(u16(module.name)), ctx);
    ASSERT_TRUE(scoped.has_value()) << "module not found";
    std::vector<std::string> messages = phase::test::recorded(*scoped->messageCollector());
    for (const std::string& m : phase::test::recorded(ctx.messageCollector())) {
      if (std::find(messages.begin(), messages.end(), m) == messages.end())
        messages.push_back(m);
    }
    EXPECT_EQ(messages, expectedLoadWarnings(module.name));
    EXPECT_TRUE(scoped->hasResult());
  }
}

} // namespace
} // namespace korvane::sdk::test

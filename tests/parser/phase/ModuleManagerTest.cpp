// The module manager over in-memory module sources: loading on first request and caching, names
// that exist nowhere, the import and module-directive validation, cyclic imports, scripts read as
// modules, and what a cached module keeps of the request that loaded it.
#include "parser/phase/DefaultModuleParsingPhasesManager.h"

#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorSettings.h"
#include "ModuleTestSupport.h"
#include "scope/ScopesNavigator.h"

namespace korvane::parser::phase::test {
namespace {

using Strings = std::vector<std::string>;

class ModuleManager : public ModuleLoadingFixture {};

TEST_F(ModuleManager, LoadsAModuleOnceAndHandsEveryRequestTheSameObjects) {
  module("zr/A.zrl", "%zr 2.0\nvar a = 1");
  ast::NameIdentifier a(u"zr::A");
  auto scoped = manager().scopeCheckModule(a, request());
  ASSERT_TRUE(scoped && scoped->hasResult());
  auto parsed = manager().parseModule(a, request());
  auto again = manager().scopeCheckModule(a, request());
  ASSERT_TRUE(parsed && parsed->hasResult() && again);
  EXPECT_EQ(&again->getResult(), &scoped->getResult());
  EXPECT_EQ(parsed->getResult().astNode, scoped->getResult().astNode);
  // zr::A and the zr::Core it imports implicitly.
  EXPECT_EQ(moduleRule_.parses, 2);
  EXPECT_EQ(manager().cachedModuleCount(), 2u);

  // Published frozen: the tree, its graph prepared, the locations named after the module.
  const ast::AstNode* tree = scoped->getResult().astNode;
  EXPECT_TRUE(tree->isFrozen());
  EXPECT_EQ(ast::cast<ast::ModuleNode>(tree)->name->name, u"zr::A");
  EXPECT_EQ(scoped->getResult().scope->invalidRefs().size(), 0u);
  EXPECT_EQ(ast::cast<ast::ModuleNode>(tree)->elements[1]->location().resourceName->name, u"zr::A");
}

// Each module is made in an arena of its own: its nodes are numbered the same whatever was
// loaded before it, so the tables over its tree hold its own nodes only.
TEST_F(ModuleManager, AModulesNodesAreNumberedWhateverWasLoadedBefore) {
  module("zr/A.zrl", "var a = 1\nfun f(x) = [x, a]");
  module("zr/B.zrl", "var b = 2\nfun g(y) = y + b");
  auto rootOf = [this](const char16_t* name) {
    auto scoped = manager().scopeCheckModule(ast::NameIdentifier(name), request());
    EXPECT_TRUE(scoped && scoped->hasResult());
    return scoped->getResult().astNode;
  };
  const ast::AstNode* a = rootOf(u"zr::A");
  const ast::AstNode* afterA = rootOf(u"zr::B");
  EXPECT_NE(a->arena(), afterA->arena());
  const uint32_t numberAfterA = afterA->nodeNumber();
  EXPECT_GT(numberAfterA, 0u);
  EXPECT_GT(manager().arenaBytes(), afterA->arena()->bytesAllocated() + a->arena()->bytesAllocated());

  manager_.reset();
  EXPECT_EQ(rootOf(u"zr::B")->nodeNumber(), numberAfterA);
}

TEST_F(ModuleManager, NamesThatExistNowhereLeaveNothingBehindAndTakeNoLock) {
  module("zr/A.zrl", "var a = 1");
  manager();
  const size_t bytes = manager().arenaBytes();
  for (int i = 0; i < 1000; ++i) {
    ast::NameIdentifier missing(u"zr::Missing" + utils::toText(i));
    EXPECT_FALSE(manager().parseModule(missing, request()).has_value());
    EXPECT_FALSE(manager().scopeCheckModule(missing, request()).has_value());
  }
  // A loader prefix without loaders, and the "zr" loader's own extension (zr/A.zr).
  EXPECT_FALSE(manager().parseModule(ast::NameIdentifier(u"zr::A", u"other"), request()).has_value());
  EXPECT_FALSE(manager().parseModule(ast::NameIdentifier(u"zr::A", u"zr"), request()).has_value());
  EXPECT_EQ(manager().loadLockAcquisitions(), 0u);
  EXPECT_EQ(manager().cachedModuleCount(), 0u);
  EXPECT_EQ(manager().arenaBytes(), bytes);
  EXPECT_EQ(moduleRule_.parses, 0);
}

TEST_F(ModuleManager, ImportValidationMessages) {
  module("zr/Good.zrl", "var g = 1");
  module("zr/Self.zrl", "import zr::Self");
  module("zr/Out.zrl", "output");
  module("zr/In.zrl", "input payload");
  module("zr/Broken.zrl", "var b = 1\n!error");
  module("zr/Future.zrl", "%zr 2.8\nvar f = 1");
  struct Case {
    std::string script;
    Strings errors;
  };
  const Case cases[] = {
      {"import zr::Good\n---\ng", {}},
      {"import zr::Missing\nimport zr::Missing\n---\n1",
       {"error 1:8 [zr::Missing] Unable to resolve module with identifier zr::Missing."}},
      {"import anonymous\n---\n1", {"error 1:8 [anonymous] ImportError: Module `anonymous` imports itself"}},
      {"import zr::Self\n---\n1", {"error 1:8 [zr::Self] ImportError: Module `zr::Self` imports itself"}},
      {"import zr::Out\n---\n1", {"error 1:1 [output] Output is not supported in a Module"}},
      {"import zr::In\n---\n1", {"error 1:1 [input payload] Input is not supported in a Module"}},
      {"import zr::Broken\n---\n1",
       {"error 2:1 [] Invalid input '!', expected directive (line 2, column 1):\n"}},
      {"import zr::Future\n---\n1",
       {"error 1:1 [%zr 2.8] Invalid tarnel version `2.8`. Supported version is `2.7``"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PhaseResult<ScopeGraphResult> result = compile(c.script);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(result.hasResult(), c.errors.empty());
  }
  // A failed module is cached with its errors and fails every importer.
  const int parses = moduleRule_.parses;
  compile("import zr::Out\n---\n1");
  EXPECT_EQ(errors(), Strings{"error 1:1 [output] Output is not supported in a Module"});
  EXPECT_EQ(moduleRule_.parses, parses);
}

TEST_F(ModuleManager, ACyclicImportFailsEveryModuleOnTheCycleAndTheScript) {
  module("zr/A.zrl", "import zr::B\nvar a = 1");
  module("zr/B.zrl", "import zr::A\nvar b = 1");
  EXPECT_FALSE(compile("import zr::A\n---\na").hasResult());
  // Located at zr::B's import of zr::A (a copy of the location: line, column and line text).
  EXPECT_EQ(errors(),
            Strings{"error 1:8 [] ImportError: Cyclic import `zr::A`.\nPath is:\n- zr::A is imported "
                    "by: \n- zr::B is imported by: \n- zr::A"});
  EXPECT_EQ(u8(last->messageCollector().errorMessages()[0].first.startPosition.source()), "import zr::A\n");
  // Both modules are cached as failed; B alone fails the same way.
  EXPECT_FALSE(compile("import zr::B\n---\nb").hasResult());
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(manager().cachedModuleCount(), 3u); // with zr::Core
}

TEST_F(ModuleManager, AQualifiedReferenceLoadsTheModuleItNames) {
  module("zr/A.zrl", "var a = zr::B::b");
  module("zr/B.zrl", "var b = 1");
  auto result = compile("import zr::A\n---\nzr::B::b");
  EXPECT_TRUE(result.hasResult());
  EXPECT_EQ(errors(), Strings{});
  EXPECT_EQ(manager().cachedModuleCount(), 3u); // with zr::Core
}

// A module whose canonical phases left its tree as it was keeps the graph they built: the scope
// phases and the parse outcome share it. A module named only in a qualified reference is still
// asked for on behalf of both outcomes, so that its failure reaches each.
TEST_F(ModuleManager, TheScopePhasesKeepTheProvisionalGraphAndQualifiedModulesReachBothOutcomes) {
  module("zr/A.zrl", "var a = zr::B::b\nvar c = a");
  module("zr/B.zrl", "var b = 1");
  module("zr/C.zrl", "var c = zr::Broken::b");
  module("zr/Broken.zrl", "var b = 1\n!error");
  ast::NameIdentifier a(u"zr::A");
  auto scoped = manager().scopeCheckModule(a, request());
  auto parsed = manager().parseModule(a, request());
  ASSERT_TRUE(scoped && parsed);
  ASSERT_TRUE(scoped->hasResult() && parsed->hasResult());
  const scope::ScopesNavigator* graph = scoped->getResult().scope;
  EXPECT_EQ(parsed->getResult().dummyScopesNavigator, graph);
  EXPECT_TRUE(graph->prepared());
  EXPECT_EQ(recorded(*scoped->messageCollector()), Strings{});

  ast::NameIdentifier c(u"zr::C");
  auto failedScope = manager().scopeCheckModule(c, request());
  auto failedParse = manager().parseModule(c, request());
  auto broken = manager().parseModule(ast::NameIdentifier(u"zr::Broken"), request());
  ASSERT_TRUE(failedScope && failedParse && broken);
  EXPECT_FALSE(failedScope->hasResult());
  const Strings failure = recorded(*broken->messageCollector());
  ASSERT_EQ(failure.size(), 1u);
  EXPECT_EQ(recorded(*failedParse->messageCollector()), failure);
  EXPECT_EQ(
      recorded(*failedScope->messageCollector()),
      (Strings{failure[0], "error 1:9 [zr::Broken::b] Unable to resolve reference of: `zr::Broken::b`."}));
}

TEST_F(ModuleManager, ASourceThatOnlyReadsAsAScriptBecomesAModuleWithMainAndBind) {
  module("zr/S.zrl", "import zr::A\ninput payload\nvar x = 1\nfun f\noutput\n---\npayload");
  module("zr/A.zrl", "var a = 1");
  module("zr/Neither.zrl", "var n = 1\n!error\n---\n1");
  auto scoped = manager().scopeCheckModule(ast::NameIdentifier(u"zr::S"), request());
  ASSERT_TRUE(scoped && scoped->hasResult());
  // The injected imports of zr::Core (one from the script phases, one from the module phases)
  // print nothing but their separating blank lines.
  EXPECT_EQ(u8(codegen::CodeGenerator::generate(*scoped->getResult().astNode, codegen::DEFAULT_SETTINGS)),
            "import * from zr::A\n\n\n"
            "fun main(context) =\n"
            "  using (payload = context.payload)\n"
            "    using (x = 1, f = () -> 1)\n"
            "      payload\n\n"
            "fun bind(context) =\n"
            "  using (payload = context.payload)\n"
            "    using (x = 1, f = () -> 1)\n"
            "      {\n"
            "        x: x,\n"
            "        f: f,\n"
            "        main: () -> main(context)\n"
            "      }\n\n\n");
  // Synthetic locations, numbered over the whole module.
  EXPECT_TRUE(scoped->getResult().astNode->children()[0]->location().extended);
  // Neither a module nor a script: the module reading's syntax error.
  ParsingContext& ctx = request();
  auto neither = manager().parseModule(ast::NameIdentifier(u"zr::Neither"), ctx);
  ASSERT_TRUE(neither.has_value());
  EXPECT_FALSE(neither->hasResult());
  ASSERT_EQ(neither->messageCollector()->errorMessages().size(), 1u);
  EXPECT_EQ(u8(neither->messageCollector()->errorMessages()[0].second->message()),
            "Invalid input '!', expected directive (line 2, column 1):\n");
}

TEST_F(ModuleManager, ACachedModuleKeepsNothingOfTheRequestThatLoadedIt) {
  module("zr/B.zrl", "import zr::A\nvar b = 1");
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> cyclic;
  {
    // A request named zr::A asks for itself: the loader reports the cycle at the request's name.
    utils::Arena arena;
    ast::NameIdentifier self(u"zr::A");
    ParsingContext& ctx = *ParsingContext::apply(arena, self, &manager());
    TarnelResource resource(u"x", u"first line\nimport zr::A");
    ParsingContentInput input(resource, self);
    auto* name = arena.make<ast::NameIdentifier>(u"zr::A");
    name->setLocation(arena.make<location::TarnelLocation>(
        location::Position::indexed(18, &input.input), location::Position::indexed(23, &input.input), &self));
    cyclic = manager().parseModule(*name, ctx);
  }
  // The request's arena, input and names are gone; the cached message reads only its own copies.
  ASSERT_TRUE(cyclic.has_value());
  ASSERT_EQ(cyclic->messageCollector()->errorMessages().size(), 1u);
  const MessageEntry& entry = cyclic->messageCollector()->errorMessages()[0];
  EXPECT_EQ(u8(entry.second->message()),
            "ImportError: Cyclic import `zr::A`.\nPath is:\n- zr::A is imported by: \n- zr::A");
  EXPECT_EQ(entry.first.startPosition.line(), 2);
  EXPECT_EQ(entry.first.startPosition.column(), 8);
  EXPECT_EQ(u8(entry.first.startPosition.source()), "import zr::A");
  EXPECT_EQ(entry.first.resourceName->name, u"zr::A");
}

} // namespace
} // namespace korvane::parser::phase::test

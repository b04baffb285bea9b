// Scripts typed end to end through the harness: the types and messages of their parts after the
// graph is built and propagated, the graphs of every script case and standard-library module, a
// deep script on a small stack, and several threads typing calls of one core function.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "ts/FunctionTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeCheckHarness.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"

namespace korvane::test {
namespace {

const HostTypes kPayloadObject{{{"payload", "{a: String}"}}, ""};
const HostTypes kPayloadAny{{{"payload", ""}}, ""};

TEST(TypeCheckHarness, PartsOfScriptsHaveTheirTypes) {
  struct Case {
    const char* script;
    HostTypes host;
    const char* snippet;
    int occurrence;
    const char* type;
  };
  const Case cases[] = {
      {"var x = \"a\"\n---\nx", {}, "x", 2, "\"a\""},
      {"payload.a", kPayloadObject, "payload", 1, "{ a: String }"},
      {"payload.a", kPayloadObject, "payload.a", 1, "String"},
      {"var x: Number = true\n---\nx", {}, "x", 2, "Number"},
      {"[1, \"a\"]", {}, "[1, \"a\"]", 1, "Array<1 | \"a\">"},
      {"1 + 2", {}, "1 + 2", 1, "Number"},
      {"upper(\"x\")", {}, "upper(\"x\")", 1, "String"},
      // a first, repeated (*), then b; closed.
      {"{a: 1, b: \"x\", a: true}", {}, "{a: 1, b: \"x\", a: true}", 1, "{|a*: 1 | true, b: \"x\"|}"},
      // An input the host gives without a type, and one the script does not know.
      {"payload", kPayloadAny, "payload", 1, "Any"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TypeCheckRun run(c.script, c.host);
    ASSERT_TRUE(run.ok()) << run.failure();
    EXPECT_EQ(run.typeOf(c.snippet, c.occurrence), c.type);
  }
  // Descendant and attribute selections on an input typed by the host end with a type.
  for (const char* script : {"payload..a", "payload.@id"}) {
    SCOPED_TRACE(script);
    TypeCheckRun run(script, kPayloadObject);
    ASSERT_TRUE(run.ok()) << run.failure();
    EXPECT_NE(run.typeOf(script), "none");
  }
}

TEST(TypeCheckHarness, MismatchesAreRecordedWhereTheyArise) {
  struct Case {
    const char* script;
    HostTypes host;
    const char* snippet;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      // The value does not fit the declared type: the error is the value's, x keeps Number.
      {"var x: Number = true\n---\nx", {}, "true", {"16-20: Expecting Type: `Number`, but got: `true`."}},
      // The body does not fit the output the host expects.
      {"\"abc\"", {{}, "Number"}, "\"abc\"", {"0-5: Expecting Type: `Number`, but got: `\"abc\"`."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TypeCheckRun run(c.script, c.host);
    ASSERT_TRUE(run.ok()) << run.failure();
    EXPECT_EQ(run.errors(), c.errors);
    EXPECT_EQ(run.errorsOf(c.snippet), c.errors);
  }
}

TEST(TypeCheckHarness, ADumpShowsTheGraph) {
  TypeCheckRun run("1 + 2");
  ASSERT_TRUE(run.ok()) << run.failure();
  const std::string dot = run.dot();
  EXPECT_NE(dot.find("digraph"), std::string::npos) << dot;
  EXPECT_NE(dot.find("[label=\"BinaryOpNode"), std::string::npos) << dot;
}

TEST(TypeCheckHarness, AFaultOfTheResolversIsOneFailure) {
  // A selection that has no resolver for any kind: the first node made is a fault.
  auto refuse = [](const parser::ast::AstNode*, ts::TarnelTypeReferenceResolver&,
                   const scope::ScopesNavigator&, const ts::ReferenceResolver&,
                   utils::Arena&) -> ts::TarnelTypeResolver* {
    throw ts::TypeInternalError(u"no row for the node");
  };
  TypeCheckRun run("1 + 2", {}, TypeCheckRun::sharedContext(), refuse);
  EXPECT_FALSE(run.ok());
  EXPECT_EQ(run.failure(), "TypeInternalError: no row for the node");
}

// The scripts of the script cases: the sections after "@@ script" (and their inputs).
std::vector<std::pair<std::string, std::vector<std::string>>> caseScripts() {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& file :
       std::filesystem::directory_iterator(std::string(KORVANE_TEST_DATA_DIR) + "/scripts")) {
    if (file.path().extension() != ".case")
      continue;
    std::ifstream in(file.path());
    std::string line, section, script, inputs;
    auto flush = [&] {
      if (!script.empty()) {
        std::vector<std::string> names;
        std::stringstream list(inputs);
        for (std::string name; std::getline(list, name, ',');) {
          name.erase(0, name.find_first_not_of(" \n"));
          name.erase(name.find_last_not_of(" \n") + 1);
          if (!name.empty())
            names.push_back(name);
        }
        out.emplace_back(script, names);
      }
      script.clear();
      inputs.clear();
    };
    while (std::getline(in, line)) {
      if (line.rfind("@@ ", 0) == 0) {
        if (line.rfind("@@ case", 0) == 0)
          flush();
        section = line.substr(3);
        continue;
      }
      if (section == "script")
        script += line + "\n";
      else if (section == "inputs")
        inputs += line + ",";
    }
    flush();
  }
  return out;
}

TEST(TypeCheckHarness, EveryScriptCaseBuildsAndPropagates) {
  const auto scripts = caseScripts();
  ASSERT_GT(scripts.size(), 20u);
  for (const auto& [script, inputs] : scripts) {
    SCOPED_TRACE(script);
    HostTypes host;
    for (const std::string& name : inputs)
      host.inputs.emplace_back(name, "");
    TypeCheckRun run(script, host);
    if (run.failure().rfind("the script does not compile", 0) == 0)
      continue;
    EXPECT_TRUE(run.ok()) << run.failure();
  }
}

TEST(TypeCheckHarness, EveryStandardLibraryModuleBuildsAndPropagates) {
  parser::phase::RuntimeContext& context = TypeCheckRun::sharedContext();
  for (utils::TextView name : parser::phase::DefaultModuleParsingPhasesManager::builtinModules()) {
    SCOPED_TRACE(u8(utils::Text(name)));
    utils::Arena arena;
    ts::TypeStore store(arena);
    ts::TypeStoreScope open(store);
    parser::phase::ParsingContext& ctx = qxl::requestParsingContext(context, arena, {});
    auto* moduleName = arena.make<parser::ast::NameIdentifier>(utils::Text(name));
    auto scoped = context.moduleManager()->scopeCheckModule(*moduleName, ctx);
    ASSERT_TRUE(scoped && scoped->hasResult());
    const auto* module = parser::ast::cast<parser::ast::ModuleNode>(scoped->getResult().astNode);
    try {
      ts::TypeGraphBuilder builder(arena, ctx, *scoped->getResult().scope);
      ts::TypeGraph* graph = builder.build(*module);
      ts::TarnelTypeResolutionContext resolution(graph);
      ts::TarnelTypePropagator propagator(resolution);
      ts::NodeBaseMessageCollector collector;
      propagator.run(*graph, scoped->getResult().scope, &ctx, collector);
      EXPECT_FALSE(graph->nodes().empty());
    } catch (const ts::TypeInternalError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST(TypeCheckHarness, TheDeepestScriptBuildsOnASmallStack) {
  // A left-leaning chain is as deep as it is long. The depth check's limit follows the stack of
  // the compiling thread: the longest chain it admits on this one is taken.
  std::string failure = "not run";
  std::string type;
  int length = 0;
  TypeCheckRun::sharedContext(); // the standard library loads on this thread, not the small one
  runOnSmallStack([&] {
    for (length = 500; length > 0; length -= 4) {
      std::string script = "1";
      for (int i = 0; i < length; ++i)
        script += " + 1";
      TypeCheckRun run(script);
      failure = run.failure();
      if (failure.find("nested too deeply") != std::string::npos)
        continue;
      type = run.ok() ? run.typeOf(script) : "";
      break;
    }
  });
#ifndef KORVANE_LARGE_FRAMES
  EXPECT_GT(length, 300);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(type, "Number");
#else
  // Sanitizer and unoptimised frames are several times larger: the chain's own stack guard may
  // refuse every length; the run still ends as a failure, never a crash.
  EXPECT_TRUE(failure.empty() || failure.find("nested too deeply") != std::string::npos) << failure;
#endif
}

// The function type the callee of the script's one call reads.
const ts::FunctionType* calleeType(const TypeCheckRun& run) {
  for (const ts::TypeNode* node : run.graph()->nodes())
    if (node->typeResolver() != nullptr &&
        node->typeResolver()->kind() == ts::TarnelTypeResolver::Kind::Literal)
      if (const auto* function = dyn_cast<ts::FunctionType>(
              static_cast<const ts::LiteralTypeResolver*>(node->typeResolver())->tarnelType))
        return function;
  return nullptr;
}

TEST(TypeCheckHarness, ThreadsShareTheDeclaredTypesOfACoreFunction) {
  TypeCheckRun first("upper(\"x\")");
  TypeCheckRun second("upper(\"y\")");
  const ts::FunctionType* a = calleeType(first);
  const ts::FunctionType* b = calleeType(second);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  // A function type around the module's converted types, which a second request does not convert
  // again.
  EXPECT_NE(a, b);
  ASSERT_EQ(a->overloads.size(), 2u);
  ASSERT_EQ(b->overloads.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a->overloads[i]->params[0]->wtype, b->overloads[i]->params[0]->wtype);
    EXPECT_EQ(a->overloads[i]->returnType, b->overloads[i]->returnType);
  }

  std::vector<std::string> types(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < types.size(); ++i)
    threads.emplace_back([&types, i] {
      TypeCheckRun run("upper(\"x" + std::to_string(i) + "\") ++ upper(\"z\")");
      types[i] = run.ok() ? run.typeOf("upper(\"z\")") : run.failure();
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const std::string& type : types)
    EXPECT_EQ(type, "String");
}

// A selection that misses on a closed object is Null, with a warning naming the keys it has, at the
// selection.
TEST(TypeCheckHarness, AMissedPropertyIsWarnedAtTheSelection) {
  TypeCheckRun run("{a: 1}.b");
  ASSERT_TRUE(run.ok()) << run.failure();
  EXPECT_EQ(run.typeOf("{a: 1}.b"), "Null");
  EXPECT_EQ(run.warnings(),
            std::vector<std::string>{"0-8: Property: `b` was not found. Similar options are: \n\t- a"});
  EXPECT_EQ(run.errors(), std::vector<std::string>{});
}

} // namespace
} // namespace korvane::test

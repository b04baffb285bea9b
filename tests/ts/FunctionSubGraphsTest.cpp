// The sub-graphs of a run: function bodies typed per call, through the harness.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/functions/FunctionNode.h"
#include "ts/FunctionSubGraphs.h"
#include "ts/FunctionTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeCheckHarness.h"
#include "ts/TypeGraph.h"
#include "ts/TypeNode.h"
#include "utils/Arena.h"

namespace korvane::test {
namespace {

namespace ast = parser::ast;

TypeCheckRun run(const std::string& script) {
  return TypeCheckRun(script);
}

// The sub-graphs made below the script's graph.
std::vector<const ts::TypeGraph*> subGraphsOf(const TypeCheckRun& r) {
  std::vector<const ts::TypeGraph*> out;
  for (const ts::TypeGraph* g : r.graph()->subGraphs())
    out.push_back(g);
  return out;
}

TEST(FunctionSubGraphs, EachCallIsTypedByItsArgumentsAndEqualTypesShareOneSubGraph) {
  const TypeCheckRun r = run("fun id(x) = x\n---\n[id(\"a\"), id(1), id(\"a\"), id(1)]");
  ASSERT_TRUE(r.ok()) << r.failure();
  EXPECT_EQ(r.typeOf("id(\"a\")"), "\"a\"");
  EXPECT_EQ(r.typeOf("id(1)"), "1");
  EXPECT_EQ(r.typeOf("id(\"a\")", 2), "\"a\"");
  EXPECT_EQ(r.typeOf("id(1)", 2), "1");
  EXPECT_TRUE(r.errors().empty());
  // One sub-graph per argument type; the two share no node, each has its own body.
  const std::vector<const ts::TypeGraph*> made = subGraphsOf(r);
  ASSERT_EQ(made.size(), 2u);
  const ast::AstNode* body = ast::cast<ast::FunctionNode>(r.nodeOf("(x) = x")->astNode())->body;
  const ts::TypeNode* first = made[0]->findLocalNode(body);
  const ts::TypeNode* second = made[1]->findLocalNode(body);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->parentGraph(), made[0]);
  EXPECT_EQ(second->parentGraph(), made[1]);
  for (const ts::TypeNode* node : made[0]->nodes())
    for (const ts::TypeNode* other : made[1]->nodes())
      EXPECT_NE(node, other);
}

TEST(FunctionSubGraphs, ABodyReadsVariablesAsNarrowedWhereTheLiteralIsWritten) {
  // The sub-graph is built with the reference resolver in force at the literal: inside a branch,
  // the body reads the variable as the branch's condition narrows it.
  const TypeCheckRun r("if (payload is String) ((y) -> payload)(1) else 0",
                       HostTypes{{{"payload", "String | Number"}}, ""});
  ASSERT_TRUE(r.ok()) << r.failure();
  EXPECT_EQ(r.typeOf("((y) -> payload)(1)"), "String");
  EXPECT_EQ(subGraphsOf(r).size(), 1u);
}

TEST(FunctionSubGraphs, CasesWrittenAsFunctionsAreTypedInSubGraphs) {
  // The builder writes the cases of `update` as functions of the value at the path.
  struct Case {
    const char* script;
    const char* payload;
    const char* type;
  };
  const Case cases[] = {
      {"payload update { case .a -> 1 }", "{a: String}", "{ a: 1 }"},
      {"payload update { case .a if (true) -> 1 }", "{a: String}", "{ a: String | 1 }"},
      {"payload update { case v at .a if (v == \"x\") -> 1 }", "{a: String}", "{ a: String | 1 }"},
      {"payload match { case s is String -> s else -> 0 }", "String | Number", "String | 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const TypeCheckRun r(c.script, HostTypes{{{"payload", c.payload}}, ""});
    ASSERT_TRUE(r.ok()) << r.failure();
    EXPECT_EQ(r.typeOf(c.script), c.type);
    EXPECT_TRUE(r.errors().empty());
  }
}

TEST(FunctionSubGraphs, RecursiveBodiesEndAndTypeTheCall) {
  // A recursive call asks for the sub-graph that is still running: it waits on the unfinished
  // body, which starts from Nothing once the run has done what it can.
  struct Case {
    const char* script;
    const char* call;
    const char* type;
    size_t subGraphs;
  };
  const Case cases[] = {
      // f(3) for the literal 3, then once for Number, which its own call asks for again.
      {"fun f(n) = if (n > 0) f(n - 1) else 0\n---\nf(3)", "f(3)", "0", 2},
      // Declared parameter types: the literal's own check of its body made the one sub-graph.
      {"fun f(n: Number) = if (n > 0) f(n - 1) else 0\n---\nf(3)", "f(3)", "0", 1},
      // Never returns.
      {"fun h(n) = h(n)\n---\nh(1)", "h(1)", "Nothing", 1},
      // Two functions calling each other.
      {"fun f(n) = if (n > 0) g(n - 1) else 0\nfun g(n) = if (n > 0) f(n - 1) else \"a\"\n---\nf(3)", "f(3)",
       "\"a\" | 0", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const TypeCheckRun r = run(c.script);
    ASSERT_TRUE(r.ok()) << r.failure();
    EXPECT_EQ(r.typeOf(c.call), c.type);
    EXPECT_TRUE(r.errors().empty());
    EXPECT_EQ(subGraphsOf(r).size(), c.subGraphs);
  }
}

TEST(FunctionSubGraphs, ArgumentTypesThatGrowWithoutEndStopAtTheCapOnASmallStack) {
  // Every call has a new argument type (1, [1], [[1]], ...): the memo never answers, the cap does;
  // the innermost call gets no sub-graph and reads as Any, and so does every call above it.
  std::string failure = "not run";
  std::string type;
  size_t subGraphs = 0;
  std::vector<std::string> errors;
  TypeCheckRun::sharedContext(); // the standard library loads on this thread
  runOnSmallStack([&] {
    const TypeCheckRun r = run("fun g(x) = g([x])\n---\ng(1)");
    failure = r.failure();
    if (!r.ok())
      return;
    type = r.typeOf("g(1)");
    subGraphs = subGraphsOf(r).size();
    errors = r.errors();
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(type, "Any");
  EXPECT_EQ(subGraphs, static_cast<size_t>(ts::FunctionSubGraphs::MAX_NESTING));
  EXPECT_TRUE(errors.empty());
}

TEST(FunctionSubGraphs, AFunctionTypedPerCallFitsAFunctionTypeByItsBodysTypeForTheExpectedParameters) {
  struct Case {
    const char* script;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      // The body's type for a String is a String: the mismatch is where the body is written.
      {"var h: (a: String) -> Number = (a) -> a\n---\nh",
       {"38-39: Expecting Type: `Number`, but got: `String` at `() -> <ReturnType>`."}},
      {"var h: (a: String) -> String = (a) -> a\n---\nh", {}},
      {"var h: (a: String) -> Number = (a) -> 1\n---\nh", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const TypeCheckRun r = run(c.script);
    ASSERT_TRUE(r.ok()) << r.failure();
    EXPECT_EQ(r.errors(), c.errors);
    EXPECT_EQ(subGraphsOf(r).size(), 1u);
  }
}

} // namespace
} // namespace korvane::test

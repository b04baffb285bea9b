// The sub-graphs of a run: function bodies typed per call through the harness. Function literals
// are typed here by a small resolver of the test's own (every parameter untyped, the result
// computed per call), so the provider is tested apart from the typing of literals.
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

// Every parameter untyped (Undefined<i>), no name, the result a dynamic return type over the
// literal, its graph, the navigator and the reference resolver at hand.
class UntypedLiteral final : public ts::TarnelTypeResolver {
 public:
  UntypedLiteral(const scope::ScopesNavigator& scope, const ts::ReferenceResolver& references)
      : scope_(scope), references_(references) {}

  ts::TarnelType* resolveReturnType(ts::TypeNode& node, ts::TarnelTypeResolutionContext&) override {
    const auto* function = ast::cast<ast::FunctionNode>(node.astNode());
    ts::FunctionTypeParameterList params;
    int32_t index = 0;
    for (const ast::FunctionParameter* param : function->params->paramList)
      params.push_back(ts::FunctionTypeParameter::create(
          param->variable->name, ts::FunctionTypeHelper::createDynamicParameter(index++), false, nullptr));
    auto* result = ts::DynamicReturnType::create(params, function, node.parentGraph(), &scope_, std::nullopt,
                                                 nullptr, &references_);
    return ts::FunctionType::create({}, params, result, {}, std::nullopt, nullptr);
  }

 private:
  const scope::ScopesNavigator& scope_;
  const ts::ReferenceResolver& references_;
};

ts::TarnelTypeResolver* untypedLiterals(const ast::AstNode* node, ts::TarnelTypeReferenceResolver& types,
                                        const scope::ScopesNavigator& scope,
                                        const ts::ReferenceResolver& references, utils::Arena& arena) {
  if (node != nullptr && node->kind() == ast::Kind::FunctionNode)
    return arena.make<UntypedLiteral>(scope, references);
  return ts::TarnelTypeResolver::apply(node, types, scope, references, arena);
}

TypeCheckRun run(const std::string& script) {
  return TypeCheckRun(script, {}, TypeCheckRun::sharedContext(), &untypedLiterals);
}

// The sub-graphs made below the script's graph.
std::vector<const ts::TypeGraph*> subGraphsOf(const TypeCheckRun& r) {
  std::vector<const ts::TypeGraph*> out;
  for (const ts::TypeGraph* g : r.graph()->subGraphs())
    out.push_back(g);
  return out;
}

TEST(FunctionSubGraphs, EachCallIsTypedByItsArgumentsAndEqualTypesShareOneSubGraph) {
  const TypeCheckRun r = run("var id = (x) -> x\n---\n[id(\"a\"), id(1), id(\"a\"), id(1)]");
  ASSERT_TRUE(r.ok()) << r.failure();
  EXPECT_EQ(r.typeOf("id(\"a\")"), "\"a\"");
  EXPECT_EQ(r.typeOf("id(1)"), "1");
  EXPECT_EQ(r.typeOf("id(\"a\")", 2), "\"a\"");
  EXPECT_EQ(r.typeOf("id(1)", 2), "1");
  EXPECT_TRUE(r.errors().empty());
  // One sub-graph per argument type; the two share no node, each has its own body.
  const std::vector<const ts::TypeGraph*> made = subGraphsOf(r);
  ASSERT_EQ(made.size(), 2u);
  const ast::AstNode* body = ast::cast<ast::FunctionNode>(r.nodeOf("(x) -> x")->astNode())->body;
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

// Typing an update of n cases on distinct keys of an object of n properties. The walk alone: the
// tree of n property updaters is built, then the object is walked once, each property finding its
// updater through the index by name. The update node's resolver: the tree is built from the
// cases (each step finding the updater it shares in one lookup), and each case is typed by a call
// of its function found among the node's 2n inputs by label. Doubling n should about double the
// time (at most 2.3x).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "ts/EdgeLabels.h"
#include "ts/FunctionTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/UpdateNodeResolver.h"
#include "ts/updaters/UpdaterDispatcher.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
namespace updaters = korvane::ts::updaters;
using korvane::parser::ast::QName;

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::deque<QName> names;
  ts::ObjectType* object = nullptr;
  ts::TarnelType* caseType = nullptr;

  explicit Fixture(int64_t n) {
    ts::TypeStoreScope open(store);
    static const std::optional<korvane::utils::Text> noNamespace; // a named empty value keeps GCC's
                                                                  // uninitialised-use warning quiet
    ts::PropertyList properties;
    for (int64_t i = 0; i < n; ++i) {
      const korvane::utils::Text name = u"p" + korvane::utils::toText(i);
      names.emplace_back(name, noNamespace);
      properties.push_back(
          ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&names.back()), {}),
                                       ts::StringType::create(), false, false));
    }
    object = ts::ObjectType::create(std::move(properties), false, false);
    caseType = ts::NumberType::create();
  }
};

void runUpdate(benchmark::State& state, bool conditional) {
  const int64_t n = state.range(0);
  Fixture fixture(n);
  korvane::bench::runInFreshStores(state, [&] {
    updaters::UpdaterTree tree;
    // The cases in reverse key order, so no property meets its updater at its own position.
    for (int64_t i = n - 1; i >= 0; --i)
      updaters::TerminalNodeUpdater::create(
          tree.arena(), static_cast<int32_t>(i), conditional, false,
          *updaters::ObjectFieldUpdater::create(tree.arena(), &fixture.names[static_cast<size_t>(i)],
                                                tree.root(), false));
    return updaters::UpdaterDispatcher::dispatchUpdate(
        fixture.object, tree.root().children(),
        [&](korvane::utils::TextView, ts::TarnelType*) -> ts::TarnelType* { return fixture.caseType; });
  });
}

void BM_UpdateDistinctKeys(benchmark::State& state) {
  runUpdate(state, false);
}
BENCHMARK(BM_UpdateDistinctKeys)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity();

void BM_UpdateDistinctKeysConditionally(benchmark::State& state) {
  runUpdate(state, true);
}
BENCHMARK(BM_UpdateDistinctKeysConditionally)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity();

namespace ast = korvane::parser::ast;

class BenchParsingContext final : public ts::TypeHelperProvider {
 public:
  const ts::TypeHelper& typeHelper() const override { return ts::TypeHelper::instance(); }
  korvane::utils::Text toString() const override { return u"ParsingContext(bench)"; }
};

// `{} update { case .p0 -> 0 ... case .p<n-1> -> n-1 }` as a graph: the update node fed by the
// object on UPDATE_TO and, per case, the function (v: String, i: Number) -> Number, in reverse
// case order; the inputs carry their types after one run of the graph.
struct GraphFixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  Fixture types;
  ts::TypeNode* update = nullptr;
  ts::TarnelTypeResolutionContext context;
  ts::NodeBaseMessageCollector collector;
  BenchParsingContext parsingContext;
  ts::TypeGraph* graph = nullptr;

  explicit GraphFixture(int64_t n) : types(n) {
    ts::TypeStoreScope open(store);
    std::vector<ast::UpdateExpressionNode*> cases;
    for (int64_t i = 0; i < n; ++i) {
      auto* name =
          arena.make<ast::NameNode>(arena.make<ast::StringNode>(u"p" + korvane::utils::toText(i)), nullptr);
      cases.push_back(arena.make<ast::UpdateExpressionNode>(
          arena.make<ast::NameIdentifier>(u"$"), arena.make<ast::NameIdentifier>(u"$$"),
          arena.make<ast::FieldNameUpdateSelectorNode>(name), false, nullptr, arena.make<ast::NullNode>()));
    }
    auto* un = arena.make<ast::UpdateNode>(
        arena.make<ast::NullNode>(),
        arena.make<ast::UpdateExpressionsNode>(ast::NodeSpan<ast::UpdateExpressionNode>(cases)));
    update = arena.make<ts::TypeNode>(un, arena.make<ts::resolvers::UpdateNodeResolver>(*un));
    ts::TypeList noTypeParameters;
    auto* function = ts::FunctionType::create(
        {},
        {ts::FunctionTypeParameter::create(u"v", ts::StringType::create(), false, nullptr),
         ts::FunctionTypeParameter::create(u"i", ts::NumberType::create(), false, nullptr)},
        ts::NumberType::create(), {}, std::nullopt, nullptr);
    std::vector<ts::TypeNode*> nodes;
    const auto input = [&](ts::TarnelType* type, const ts::EdgeLabel& label) {
      nodes.push_back(
          arena.make<ts::TypeNode>(arena.make<ast::NullNode>(), arena.make<ts::LiteralTypeResolver>(type)));
      arena.make<ts::Edge>(nodes.back(), update, &label, nullptr, true);
    };
    input(types.object, ts::EdgeLabels::UPDATE_TO);
    for (int64_t i = n - 1; i >= 0; --i)
      input(function, ts::EdgeLabels::FUNCTION(korvane::utils::toText(i)));
    nodes.push_back(update);
    graph = arena.make<ts::TypeGraph>(std::span<ts::TypeNode* const>(nodes), nullptr);
    ts::TarnelTypePropagator propagator(context);
    propagator.run(*graph, nullptr, &parsingContext, collector);
  }
};

void BM_ResolveUpdateNode(benchmark::State& state) {
  GraphFixture fixture(state.range(0));
  ts::TarnelTypePropagator propagator(fixture.context);
  ts::TarnelTypeResolutionContext::ExecutorFrame frame(
      fixture.context, {fixture.graph, &propagator, nullptr, &fixture.parsingContext, &fixture.collector});
  korvane::bench::runInFreshStores(state, [&] {
    return fixture.update->typeResolver()->resolveReturnType(*fixture.update, fixture.context);
  });
}
BENCHMARK(BM_ResolveUpdateNode)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity();

} // namespace

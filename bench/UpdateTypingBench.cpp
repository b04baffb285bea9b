// Typing an update of n cases on distinct keys of an object of n properties: the tree of n
// property updaters is built, then the object is walked once, each property finding its updater
// through the index by name. Doubling n should about double the time (at most 2.3x).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"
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
      names.emplace_back(u"p" + korvane::utils::toText(i), noNamespace);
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

} // namespace

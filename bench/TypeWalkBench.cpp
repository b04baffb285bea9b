// The type tree rebuild and union flattening over types of n nodes: an object of properties of a
// key, its name, the property and its value. `treeMap` with a callback defined nowhere over
// an object whose one function-typed property forces the object's rebuild (every other subtree
// comes back unchanged, without allocation); `simplify` over an object whose every property value
// is a nested union to flatten. Each iteration allocates its results in a fresh request store.
// Doubling n should about double the time.
#include <benchmark/benchmark.h>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeTraverse.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  // Every key has the same name: the walks do not look at names.
  korvane::parser::ast::QName name{u"p", std::nullopt};

  // An object of `count` properties whose values `value(i)` gives.
  template <class F> ts::ObjectType* object(int64_t count, F&& value) {
    ts::TypeStoreScope open(store);
    ts::PropertyList properties;
    for (int64_t i = 0; i < count; ++i) {
      auto* key = ts::KeyType::create(ts::NameType::create(&name), {});
      properties.push_back(ts::KeyValuePairType::create(key, value(i), false, false));
    }
    return ts::ObjectType::create(std::move(properties), false, false);
  }
};

using korvane::bench::runInFreshStores;

void BM_TreeMapWithAFunctionTypedLeaf(benchmark::State& state) {
  Fixture fixture;
  // Four nodes a property (key, name, property, a Number value).
  const int64_t count = state.range(0) / 4;
  ts::ObjectType* type = fixture.object(count, [count](int64_t i) -> ts::TarnelType* {
    if (i == count / 2)
      return ts::FunctionType::create({}, {}, ts::StringType::create(), {}, std::nullopt, nullptr);
    return ts::NumberType::create();
  });
  runInFreshStores(state, [type] {
    return ts::TarnelTypeTraverse::treeMap(type, [](ts::TarnelType*) -> ts::TarnelType* { return nullptr; });
  });
}
BENCHMARK(BM_TreeMapWithAFunctionTypedLeaf)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void BM_SimplifyNestedUnions(benchmark::State& state) {
  Fixture fixture;
  // Eight nodes a property: key, name, property and Union[Union[String, Number], "x"].
  ts::ObjectType* type = fixture.object(state.range(0) / 8, [](int64_t) -> ts::TarnelType* {
    return ts::UnionType::create({ts::UnionType::create({ts::StringType::create(), ts::NumberType::create()}),
                                  ts::StringType::create(u"x")});
  });
  runInFreshStores(state, [type] { return ts::TypeHelper::instance().simplify(type); });
}
BENCHMARK(BM_SimplifyNestedUnions)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

} // namespace

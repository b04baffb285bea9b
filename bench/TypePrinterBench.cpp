// The type printer over wide and deep types: an object of n properties, a union of n members (both
// n = 1,000 to 8,000) and an array type nested n levels (n = 100 to 800) under a configuration
// without a depth limit. Doubling n should roughly double the time.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"
#include "utils/TarnelTypeEmitter.h"

namespace {

using namespace korvane;

// Widens char by char, which is enough because the stems and digits are ASCII: stem "p" and 12
// give u"p12".
utils::Text numbered(const char* stem, int64_t i) {
  const std::string s = stem + std::to_string(i);
  return utils::Text(s.begin(), s.end());
}

// Member order matters: the store is built on the arena and the scope opens the store, and
// destruction runs in reverse, so the arena goes last.
struct Fixture {
  utils::Arena arena;
  ts::TypeStore store{arena};
  ts::TypeStoreScope scope{store};
  // NameType::create is handed a pointer to an element, and a deque keeps those addresses valid as
  // emplace_back grows it; a vector would move the names.
  std::deque<parser::ast::QName> names;
};

void BM_PrintObject(benchmark::State& state) {
  Fixture f;
  ts::PropertyList properties;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const utils::Text name = numbered("p", i);
    f.names.emplace_back(name, std::nullopt);
    properties.push_back(
        ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&f.names.back()), {}),
                                     ts::StringType::create(), false, false));
  }
  // Built once before the loop, so the timed part is the printing alone.
  ts::TarnelType* object = ts::ObjectType::create(std::move(properties), false, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(object->toString());
  state.SetComplexityN(state.range(0));
}
// Without an argument, Complexity() picks the best-fitting curve itself, from the n each run
// passes to SetComplexityN.
BENCHMARK(BM_PrintObject)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_PrintUnion(benchmark::State& state) {
  Fixture f;
  ts::TypeList members;
  // The number makes each member differ: n = 1,000 gives s0 to s999.
  for (int64_t i = 0; i < state.range(0); ++i)
    members.push_back(ts::StringType::create(numbered("s", i)));
  ts::TarnelType* type = ts::UnionType::create(std::move(members));
  for (auto _ : state)
    benchmark::DoNotOptimize(type->toString());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintUnion)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_PrintNestedArray(benchmark::State& state) {
  Fixture f;
  ts::TarnelType* type = ts::StringType::create();
  // Each pass wraps the type so far, so n = 3 gives an array of arrays of arrays of String.
  for (int64_t i = 0; i < state.range(0); ++i)
    type = ts::ArrayType::create(type);
  // With a depth limit the printed text could stop growing at that depth, and the time would no
  // longer follow n.
  const utils::TarnelTypeEmitterConfig unbounded = utils::TarnelTypeEmitterConfig::defaultText().copy(
      [](utils::TarnelTypeEmitterConfig& c) { c.maxDepth.reset(); });
  for (auto _ : state)
    benchmark::DoNotOptimize(type->toString(unbounded));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintNestedArray)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Complexity();

} // namespace

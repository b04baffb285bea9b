// The intersection of two objects of n properties each (half of the names shared, so half of the
// properties are joined) and the union normal form of n distinct object types (one property
// each, of n different names). The intersection groups through a hash map and sorts: doubling n
// should about double the time. `unify` compares every member with the later and the kept ones
// (quadratic by design): doubling n should about quadruple it.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::deque<korvane::parser::ast::QName> names;

  ts::KeyValuePairType* property(int64_t nameNumber, ts::TarnelType* value) {
    const std::string digits = std::to_string(nameNumber);
    korvane::utils::Text text(u"p");
    for (char c : digits)
      text.push_back(static_cast<char16_t>(c));
    static const std::optional<korvane::utils::Text> noNamespace;
    names.emplace_back(std::move(text), noNamespace);
    return ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&names.back()), {}), value,
                                        false, false);
  }
  // An object of `count` properties named from `first` on.
  ts::ObjectType* object(int64_t first, int64_t count) {
    ts::TypeStoreScope open(store);
    ts::PropertyList properties;
    for (int64_t i = 0; i < count; ++i)
      properties.push_back(property(first + i, ts::StringType::create()));
    return ts::ObjectType::create(std::move(properties), false, false);
  }
};

using korvane::bench::runInFreshStores;

void BM_ResolveIntersectionOfTwoObjects(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::ObjectType* left = fixture.object(0, n);
  ts::ObjectType* right = fixture.object(n / 2, n);
  const ts::TypeHelper& helper = ts::TypeHelper::instance();
  runInFreshStores(state, [&] { return helper.resolveIntersection(ts::TypeList{left, right}); });
}
BENCHMARK(BM_ResolveIntersectionOfTwoObjects)->RangeMultiplier(2)->Range(100, 800)->Complexity();

void BM_UnifyDistinctObjects(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::TypeList members;
  for (int64_t i = 0; i < n; ++i)
    members.push_back(fixture.object(i, 1));
  const ts::TypeHelper& helper = ts::TypeHelper::instance();
  runInFreshStores(state, [&] { return helper.unify(members); });
}
BENCHMARK(BM_UnifyDistinctObjects)->RangeMultiplier(2)->Range(100, 800)->Complexity();

} // namespace

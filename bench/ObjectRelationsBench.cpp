// The property-level relations over objects of n properties: pairing the properties of two
// objects (half of the names shared), their algebraic intersection, and the merge of a union of n
// objects (one name shared by all, one name of each object's own). Selection goes through an
// index by local name and the union's fold touches only the properties of the object it adds, so
// doubling n should about double the time of each.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/ObjectTypeHelper.h"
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

  ts::KeyValuePairType* property(const std::string& name, ts::TarnelType* value) {
    korvane::utils::Text text;
    for (char c : name)
      text.push_back(static_cast<char16_t>(c));
    static const std::optional<korvane::utils::Text> noNamespace;
    names.emplace_back(std::move(text), noNamespace);
    return ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&names.back()), {}), value,
                                        false, false);
  }
  // The properties p<first> ... p<first + count - 1>, of type String.
  ts::PropertyList properties(int64_t first, int64_t count) {
    ts::TypeStoreScope open(store);
    ts::PropertyList list;
    for (int64_t i = 0; i < count; ++i)
      list.push_back(property("p" + std::to_string(first + i), ts::StringType::create()));
    return list;
  }
  // n objects, each {id: String, p<i>: Number}.
  ts::TarnelType* unionOfObjects(int64_t n) {
    ts::TypeStoreScope open(store);
    ts::TypeList members;
    for (int64_t i = 0; i < n; ++i) {
      members.push_back(ts::ObjectType::create({property("id", ts::StringType::create()),
                                                property("p" + std::to_string(i), ts::NumberType::create())},
                                               false, false));
    }
    return ts::UnionType::create(std::move(members));
  }
};

using korvane::bench::runInFreshStores;

void BM_MatchAllProperties(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  const ts::PropertyList left = fixture.properties(0, n);
  const ts::PropertyList right = fixture.properties(n / 2, n);
  const ts::ObjectTypeHelper& helper = ts::ObjectTypeHelper::instance();
  runInFreshStores(state, [&] { return helper.matchAllProperties(left, right, false, false).size(); });
}
BENCHMARK(BM_MatchAllProperties)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_AlgebraicIntersectionOfTwoObjects(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::TarnelType* left = nullptr;
  ts::TarnelType* right = nullptr;
  {
    ts::PropertyList l = fixture.properties(0, n);
    ts::PropertyList r = fixture.properties(n / 2, n);
    ts::TypeStoreScope open(fixture.store);
    left = ts::ObjectType::create(std::move(l), false, false);
    right = ts::ObjectType::create(std::move(r), false, false);
  }
  const ts::TypeHelper& helper = ts::TypeHelper::instance();
  runInFreshStores(state, [&] { return helper.resolveAlgebraicIntersection(left, right); });
}
BENCHMARK(BM_AlgebraicIntersectionOfTwoObjects)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity();

void BM_ResolveUnionOfObjects(benchmark::State& state) {
  Fixture fixture;
  ts::TarnelType* members = fixture.unionOfObjects(state.range(0));
  const ts::TypeHelper& helper = ts::TypeHelper::instance();
  runInFreshStores(state, [&] { return helper.resolveUnion(members); });
}
BENCHMARK(BM_ResolveUnionOfObjects)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

} // namespace

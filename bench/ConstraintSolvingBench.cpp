// Constraint collection and solving at growing sizes: an object of n properties, each value a
// type parameter, against an object of the same n names (property matching through the index by
// local name: doubling n should about double the time); a type parameter against a union of n
// string literals (the members merged into one set and grouped); and solving n independent
// constraints T_i = String, whose steps each update every remaining constraint (doubling n should
// about quadruple the time, nothing worse).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/Constraint.h"
#include "ts/FunctionTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/Substitution.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::utils::Text;

Text text(const std::string& s) {
  return Text(s.begin(), s.end());
}

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::deque<korvane::parser::ast::QName> names;
  ts::TarnelTypeResolutionContext context;

  ts::KeyValuePairType* property(int64_t i, ts::TarnelType* value) {
    static const std::optional<Text> noNamespace;
    names.emplace_back(text("p" + std::to_string(i)), noNamespace);
    return ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&names.back()), {}), value,
                                        false, false);
  }
  ts::TypeParameter* parameter(int64_t i) {
    return ts::TypeParameter::create(text("T" + std::to_string(i)), nullptr, nullptr, std::nullopt, false);
  }
};

void BM_CollectObjectProperties(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::TarnelType* expected;
  ts::TarnelType* actual;
  {
    ts::TypeStoreScope open(fixture.store);
    ts::PropertyList expectedProperties;
    ts::PropertyList actualProperties;
    for (int64_t i = 0; i < n; ++i) {
      expectedProperties.push_back(fixture.property(i, fixture.parameter(i)));
      actualProperties.push_back(fixture.property(n - 1 - i, ts::StringType::create()));
    }
    expected = ts::ObjectType::create(std::move(expectedProperties), false, false);
    actual = ts::ObjectType::create(std::move(actualProperties), false, false);
  }
  korvane::bench::runInFreshStores(state, [&] {
    auto guard = ts::Constraint::collectionGuard();
    return ts::Constraint::collectConstrains(expected, actual, &fixture.context, guard,
                                             ts::Constraint::ASSIGNMENT);
  });
}
BENCHMARK(BM_CollectObjectProperties)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

void BM_CollectParameterAgainstUnion(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::TarnelType* expected;
  ts::TarnelType* actual;
  {
    ts::TypeStoreScope open(fixture.store);
    ts::TypeList members;
    for (int64_t i = 0; i < n; ++i)
      members.push_back(ts::StringType::create(text("s" + std::to_string(i))));
    expected = fixture.parameter(0);
    actual = ts::UnionType::create(std::move(members));
  }
  korvane::bench::runInFreshStores(state, [&] {
    auto guard = ts::Constraint::collectionGuard();
    return ts::Constraint::collectConstrains(expected, actual, &fixture.context, guard,
                                             ts::Constraint::ASSIGNMENT);
  });
}
BENCHMARK(BM_CollectParameterAgainstUnion)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

void BM_ResolveIndependentConstraints(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  const ts::ConstraintSet* set;
  {
    ts::TypeStoreScope open(fixture.store);
    std::vector<const ts::Constraint*> constraints;
    for (int64_t i = 0; i < n; ++i)
      constraints.push_back(ts::Constraint::create(fixture.parameter(i), ts::StringType::create(), 0));
    set = ts::ConstrainProblem::create(constraints);
  }
  korvane::bench::runInFreshStores(state, [&] { return set->resolve(fixture.context, false, {}); });
}
BENCHMARK(BM_ResolveIndependentConstraints)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace

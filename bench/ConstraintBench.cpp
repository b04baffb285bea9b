// The records and operations of type-parameter inference at n = 1,000 to 8,000:
//   - `coerce` of an object of n properties to an object that asks for them all as strings (the
//     given one has number values, so the assignability check walks every property and fails),
//     and to the same object with string values (assignable at once);
//   - `isNestedIn` of a type parameter that does not occur in an object of n properties;
//   - `groupByExpected` of n constraints over n/2 parameters, two a parameter;
//   - a left fold of n single-constraint sets with `merge`, as the collection merges member by
//     member.
// Each iteration allocates its results in a fresh request store. Doubling n should about double
// the time.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/Constraint.h"
#include "ts/FunctionTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

namespace ts = korvane::ts;
using korvane::bench::runInFreshStores;

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::vector<korvane::parser::ast::QName> names;

  explicit Fixture(int64_t n) {
    names.reserve(n);
    const std::optional<korvane::utils::Text> noNamespace;
    for (int64_t i = 0; i < n; ++i) {
      const korvane::utils::Text local = korvane::utils::utf8ToUtf16("p" + std::to_string(i));
      names.emplace_back(local, noNamespace);
    }
  }
  // An object of a property for each name, the values `value(i)` gives.
  template <class F> ts::ObjectType* object(F&& value) {
    ts::TypeStoreScope open(store);
    ts::PropertyList properties;
    for (size_t i = 0; i < names.size(); ++i) {
      auto* key = ts::KeyType::create(ts::NameType::create(&names[i]), {});
      properties.push_back(ts::KeyValuePairType::create(key, value(i), false, false));
    }
    return ts::ObjectType::create(std::move(properties), false, false);
  }
  ts::TypeParameter* parameter(const char16_t* name) {
    ts::TypeStoreScope open(store);
    return ts::TypeParameter::create(name, nullptr, nullptr, 1, false);
  }
};

void BM_CoerceObjectNotAssignable(benchmark::State& state) {
  Fixture fixture(state.range(0));
  ts::ObjectType* expected = fixture.object([](size_t) { return ts::StringType::create(); });
  ts::ObjectType* actual = fixture.object([](size_t) { return ts::NumberType::create(); });
  runInFreshStores(state, [&] { return ts::TypeCoercer::coerce(expected, actual, nullptr); });
}
BENCHMARK(BM_CoerceObjectNotAssignable)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void BM_CoerceObjectAssignable(benchmark::State& state) {
  Fixture fixture(state.range(0));
  ts::ObjectType* expected = fixture.object([](size_t) { return ts::StringType::create(); });
  ts::ObjectType* actual = fixture.object([](size_t) { return ts::StringType::create(u"x"); });
  runInFreshStores(state, [&] { return ts::TypeCoercer::coerce(expected, actual, nullptr); });
}
BENCHMARK(BM_CoerceObjectAssignable)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void BM_IsNestedInObject(benchmark::State& state) {
  Fixture fixture(state.range(0));
  ts::TypeParameter* t = fixture.parameter(u"T");
  ts::TypeParameter* u = fixture.parameter(u"U");
  ts::ObjectType* object = fixture.object([u](size_t) { return ts::ArrayType::create(u); });
  runInFreshStores(state, [&] { return ts::Constraint::isNestedIn(t, object); });
}
BENCHMARK(BM_IsNestedInObject)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void BM_GroupByExpected(benchmark::State& state) {
  Fixture fixture(0);
  const int64_t n = state.range(0);
  std::vector<const ts::Constraint*> constraints;
  std::vector<ts::TypeParameter*> parameters;
  for (int64_t i = 0; i < n / 2; ++i)
    parameters.push_back(fixture.parameter(u"T"));
  const ts::ConstraintSet* set;
  {
    ts::TypeStoreScope open(fixture.store);
    for (int64_t i = 0; i < n; ++i)
      constraints.push_back(ts::Constraint::create(
          parameters[i % (n / 2)],
          i < n / 2 ? static_cast<ts::TarnelType*>(ts::StringType::create()) : ts::NumberType::create(),
          ts::Constraint::ASSIGNMENT));
    set = ts::ConstrainProblem::create(constraints);
  }
  runInFreshStores(state, [&] { return ts::Constraint::groupByExpected(set, nullptr); });
}
BENCHMARK(BM_GroupByExpected)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void BM_MergeLeftFold(benchmark::State& state) {
  Fixture fixture(0);
  const int64_t n = state.range(0);
  std::vector<const ts::ConstraintSet*> singles;
  {
    ts::TypeStoreScope open(fixture.store);
    ts::TypeParameter* t = ts::TypeParameter::create(u"T", nullptr, nullptr, 1, false);
    for (int64_t i = 0; i < n; ++i)
      singles.push_back(
          ts::ConstrainProblem::create({ts::Constraint::create(t, ts::StringType::create(), 0)}));
  }
  runInFreshStores(state, [&] {
    const ts::ConstraintSet* folded = ts::ConstrainProblem::empty();
    for (const ts::ConstraintSet* single : singles)
      folded = folded->merge([single] { return single; });
    return folded;
  });
}
BENCHMARK(BM_MergeLeftFold)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

} // namespace

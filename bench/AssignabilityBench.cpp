// Assignability over growing types: an object of n properties to an object of the same n names
// (literal values to their kinds), and a union of n string literals to a union of the same n
// literals in the reverse order. Objects pair their properties through the name index, so doubling
// n should about double the time; each actual member of a union is tried against the expected
// members in turn, so doubling n should about quadruple it.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;

korvane::utils::Text text(const std::string& s) {
  korvane::utils::Text out;
  for (char c : s)
    out.push_back(static_cast<char16_t>(c));
  return out;
}

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::deque<korvane::parser::ast::QName> names;

  ts::KeyValuePairType* property(const std::string& name, ts::TarnelType* value) {
    static const std::optional<korvane::utils::Text> noNamespace;
    names.emplace_back(text(name), noNamespace);
    return ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&names.back()), {}), value,
                                        false, false);
  }
  // {p0: v, ..., p<n-1>: v}, each value a literal "x" (actual) or String (expected).
  ts::TarnelType* object(int64_t n, bool literals) {
    ts::TypeStoreScope open(store);
    const std::optional<korvane::utils::Text> value =
        literals ? std::optional<korvane::utils::Text>(text("x")) : std::nullopt;
    ts::PropertyList list;
    for (int64_t i = 0; i < n; ++i)
      list.push_back(property("p" + std::to_string(i), ts::StringType::create(value)));
    return ts::ObjectType::create(std::move(list), false, false);
  }
  // "v0" | ... | "v<n-1>", or the same literals from the last to the first.
  ts::TarnelType* literals(int64_t n, bool reversed) {
    ts::TypeStoreScope open(store);
    ts::TypeList members;
    for (int64_t i = 0; i < n; ++i) {
      const std::optional<korvane::utils::Text> value = text("v" + std::to_string(reversed ? n - 1 - i : i));
      members.push_back(ts::StringType::create(value));
    }
    return ts::UnionType::create(std::move(members));
  }
};

using korvane::bench::runInFreshStores;

void BM_AssignObjects(benchmark::State& state) {
  Fixture f;
  ts::TarnelType* actual = f.object(state.range(0), true);
  ts::TarnelType* expected = f.object(state.range(0), false);
  runInFreshStores(state, [&] {
    korvane::parser::MessageCollector collector;
    return ts::TypeHelper::instance().canBeAssignedTo(actual, expected, nullptr, false, collector);
  });
}
BENCHMARK(BM_AssignObjects)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);

void BM_AssignUnions(benchmark::State& state) {
  Fixture f;
  ts::TarnelType* actual = f.literals(state.range(0), false);
  ts::TarnelType* expected = f.literals(state.range(0), true);
  runInFreshStores(state, [&] {
    korvane::parser::MessageCollector collector;
    return ts::TypeHelper::instance().canBeAssignedTo(actual, expected, nullptr, false, collector);
  });
}
BENCHMARK(BM_AssignUnions)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oNSquared);

} // namespace

// Selecting a key by name on an object of n properties (one of them matches) and on a union of n
// objects (every member has the key): both walk each property once, so doubling n should about
// double the time.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "TypeBenchSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/CombinationTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::parser::ast::QName;

struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  std::deque<QName> names;

  ts::KeyValuePairType* property(int64_t nameNumber) {
    korvane::utils::Text text(u"p");
    for (char c : std::to_string(nameNumber))
      text.push_back(static_cast<char16_t>(c));
    static const std::optional<korvane::utils::Text> noNamespace; // a named empty value keeps GCC's
                                                                  // uninitialised-use warning quiet
    names.emplace_back(std::move(text), noNamespace);
    return ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(&names.back()), {}),
                                        ts::StringType::create(), false, false);
  }
  // An object of `count` properties named from `first` on.
  ts::ObjectType* object(int64_t first, int64_t count) {
    ts::TypeStoreScope open(store);
    ts::PropertyList properties;
    for (int64_t i = 0; i < count; ++i)
      properties.push_back(property(first + i));
    return ts::ObjectType::create(std::move(properties), false, false);
  }
};

using korvane::bench::runInFreshStores;

void BM_SelectPropertyOnObject(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::ObjectType* object = fixture.object(0, n);
  const QName name(u"p1", std::nullopt);
  const ts::TypeHelper& helper = ts::TypeHelper::instance();
  runInFreshStores(state, [&] { return helper.selectPropertyPairs(object, name); });
}
BENCHMARK(BM_SelectPropertyOnObject)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_SelectPropertyOnUnionOfObjects(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::TypeList members;
  for (int64_t i = 0; i < n; ++i)
    members.push_back(fixture.object(0, 1));
  ts::TarnelType* unionOfObjects;
  {
    ts::TypeStoreScope open(fixture.store);
    unionOfObjects = ts::UnionType::create(std::move(members));
  }
  const QName name(u"p0", std::nullopt);
  const ts::TypeHelper& helper = ts::TypeHelper::instance();
  runInFreshStores(state, [&] { return helper.selectPropertyPairs(unionOfObjects, name); });
}
BENCHMARK(BM_SelectPropertyOnUnionOfObjects)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

} // namespace

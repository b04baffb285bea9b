// Selections on types over an object of n properties: the value selector (a closed miss, with its
// warning and the warning's text, which ranks the n names), the multi-value selector (the last
// key), the key-value selector (the last key), the descendants (n values), and `--` removing a
// union of n keys. Each walks the properties once, so doubling n should about double the time.
#include <benchmark/benchmark.h>

#include <string>

#include "TypeBenchSupport.h"
#include "parser/Message.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/CustomTypeResolvers.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/CombinationTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
namespace sdk = korvane::sdk;
using korvane::parser::ast::QName;
using korvane::utils::Text;

// Joins p and the decimal digits, so 12 gives p12. The digits are ASCII, so widening each char
// gives the right UTF-16 unit. Properties and selectors both get their names here, which is what
// makes the last-key selectors and the removed keys match.
Text nameOf(int64_t number) {
  Text text(u"p");
  for (char c : std::to_string(number))
    text.push_back(static_cast<char16_t>(c));
  return text;
}

// The arena comes first because members are initialised in declaration order: the store, the name
// and the node are all built from it, and it is destroyed after them.
struct Fixture {
  korvane::utils::Arena arena;
  ts::TypeStore store{arena};
  korvane::parser::ast::NameIdentifier* ast = arena.make<korvane::parser::ast::NameIdentifier>(Text(u"x"));
  ts::TypeNode* node = arena.make<ts::TypeNode>(ast);

  // An object of n String properties p0 ... p(n-1).
  ts::ObjectType* object(int64_t n, bool close) {
    // The create calls below take no store argument, so this scope has to stay open until the
    // object itself has been created.
    ts::TypeStoreScope open(store);
    static const std::optional<Text> noNamespace; // a named empty value keeps GCC's
                                                  // uninitialised-use warning quiet
    ts::PropertyList properties;
    for (int64_t i = 0; i < n; ++i) {
      const Text text = nameOf(i);
      // NameType::create is given the address of the name, so the name goes into the arena and
      // outlives this turn of the loop.
      const QName* name = arena.make<QName>(text, noNamespace);
      properties.push_back(ts::KeyValuePairType::create(ts::KeyType::create(ts::NameType::create(name), {}),
                                                        ts::StringType::create(), false, false));
    }
    return ts::ObjectType::create(std::move(properties), close, false);
  }
  // Opens its own scope, so a benchmark can call it with none open.
  ts::TarnelType* literal(const Text& text) {
    ts::TypeStoreScope open(store);
    return ts::StringType::create(text);
  }
};

// Runs the operation under a resolution context whose per-node collector is new each iteration.
template <class F> void runSelecting(benchmark::State& state, F&& operation) {
  korvane::bench::runInFreshStores(state, [&] {
    ts::NodeBaseMessageCollector messages;
    ts::TarnelTypeResolutionContext ctx;
    // The frame holds the collector's address. Declaring the collector first means it is destroyed
    // last, after the frame and the context.
    ts::TarnelTypeResolutionContext::ExecutorFrame frame(ctx,
                                                         {nullptr, nullptr, nullptr, nullptr, &messages});
    // The lambda's return type is deduced as a value, so a reference returned by the operation is
    // copied here, before the collector goes away.
    return operation(ctx, messages);
  });
}

void BM_ValueSelectorClosedMiss(benchmark::State& state) {
  Fixture fixture;
  ts::ObjectType* object = fixture.object(state.range(0), true);
  ts::TarnelType* selector = fixture.literal(u"q");
  runSelecting(state, [&](ts::TarnelTypeResolutionContext& ctx, ts::NodeBaseMessageCollector& messages) {
    // Every property name starts with p, so q matches none of them, whatever the size.
    const sdk::SelectionResult r =
        sdk::ValueSelectorCustomTypeResolver::instance().resolve(object, selector, ctx, *fixture.node, false);
    benchmark::DoNotOptimize(r);
    // The closed miss must have produced a warning, since front() needs one. The collector is new
    // for each run, so the first warning belongs to this selection. Asking for the text here keeps
    // that work inside the measured operation.
    return messages.nodeWarnings().front().message->message();
  });
}
BENCHMARK(BM_ValueSelectorClosedMiss)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_MultiValueSelectorLastKey(benchmark::State& state) {
  Fixture fixture;
  ts::ObjectType* object = fixture.object(state.range(0), false);
  // With 1000 properties this is p999, the last one added, so a walk from the front passes all the
  // others before it matches.
  ts::TarnelType* selector = fixture.literal(nameOf(state.range(0) - 1));
  runSelecting(state, [&](ts::TarnelTypeResolutionContext& ctx, ts::NodeBaseMessageCollector&) {
    return sdk::MultiValueSelectorCustomTypeResolver::instance().resolve(object, selector, ctx, *fixture.node,
                                                                         false);
  });
}
BENCHMARK(BM_MultiValueSelectorLastKey)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_KeyValueSelectorLastKey(benchmark::State& state) {
  Fixture fixture;
  ts::ObjectType* object = fixture.object(state.range(0), false);
  ts::TarnelType* selector = fixture.literal(nameOf(state.range(0) - 1));
  runSelecting(state, [&](ts::TarnelTypeResolutionContext& ctx, ts::NodeBaseMessageCollector&) {
    return sdk::ObjectKeyValueSelectorTypeResolver::instance().resolve(object, selector, ctx, *fixture.node,
                                                                       false);
  });
}
BENCHMARK(BM_KeyValueSelectorLastKey)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

void BM_Descendants(benchmark::State& state) {
  Fixture fixture;
  ts::ObjectType* object = fixture.object(state.range(0), false);
  runSelecting(state, [&](ts::TarnelTypeResolutionContext& ctx, ts::NodeBaseMessageCollector&) {
    // The braces wrap the one object in a list. There is no selector, so the size of the object
    // alone sets the work.
    return sdk::DescendantsSelectorTypeResolver::instance().resolve({object}, *fixture.node, ctx);
  });
}
BENCHMARK(BM_Descendants)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

// Both operands grow with n, and the keys p0 to p(n-1) name every property. Comparing each
// property with each key would take up to 1,000,000 comparisons at 1000 and four times as many at
// 2000, so the fitted complexity would show it.
void BM_RemoveUnionOfKeys(benchmark::State& state) {
  Fixture fixture;
  const int64_t n = state.range(0);
  ts::ObjectType* object = fixture.object(n, false);
  ts::TarnelType* keys;
  {
    // The block closes this scope before the timed runs start, while keys, declared outside it,
    // stays usable.
    ts::TypeStoreScope open(fixture.store);
    ts::TypeList members;
    for (int64_t i = 0; i < n; ++i)
      members.push_back(ts::StringType::create(nameOf(i)));
    keys = ts::ArrayType::create(ts::UnionType::create(std::move(members)));
  }
  runSelecting(state, [&](ts::TarnelTypeResolutionContext& ctx, ts::NodeBaseMessageCollector&) {
    return sdk::RemoveKeysObjectCustomTypeResolver::instance().resolve(object, keys, ctx);
  });
}
BENCHMARK(BM_RemoveUnionOfKeys)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity();

} // namespace

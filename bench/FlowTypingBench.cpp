// Building and propagating the type graph of a script of n conditionals (n = 500 to 4,000), each
// the value of a variable declaration, testing the same host input x (String | Number) and reading
// it in both branches (`if (x is String) x else x`, `unless (x is Number) x else x`,
// `x is String and x` in turn); the body reads the last variable. Every read in a branch goes
// through a retyper node that narrows x by its condition. The script is compiled once per size,
// outside the timed span; each iteration builds a new graph over its tree in a fresh arena whose
// pages are written beforehand, and propagates it. Reported per conditional: microseconds of
// building and propagating, the peak bytes of the iteration's arena, and the retyper nodes made
// (one per variable and branch: 2 for `if` and `unless`, 1 for `and`). Doubling n should about
// double the time (at most 2.3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "TypeGraphBenchSupport.h"
#include "ts/ScalarTypes.h"
#include "ts/CombinationTypes.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::bench::CompiledScript;
using korvane::utils::Arena;

std::string flowScript(int conditionals) {
  std::string s = "%zr 2.0\n";
  for (int i = 0; i < conditionals; ++i) {
    s += "var v" + std::to_string(i) + " = ";
    switch (i % 3) {
    case 0:
      s += "if (x is String) x else x\n";
      break;
    case 1:
      s += "unless (x is Number) x else x\n";
      break;
    default:
      s += "x is String and x\n";
      break;
    }
  }
  return s + "---\nv" + std::to_string(conditionals - 1) + "\n";
}

// Above the bytes one conditional takes (4.4 K: nodes, edges, resolvers and the types the run
// makes).
constexpr size_t kArenaBytesPerConditional = 5 * 1024;

CompiledScript* compiledFlow(int conditionals) {
  static std::map<int, std::unique_ptr<CompiledScript>> made;
  auto [slot, fresh] = made.try_emplace(conditionals);
  if (fresh)
    slot->second = korvane::bench::compileScript(flowScript(conditionals), {u"x"});
  return slot->second.get();
}

void BM_FlowTyping(benchmark::State& state) {
  const int conditionals = static_cast<int>(state.range(0));
  CompiledScript* c = compiledFlow(conditionals);
  if (c == nullptr) {
    state.SkipWithError("the generated script does not compile");
    return;
  }
  size_t retypers = 0;
  size_t arenaBytes = 0;
  double seconds = 0;
  bool counted = false;
  for (auto _ : state) {
    // The arena's pages are written before the timed span: in a fresh arena the first writes to
    // each page (a page fault each) would cost more than the typing itself.
    Arena arena;
    arena.prefault(static_cast<size_t>(conditionals) * kArenaBytesPerConditional);
    const auto start = std::chrono::steady_clock::now();
    ts::TypeStore store(arena);
    ts::TypeStoreScope open(store);
    ts::TypeGraphBuilder::InputTypes inputs{
        {u"x", ts::UnionType::create({ts::StringType::create(), ts::NumberType::create()})}};
    ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator, nullptr, std::move(inputs));
    ts::TypeGraph* graph = builder.build(*c->document);
    propagateGraph(*c, *graph);
    benchmark::DoNotOptimize(graph);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every iteration builds the same graph: its retyper nodes are counted once. A count in every
    // iteration would walk the whole graph again after the run, long evicted from the caches at
    // the larger sizes, and add that walk to the benchmark's time as n grows.
    if (counted)
      continue;
    counted = true;
    for (const ts::TypeNode* node : graph->nodes())
      retypers += node->typeResolver() != nullptr &&
                  node->typeResolver()->kind() == ts::TarnelTypeResolver::Kind::Retyper;
    arenaBytes = arena.bytesAllocated();
  }
  state.counters["us_per_conditional"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / conditionals;
  state.counters["retypers_per_conditional"] = static_cast<double>(retypers) / conditionals;
  state.counters["arena_bytes_per_conditional"] = static_cast<double>(arenaBytes) / conditionals;
}

BENCHMARK(BM_FlowTyping)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

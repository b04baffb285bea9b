// Typing function bodies per call: a generated script of n functions declared without types
// (n = 100 to 800), each called at top level with a String and with a Number, and in a second
// script each called twice more with the same two types. The script is compiled once per size,
// outside the timed span; each iteration builds the graph in a fresh arena and propagates it with
// a fresh provider of sub-graphs. Reported per function: microseconds and sub-graphs made (two:
// the repeated calls share them); and the arena bytes per sub-graph (the growth of the arena during
// propagation, over the sub-graphs made). Doubling n should about double the time (at most 2.3x)
// and leave the bytes per sub-graph flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "TypeGraphBenchSupport.h"
#include "ts/FunctionSubGraphs.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::bench::CompiledScript;
using korvane::utils::Arena;

// n functions of one untyped parameter, each called with a String and a Number (`rounds` times).
std::string script(int functions, int rounds) {
  std::string s = "%zr 2.0\n";
  for (int i = 0; i < functions; ++i) {
    const std::string n = std::to_string(i);
    s += "fun f" + n + "(x) = {v: x, w: [x, " + n + "]}\n";
  }
  for (int round = 0; round < rounds; ++round) {
    const std::string r = std::to_string(round);
    for (int i = 0; i < functions; ++i) {
      const std::string n = std::to_string(i);
      s += "var s" + r + "_" + n + " = f" + n + "(\"a\")\n";
      s += "var n" + r + "_" + n + " = f" + n + "(1)\n";
    }
  }
  return s + "---\ns0_0\n";
}

// Above the arena bytes a function's graph and its two sub-graphs take (the script's own graph
// included), so that the prefaulted room holds the whole run.
constexpr size_t kArenaBytesPerFunction = 32 * 1024;

CompiledScript* compiled(int functions, int rounds) {
  static std::map<std::pair<int, int>, std::unique_ptr<CompiledScript>> made;
  auto [slot, fresh] = made.try_emplace({functions, rounds});
  if (fresh)
    slot->second = korvane::bench::compileScript(script(functions, rounds), {});
  return slot->second.get();
}

void typeCalls(benchmark::State& state, int rounds) {
  const int functions = static_cast<int>(state.range(0));
  CompiledScript* c = compiled(functions, rounds);
  if (c == nullptr) {
    state.SkipWithError("the generated script does not compile");
    return;
  }
  size_t subGraphs = 0;
  size_t propagationBytes = 0;
  size_t arenaBytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    // The arena's pages are written before the timed span, as in the flow-typing benchmark: a
    // fresh arena's first write to each page is a page fault, while a small arena's blocks come
    // back from the thread's block cache already written, so the fault cost would step with n.
    Arena arena;
    arena.prefault(static_cast<size_t>(functions) * kArenaBytesPerFunction);
    const auto start = std::chrono::steady_clock::now();
    {
      ts::TypeStore store(arena);
      ts::TypeStoreScope open(store);
      ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator);
      ts::TypeGraph* graph = builder.build(*c->document);
      const size_t built = arena.bytesAllocated();
      ts::FunctionSubGraphs provider(arena);
      propagateGraph(*c, *graph, &provider);
      benchmark::DoNotOptimize(graph);
      subGraphs = provider.size();
      propagationBytes = arena.bytesAllocated() - built;
      arenaBytes = arena.bytesAllocated();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  state.counters["us_per_function"] = seconds * 1e6 / static_cast<double>(state.iterations()) / functions;
  state.counters["arena_bytes_per_function"] = static_cast<double>(arenaBytes) / functions;
  state.counters["sub_graphs_per_function"] = static_cast<double>(subGraphs) / functions;
  state.counters["bytes_per_sub_graph"] =
      subGraphs == 0 ? 0.0 : static_cast<double>(propagationBytes) / static_cast<double>(subGraphs);
}

void BM_TypeCallsOfUntypedFunctions(benchmark::State& state) {
  typeCalls(state, 1);
}
// The same calls made three times: no new sub-graph, only the calls' own typing.
void BM_TypeRepeatedCallsOfUntypedFunctions(benchmark::State& state) {
  typeCalls(state, 3);
}

BENCHMARK(BM_TypeCallsOfUntypedFunctions)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeRepeatedCallsOfUntypedFunctions)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);

} // namespace

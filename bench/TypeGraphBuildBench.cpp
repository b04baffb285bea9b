// Building and propagating the type graph of a generated script of n lines (n = 500 to 4,000):
// variable declarations of object literals with calls of core functions, selections on earlier
// variables and on an input, arithmetic and arrays, and a body reading the last variable (every
// node of the graph is propagated all the same). The script is compiled once per size,
// outside the timed span; each iteration builds a new graph over its tree in a fresh arena and
// propagates it. Reported per line: microseconds, and the peak bytes of the iteration's arena
// (nodes, edges, resolvers and the types the run makes). Doubling n should about double the time
// (at most 2.3x) and leave the bytes per line flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TypeGraphBenchSupport.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ast = korvane::parser::ast;
namespace phase = korvane::parser::phase;
namespace ts = korvane::ts;
using korvane::utils::Arena;

std::string script(int lines) {
  std::string s = "%zr 2.0\n";
  for (int i = 0; i < lines; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
    case 0:
      s += "var v" + n + " = {a: " + n + ", b: upper(\"x" + n + "\"), c: [1, \"s\"]}\n";
      break;
    case 1:
      s += "var v" + n + " = v" + std::to_string(i - 1) + ".a + " + n + "\n";
      break;
    case 2:
      s += "var v" + n + " = {d: v" + std::to_string(i - 2) + ".b, e: lower(v" + std::to_string(i - 2) +
           ".b), f: payload.items[" + n + "]}\n";
      break;
    default:
      s += "var v" + n + " = [v" + std::to_string(i - 1) + ".d, v" + std::to_string(i - 2) + "]\n";
      break;
    }
  }
  return s + "---\nv" + std::to_string(lines - 1) + "\n";
}

using korvane::bench::CompiledScript;

// One compiled script per size, kept for the whole run; null when it does not compile.
CompiledScript* compiled(int lines) {
  static std::map<int, std::unique_ptr<CompiledScript>> made;
  auto [slot, fresh] = made.try_emplace(lines);
  if (fresh)
    slot->second = korvane::bench::compileScript(script(lines), {u"payload"});
  return slot->second.get();
}

// Runs the builder, and the propagator when `propagate`, on the script of `state.range(0)` lines.
void buildGraph(benchmark::State& state, bool propagate) {
  const int lines = static_cast<int>(state.range(0));
  CompiledScript* c = compiled(lines);
  if (c == nullptr) {
    state.SkipWithError("the generated script does not compile");
    return;
  }
  size_t arenaBytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      Arena arena;
      ts::TypeStore store(arena);
      ts::TypeStoreScope open(store);
      ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator);
      ts::TypeGraph* graph = builder.build(*c->document);
      if (propagate) {
        propagateGraph(*c, *graph);
      }
      benchmark::DoNotOptimize(graph);
      arenaBytes = arena.bytesAllocated();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_line"] = seconds * 1e6 / static_cast<double>(state.iterations()) / lines;
  state.counters["arena_bytes_per_line"] = static_cast<double>(arenaBytes) / lines;
}

void BM_BuildTypeGraph(benchmark::State& state) {
  buildGraph(state, false);
}
void BM_BuildAndPropagateTypeGraph(benchmark::State& state) {
  buildGraph(state, true);
}
// findNode of every tree node the graph has a node for, over the builder that made it: the time per
// lookup should stay flat as n doubles (an index by dense node number, no scan).
void BM_FindNode(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  CompiledScript* c = compiled(lines);
  if (c == nullptr) {
    state.SkipWithError("the generated script does not compile");
    return;
  }
  Arena arena;
  ts::TypeStore store(arena);
  ts::TypeStoreScope open(store);
  ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator);
  builder.build(*c->document);
  std::vector<const ast::AstNode*> trees;
  for (const ts::TypeNode* node : builder.nodes())
    trees.push_back(node->astNode());
  for (auto _ : state)
    for (const ast::AstNode* tree : trees)
      benchmark::DoNotOptimize(builder.findNode(tree));
  state.counters["ns_per_lookup"] =
      benchmark::Counter(static_cast<double>(state.iterations() * trees.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildTypeGraph)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPropagateTypeGraph)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNode)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace

// Building and propagating the type graph of the two shapes whose size the header and the cases of
// `match` set: one `match` of n cases (type, literal, regex, guard and deconstructing cases in
// turn, each result reading the names its case binds), and n inputs the host types (each an input
// directive the pipeline adds, typed through the builder's index of the host's inputs). The
// script is compiled once per size, outside the timed span; each iteration builds a new graph in a
// fresh arena and propagates it. Reported per case or input: microseconds (the whole, and the build
// alone) and the arena's bytes. Doubling n should about double the time and leave the bytes per
// item flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TypeGraphBenchSupport.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ast = korvane::parser::ast;
namespace phase = korvane::parser::phase;
namespace ts = korvane::ts;
using korvane::utils::Arena;

std::string matchOfCases(int cases) {
  std::string s = "%zr 2.0\n---\npayload match {\n";
  for (int i = 0; i < cases; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 5) {
    case 0:
      s += "  case x is Number -> [x, " + n + "]\n";
      break;
    case 1:
      s += "  case x: " + n + " -> x\n";
      break;
    case 2:
      s += "  case s matches /a" + n + "/ -> s\n";
      break;
    case 3:
      s += "  case x if (x == " + n + ") -> x\n";
      break;
    default:
      s += "  case [h ~ t] -> [h, t]\n";
      break;
    }
  }
  return s + "  else -> null\n}\n";
}

using korvane::bench::CompiledScript;

// The script of the shape at its size, compiled once; null when it does not compile.
CompiledScript* compiledCases(bool inputs, int n) {
  static std::map<std::pair<bool, int>, std::unique_ptr<CompiledScript>> made;
  auto [slot, fresh] = made.try_emplace({inputs, n});
  if (!fresh)
    return slot->second.get();
  std::vector<korvane::utils::Text> names;
  std::string text;
  if (inputs) {
    for (int i = 0; i < n; ++i)
      names.push_back(u"in" + korvane::utils::ascii(std::to_string(i)));
    text = "%zr 2.0\n---\n[in0, in" + std::to_string(n - 1) + "]\n";
  } else {
    names.push_back(u"payload");
    text = matchOfCases(n);
  }
  slot->second = korvane::bench::compileScript(text, std::move(names));
  return slot->second.get();
}

void buildAndPropagateCases(benchmark::State& state, bool inputs) {
  const int n = static_cast<int>(state.range(0));
  CompiledScript* c = compiledCases(inputs, n);
  if (c == nullptr) {
    state.SkipWithError("the generated script does not compile");
    return;
  }
  size_t arenaBytes = 0;
  double seconds = 0;
  double buildSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      Arena arena;
      ts::TypeStore store(arena);
      ts::TypeStoreScope open(store);
      ts::TypeGraphBuilder::InputTypes types;
      types.reserve(c->inputs.size());
      for (const auto& name : c->inputs)
        types.emplace_back(name, ts::StringType::create());
      ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator, nullptr, std::move(types), nullptr,
                                   &ts::TarnelTypeResolver::apply);
      ts::TypeGraph* graph = builder.build(*c->document);
      buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      propagateGraph(*c, *graph);
      benchmark::DoNotOptimize(graph);
      arenaBytes = arena.bytesAllocated();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_item"] = seconds * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["us_build_per_item"] = buildSeconds * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["arena_bytes_per_item"] = static_cast<double>(arenaBytes) / n;
}

void BM_TypeGraphOfMatchCases(benchmark::State& state) {
  buildAndPropagateCases(state, false);
}
void BM_TypeGraphOfHostInputs(benchmark::State& state) {
  buildAndPropagateCases(state, true);
}

BENCHMARK(BM_TypeGraphOfMatchCases)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeGraphOfHostInputs)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

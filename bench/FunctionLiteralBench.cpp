// Building and propagating the type graph of scripts whose weight is in function literals, for the
// typing of literals and overload groups, in three shapes of size n:
//   declarations - n `fun` declarations in turn typed (result validated), untyped, with a declared
//                  result, with `?`, with a type parameter, and pairs of overloads;
//   wide literal - one `fun` of n parameters, every other one typed;
//   wide group   - one overloaded name of n members (their result types are n distinct values:
//                  the group's union of them compares pairs in TypeHelper::unify's dedup, which
//                  this shape shows growing with n squared).
// Each script is compiled once per size, outside the timed span; each iteration builds a new graph
// in a fresh arena and propagates it. Reported per unit of n: microseconds and the peak bytes of
// the iteration's arena. Doubling n should about double the time (at most 2.3x) and leave the
// bytes per unit flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "TypeGraphBenchSupport.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ts = korvane::ts;
using korvane::bench::CompiledScript;
using korvane::utils::Arena;

enum Shape { Declarations = 0, WideLiteral = 1, WideGroup = 2 };

std::string script(Shape shape, int n) {
  std::string s = "%zr 2.0\n";
  switch (shape) {
  case Declarations:
    for (int i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      switch (i % 6) {
      case 0:
        s += "fun f" + k + "(a: Number, b: String = \"x\") = b\n";
        break;
      case 1:
        s += "fun f" + k + "(a, b = " + k + ") = a\n";
        break;
      case 2:
        s += "fun f" + k + "(a: String): Number = " + k + "\n";
        break;
      case 3:
        s += "fun f" + k + "(a): ? = a\n";
        break;
      case 4:
        s += "fun f" + k + "<T>(a: T, b): T = a\n";
        break;
      default:
        s += "fun g" + k + "(a) = a\nfun g" + k + "(a: String, b = 1) = b\n";
        break;
      }
    }
    return s + "---\n1\n";
  case WideLiteral:
    s += "fun f(";
    for (int i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      s += (i > 0 ? ", p" : "p") + k + (i % 2 == 0 ? ": Number" : "");
    }
    return s + ") = p0\n---\n1\n";
  case WideGroup:
    for (int i = 0; i < n; ++i)
      s += "fun g(a: Number, b = " + std::to_string(i) + ") = a\n";
    return s + "---\n1\n";
  }
  return s;
}

CompiledScript* compiled(Shape shape, int n) {
  static std::map<std::pair<int, int>, std::unique_ptr<CompiledScript>> made;
  auto [slot, fresh] = made.try_emplace({shape, n});
  if (fresh) {
    slot->second = korvane::bench::compileScript(script(shape, n), {});
    // The tree's resolver of type names keeps its conversions (declared types, type parameters)
    // in the store current when they are first asked for: a first run in the script's own store,
    // which lives as long as the script, so that no iteration's store holds them.
    if (CompiledScript* c = slot->second.get()) {
      ts::TypeStoreScope open(*c->store);
      Arena arena;
      ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator);
      ts::TypeGraph* graph = builder.build(*c->document);
      propagateGraph(*c, *graph);
    }
  }
  return slot->second.get();
}

void typeFunctions(benchmark::State& state, Shape shape) {
  const int n = static_cast<int>(state.range(0));
  CompiledScript* c = compiled(shape, n);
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
      propagateGraph(*c, *graph);
      benchmark::DoNotOptimize(graph);
      arenaBytes = arena.bytesAllocated();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_unit"] = seconds * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["arena_bytes_per_unit"] = static_cast<double>(arenaBytes) / n;
}

void BM_TypeFunctionDeclarations(benchmark::State& state) {
  typeFunctions(state, Declarations);
}
void BM_TypeWideFunctionLiteral(benchmark::State& state) {
  typeFunctions(state, WideLiteral);
}
void BM_TypeWideOverloadGroup(benchmark::State& state) {
  typeFunctions(state, WideGroup);
}

BENCHMARK(BM_TypeFunctionDeclarations)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeWideFunctionLiteral)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeWideOverloadGroup)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

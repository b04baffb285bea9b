// Whole requests over scripts whose type declarations grow with the script: a long "|" chain of
// one type, a long "&" chain of object types, an "is" test against a long union, many selections
// of one large object type, and a chain of generic declarations whose parameters are bounded by
// the next declaration (each reference there completes its arguments from the bounds). Time and
// the request arena's bytes should grow with the script and no faster.
//
// Counters: arena_B_per_byte (the request arena's bytes per byte of script).
#include <benchmark/benchmark.h>

#include <string>

#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"

namespace {

using korvane::parser::phase::RuntimeContext;

RuntimeContext& context() {
  static RuntimeContext* shared = new RuntimeContext();
  return *shared;
}

enum Shape : int64_t { UnionChain, IntersectionChain, IsUnion, Selections, BoundedGenerics };

std::string scriptOf(Shape shape, int64_t n) {
  std::string s = "%zr 2.0\n";
  switch (shape) {
  case UnionChain:
    s += "type U = String";
    for (int64_t i = 1; i < n; ++i)
      s += " | String";
    s += "\n---\npayload\n";
    break;
  case IntersectionChain:
    s += "type U = {a0: String}";
    for (int64_t i = 1; i < n; ++i)
      s += " & {a" + std::to_string(i % 10) + ": String}";
    s += "\n---\npayload\n";
    break;
  case IsUnion:
    s += "---\npayload is String";
    for (int64_t i = 1; i < n; ++i)
      s += " | Number";
    s += "\n";
    break;
  case Selections:
    s += "type T = {f0: String";
    for (int64_t i = 1; i < n; ++i)
      s += ", f" + std::to_string(i) + ": String";
    s += "}\n";
    for (int64_t i = 0; i < n; ++i)
      s += "type X" + std::to_string(i) + " = T.f" + std::to_string(i) + "\n";
    s += "---\npayload\n";
    break;
  case BoundedGenerics:
    for (int64_t i = 0; i < n; ++i) {
      const std::string next = "G" + std::to_string(i + 1);
      s += "type G" + std::to_string(i) + "<A <: " + next + ", B <: " + next + "> = {a: A, b: B}\n";
    }
    s += "type G" + std::to_string(n) + " = {z: String}\ntype X = G0.a\n---\npayload\n";
    break;
  }
  return s;
}

void BM_TypeShape(benchmark::State& state, Shape shape) {
  const std::string script = scriptOf(shape, state.range(0));
  RuntimeContext& shared = context();
  size_t arenaBytes = 0;
  for (auto _ : state) {
    korvane::utils::Arena requestArena;
    const auto result = korvane::qxl::getIsmeralCompilationResult(shared, requestArena, script.c_str(),
                                                                  "zr::Core::upper -> toUpper", "payload");
    benchmark::DoNotOptimize(result.success());
    arenaBytes = requestArena.bytesAllocated();
  }
  state.SetComplexityN(static_cast<int64_t>(script.size()));
  state.counters["arena_B_per_byte"] = static_cast<double>(arenaBytes) / static_cast<double>(script.size());
}
// Three sizes, each double the last; the fitted growth should be linear.
BENCHMARK_CAPTURE(BM_TypeShape, union_chain, UnionChain)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Arg(16'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeShape, intersection_chain, IntersectionChain)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Arg(16'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeShape, is_union, IsUnion)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Arg(16'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeShape, selections, Selections)
    ->Arg(2'000)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeShape, bounded_generics, BoundedGenerics)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

// Creating a runtime context: the start-up work, which loads the built-in modules into the module
// manager's caches, and the memory the context then holds (its arena and the manager's).
#include <benchmark/benchmark.h>

#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/RuntimeContext.h"

namespace {

using korvane::parser::phase::RuntimeContext;

void BM_RuntimeContextCreation(benchmark::State& state) {
  size_t bytes = 0, modules = 0;
  for (auto _ : state) {
    RuntimeContext context;
    bytes = context.arena().bytesAllocated();
    if (auto* manager = context.moduleManager()) {
      bytes += manager->arenaBytes();
      modules = manager->cachedModuleCount();
    }
    benchmark::DoNotOptimize(context.moduleManager());
  }
  state.counters["context_bytes"] = static_cast<double>(bytes);
  state.counters["preloaded_modules"] = static_cast<double>(modules);
}
BENCHMARK(BM_RuntimeContextCreation)->Unit(benchmark::kMicrosecond);

} // namespace

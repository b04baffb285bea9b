// Creating a runtime context, and the memory the context then holds (its arena and the manager's,
// with the built-in modules it shares). The built-in modules are loaded once per process, by the
// first context: BM_BuiltinModulesLoad measures that load on its own, BM_RuntimeContextCreation a
// later context.
#include <benchmark/benchmark.h>

#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ModuleManagerSetup.h"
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

void BM_BuiltinModulesLoad(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto manager = korvane::parser::phase::loadLibraryModules();
    bytes = manager->arenaBytes();
    benchmark::DoNotOptimize(manager.get());
  }
  state.counters["module_bytes"] = static_cast<double>(bytes);
}
// Wall time, and the CPU time of the whole process: the modules after zr::Core are read on worker
// threads.
BENCHMARK(BM_BuiltinModulesLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

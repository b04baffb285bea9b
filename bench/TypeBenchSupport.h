// Shared by the type benchmarks: each iteration runs in a fresh request store, so results
// allocated by one iteration never pile up. The counter `pageFaults` (minor faults per iteration)
// shows when an iteration pays for fresh memory rather than for its work.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::bench {

inline long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

template <class F> void runInFreshStores(benchmark::State& state, F&& operation) {
  const long faultsBefore = minorFaults();
  for (auto _ : state) {
    utils::Arena arena;
    ts::TypeStore store(arena);
    ts::TypeStoreScope open(store);
    benchmark::DoNotOptimize(operation());
  }
  state.counters["pageFaults"] = benchmark::Counter(static_cast<double>(minorFaults() - faultsBefore),
                                                    benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
}

} // namespace korvane::bench

// Shared by the type benchmarks: each iteration runs in a fresh request store, so results
// allocated by one iteration never pile up.
#pragma once

#include <benchmark/benchmark.h>

#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::bench {

template <class F>
void runInFreshStores(benchmark::State& state, F&& operation) {
  for (auto _ : state) {
    utils::Arena arena;
    ts::TypeStore store(arena);
    ts::TypeStoreScope open(store);
    benchmark::DoNotOptimize(operation());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace korvane::bench

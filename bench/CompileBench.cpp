// Whole requests, from the three request texts to the QXL text, as the exported functions run
// them (without the C copies): the latency of the smallest script, a one-line and a 100-line
// script on a context that has started up and compiled once, and the throughput of 1, 2, 4 and 8
// threads sharing one context. The creation of a context is measured in RuntimeContextBench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"

namespace {

using korvane::parser::phase::RuntimeContext;

constexpr const char* kMappings =
    "zr::Core::upper -> toUpper, zr::Core::lower -> lower, zr::Core::trim -> trim";
constexpr const char* kInputs = "payload, attributes";

const std::string& oneLineScript() {
  static const std::string script = "upper(payload.name) == \"ALICE\" and payload.age >= 18";
  return script;
}

// A header, then one array of 96 elements, one per line, over every construct QXL has.
const std::string& hundredLineScript() {
  static const std::string script = [] {
    std::string s = "%zr 2.0\n---\n[\n";
    for (int i = 0; i < 96; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 4) {
      case 0:
        s += "  if (payload.items[" + n + "].price > 10) upper(payload.items[" + n + "].name) else \"none\"";
        break;
      case 1:
        s += "  payload.tags[" + n + "] default lower(attributes.headers.kind)";
        break;
      case 2:
        s += "  not (payload.a == " + n + " or payload.b != \"x" + n + "\") and trim(payload.c) <= \"z\"";
        break;
      default:
        s += "  [|2024-01-0" + std::to_string(1 + i % 9) + "|, |10:15:00|, true, " + n + ".5, attributes.id]";
        break;
      }
      s += i + 1 < 96 ? ",\n" : "\n";
    }
    return s + "]";
  }();
  return script;
}

// One context for every latency and throughput benchmark, started once.
RuntimeContext& sharedContext() {
  static RuntimeContext* context = new RuntimeContext();
  return *context;
}

// Compiles once; false (with the reason given to the benchmark) when the request fails.
bool compileOnce(benchmark::State& state, RuntimeContext& context, const std::string& script) {
  korvane::utils::Arena requestArena;
  const auto result =
      korvane::qxl::getIsmeralCompilationResult(context, requestArena, script.c_str(), kMappings, kInputs);
  if (result.success()) {
    benchmark::DoNotOptimize(result.qxlUtf8().data());
    return true;
  }
  state.SkipWithError(korvane::utils::utf16ToUtf8(result.errors().front().message).c_str());
  return false;
}

void compileLoop(benchmark::State& state, const std::string& script) {
  RuntimeContext& context = sharedContext();
  if (state.thread_index() == 0 && !compileOnce(state, context, script))
    return; // warm: modules cached
  for (auto _ : state)
    if (!compileOnce(state, context, script))
      break;
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}

// The smallest script: what every request pays whatever its script.
void BM_CompileSmallest(benchmark::State& state) {
  static const std::string script = "1";
  compileLoop(state, script);
}
BENCHMARK(BM_CompileSmallest)->Unit(benchmark::kMicrosecond);

void BM_CompileOneLine(benchmark::State& state) {
  compileLoop(state, oneLineScript());
}
BENCHMARK(BM_CompileOneLine)->Unit(benchmark::kMicrosecond);

void BM_Compile100Lines(benchmark::State& state) {
  compileLoop(state, hundredLineScript());
}
BENCHMARK(BM_Compile100Lines)->Unit(benchmark::kMicrosecond);

// Requests per second of the whole process: every thread compiles the 100-line script on the one
// shared context (real time, so the items per second add up over the threads).
void BM_CompileThroughput(benchmark::State& state) {
  compileLoop(state, hundredLineScript());
}
BENCHMARK(BM_CompileThroughput)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

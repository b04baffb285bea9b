// Whole requests whose size grows with a list: n inputs given by the host and declared by the
// header's input directives, and n imports of modules that do not exist (a failing request: one
// error per import). The time per byte of script should stay
// flat from the smallest size to the largest.
#include <benchmark/benchmark.h>

#include <string>

#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

using korvane::parser::phase::RuntimeContext;

RuntimeContext& context() {
  static RuntimeContext* shared = new RuntimeContext();
  return *shared;
}

void compileLoop(benchmark::State& state, const std::string& script, const std::string& inputs,
                 bool succeeds = true) {
  for (auto _ : state) {
    korvane::utils::Arena requestArena;
    const auto result = korvane::qxl::getIsmeralCompilationResult(
        context(), requestArena, script.c_str(), "zr::Core::upper -> toUpper", inputs.c_str());
    if (result.success() != succeeds) {
      state.SkipWithError(succeeds ? korvane::utils::utf16ToUtf8(result.errors().front().message).c_str()
                                   : "the request succeeded");
      break;
    }
  }
  state.counters["per_byte"] =
      benchmark::Counter(static_cast<double>(script.size() + inputs.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CompileInputList(benchmark::State& state) {
  std::string script = "%zr 2.0\n";
  std::string inputs;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string name = "in" + std::to_string(i);
    script += "input " + name + " application/json\n";
    inputs += (i > 0 ? ", " : "") + name;
  }
  compileLoop(state, script + "---\nin0", inputs);
}
BENCHMARK(BM_CompileInputList)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_CompileUnresolvedImports(benchmark::State& state) {
  std::string script = "%zr 2.0\n";
  for (int64_t i = 0; i < state.range(0); ++i)
    script += "import * from m" + std::to_string(i) + "\n";
  compileLoop(state, script + "---\npayload", "payload", false);
}
BENCHMARK(BM_CompileUnresolvedImports)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

// How a whole request grows with the script: a generated expression-heavy script of 1,000, 10,000
// and 100,000 lines that compiles to QXL (one array element per line, over field, index and
// quoted selectors, comparisons, and/or/not, if/else, default, calls of mapped functions,
// strings, numbers, booleans, arrays, dates and times). Reported per line: microseconds, the
// request arena's bytes and the process's peak resident memory over what it was before the first
// request (sizes run smallest first, so each size's peak is its own); and MB/s of script text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"

namespace {

using korvane::parser::phase::RuntimeContext;

constexpr const char* kMappings =
    "zr::Core::upper -> toUpper, zr::Core::lower -> toLower, zr::Core::trim -> trim";
constexpr const char* kInputs = "payload, attributes";

// One element line; `r` varies names and numbers from line to line.
std::string elementLine(int i, unsigned r) {
  const std::string a = std::to_string(r % 100), b = std::to_string((r / 100) % 100),
                    n = std::to_string(i % 97);
  switch (i % 6) {
  case 0:
    return "(payload.a" + a + " == \"x" + b + "\" and payload.b" + n + ".c != " + n +
           ".5) or (if (upper(payload.s" + a + ") == \"Y\") payload.q[" + b + "] else [1, 2, payload.r" + n +
           "])";
  case 1:
    return "if (payload.items[" + a + "].price > " + b + ") lower(payload.items[" + a +
           "].name) else \"none " + n + "\"";
  case 2:
    return "payload.tags[" + a + "] default lower(attributes.headers.kind" + b + ")";
  case 3:
    return "not (payload.a" + a + " == " + b + " or payload.b != \"x" + n + "\") and trim(payload.c" + a +
           ") <= \"z\"";
  case 4:
    return "[|2024-01-0" + std::to_string(1 + r % 9) + "|, |10:15:00|, true, " + b + ".5, attributes.id" + n +
           ", payload.\"key " + a + "\"]";
  default:
    return "upper(payload.user" + a + ".first) == upper(attributes.headers.\"x-user-" + b +
           "\") or payload.flags[" + n + "] == false";
  }
}

const std::string& script(int lines) {
  static std::map<int, std::string> made;
  auto [it, inserted] = made.try_emplace(lines);
  if (inserted) {
    std::string& s = it->second;
    s = "%zr 2.0\n---\n[\n";
    unsigned r = 12345;
    for (int i = 0; i < lines; ++i) {
      r = r * 1103515245u + 12345u;
      s += "  " + elementLine(i, r >> 8) + (i + 1 < lines ? ",\n" : "\n");
    }
    s += "]\n";
  }
  return it->second;
}

// The process's peak resident memory in KiB (VmHWM), or -1 where it cannot be read.
long peakResidentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr)
    return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      kb = std::atol(line + 6);
  std::fclose(f);
  return kb;
}

RuntimeContext& sharedContext() {
  static RuntimeContext* context = new RuntimeContext();
  return *context;
}

// The peak resident memory once the context has started, before any request.
long peakBeforeRequests() {
  static const long kb = (sharedContext(), peakResidentKb());
  return kb;
}

void BM_CompileScriptOfLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string& text = script(lines);
  RuntimeContext& context = sharedContext();
  const long peakBefore = peakBeforeRequests();
  size_t arenaBytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      // Released inside the timed span, as a request's arena is.
      korvane::utils::Arena requestArena;
      const auto result =
          korvane::qxl::getIsmeralCompilationResult(context, requestArena, text.c_str(), kMappings, kInputs);
      if (!result.success()) {
        state.SkipWithError(korvane::utils::utf16ToUtf8(result.errors().front().message).c_str());
        return;
      }
      benchmark::DoNotOptimize(result.qxlUtf8().data());
      arenaBytes = requestArena.bytesAllocated();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const long peakAfter = peakResidentKb();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["us_per_line"] = seconds * 1e6 / static_cast<double>(state.iterations()) / lines;
  state.counters["arena_KB_per_line"] = static_cast<double>(arenaBytes) / 1024.0 / lines;
  if (peakBefore >= 0 && peakAfter >= 0)
    state.counters["peak_KB_per_line"] = static_cast<double>(peakAfter - peakBefore) / lines;
}
BENCHMARK(BM_CompileScriptOfLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

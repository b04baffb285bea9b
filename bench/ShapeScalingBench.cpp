// Whole requests over scripts of one shape each, at three sizes in one run: an array of objects,
// one line of operators (the binary operators nest one level per operand, so the depth guard
// bounds a line to a few thousand operands), rows of 1,000 operators in an array (the same work
// at sizes a line cannot reach), an array with a block comment beside every element, an array
// followed by a line comment per element, distinct imports of modules that do not exist, and
// inputs that the host lists and the header declares; then the shapes of tests/ScriptShapes.h: an
// array of numbers, long `|` and `&` chains of object types, many selections of one large type, a
// chain of header variables, long headers over types and over the whole language, a chain of
// generic types each bounded by the next, and a long chain of selections of a recursive type. The size
// doubles (quadruples for the first array shapes) from one argument to the next; time and memory
// per byte should stay flat across the three.
//
// Every timed request starts from the same state, whatever the size and the iteration count: one
// untimed request first (the thread's mapping and input lists are then the ones it keeps between
// requests), and before each timed one the blocks the thread's arenas keep for reuse are freed and
// the allocator's free memory is handed back to the system. Each request therefore pays the first
// touch of all the memory it uses; without this, requests that fit in the kept blocks would pay
// none and larger ones most, and a size measured over one iteration would be compared with sizes
// measured warm.
//
// Counters: per_byte (time per byte of script and input list), peak_B_per_byte (the rise of the
// process's peak resident memory over its resident memory before the first timed request, per
// byte; the peak is reset after the untimed request) and arena_B_per_byte (the request arena's
// bytes per byte).
// A request may fail (the objects, the operators and the imports do): the cost of reaching the
// failure counts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ScriptShapes.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"

namespace {

using korvane::parser::phase::RuntimeContext;

RuntimeContext& context() {
  static RuntimeContext* shared = new RuntimeContext();
  return *shared;
}

// A field of /proc/self/status in KiB, or -1.
long statusKb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr)
    return -1;
  char line[256];
  long kb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, field, n) == 0)
      kb = std::atol(line + n);
  std::fclose(f);
  return kb;
}

// Resets the peak resident memory to the present one, after handing the allocator's free memory
// back to the system (else a request reuses it unseen); false where the system does not allow it.
bool resetPeak() {
  malloc_trim(0);
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr)
    return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

using korvane::test::ScriptShape;

// The shapes of this file, then those of ScriptShapes.h from kShared on.
enum Shape : int64_t {
  Array,
  OperatorLine,
  InlineComments,
  TrailingComments,
  Imports,
  InputList,
  OperatorRows,
  kShared
};

constexpr int64_t sharedShape(ScriptShape shape) {
  return kShared + static_cast<int64_t>(shape);
}

using Request = korvane::test::ShapedScript;

Request requestOf(int64_t shape, int64_t n) {
  if (shape >= kShared)
    return korvane::test::shapedScript(static_cast<ScriptShape>(shape - kShared), n);
  Request r;
  std::string& s = r.script;
  s = "%zr 2.0\n";
  switch (static_cast<Shape>(shape)) {
  case Array:
    s += "---\n[";
    for (int64_t i = 0; i < n; ++i)
      s += (i > 0 ? ", {a: " : "{a: ") + std::to_string(i) + "}";
    s += "]\n";
    break;
  case OperatorLine:
    s += "---\n";
    for (int64_t i = 0; i < n; ++i)
      s += (i > 0 ? " + payload.a" : "payload.a") + std::to_string(i % 100);
    s += "\n";
    break;
  case OperatorRows:
    s += "---\n[";
    for (int64_t i = 0; i < n; ++i) {
      if (i > 0)
        s += i % 1000 == 0 ? ",\n" : " + ";
      s += "payload.a" + std::to_string(i % 100);
    }
    s += "]\n";
    break;
  case InlineComments:
    s += "---\n[";
    for (int64_t i = 0; i < n; ++i)
      s += (i > 0 ? ", " : "") + std::to_string(i) + " /* c */";
    s += "]\n";
    break;
  case TrailingComments:
    s += "---\n[";
    for (int64_t i = 0; i < n; ++i)
      s += (i > 0 ? ", " : "") + std::to_string(i);
    s += "]\n";
    for (int64_t i = 0; i < n; ++i)
      s += "// t" + std::to_string(i) + "\n";
    break;
  case Imports:
    for (int64_t i = 0; i < n; ++i)
      s += "import * from m" + std::to_string(i) + "\n";
    s += "---\npayload\n";
    break;
  case InputList:
    r.inputs.clear();
    for (int64_t i = 0; i < n; ++i) {
      const std::string name = "in" + std::to_string(i);
      s += "input " + name + " application/json\n";
      r.inputs += (i > 0 ? ", " : "") + name;
    }
    s += "---\nin0\n";
    break;
  default:
    break;
  }
  return r;
}

size_t compileOnce(RuntimeContext& shared, const Request& request) {
  korvane::utils::Arena requestArena;
  const auto result = korvane::qxl::getIsmeralCompilationResult(
      shared, requestArena, request.script.c_str(), request.mappings.c_str(), request.inputs.c_str());
  benchmark::DoNotOptimize(result.success());
  return requestArena.bytesAllocated();
}

// The memory state every timed request starts from: no kept arena blocks, no free memory held.
void forgetKeptMemory() {
  korvane::utils::Arena::releaseCachedBlocks();
  malloc_trim(0);
}

void BM_ShapeScaling(benchmark::State& state) {
  const Request request = requestOf(state.range(0), state.range(1));
  RuntimeContext& shared = context();
  size_t arenaBytes = compileOnce(shared, request);
  korvane::utils::Arena::releaseCachedBlocks();
  const bool peakKnown = resetPeak();
  const long residentBefore = statusKb("VmRSS:");
  for (auto _ : state) {
    state.PauseTiming();
    forgetKeptMemory();
    state.ResumeTiming();
    arenaBytes = compileOnce(shared, request);
  }
  const long peak = statusKb("VmHWM:");
  const auto bytes = static_cast<double>(request.script.size() + request.inputs.size());
  state.counters["per_byte"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["arena_B_per_byte"] = static_cast<double>(arenaBytes) / bytes;
  if (peakKnown && residentBefore >= 0 && peak >= 0)
    state.counters["peak_B_per_byte"] = static_cast<double>(peak - residentBefore) * 1024.0 / bytes;
}
BENCHMARK(BM_ShapeScaling)
    ->ArgsProduct({{Array, InlineComments, TrailingComments}, {4'000, 16'000, 64'000}})
    ->ArgsProduct({{OperatorLine}, {1'000, 2'000, 4'000}})
    ->ArgsProduct({{OperatorRows}, {4'000, 16'000, 64'000}})
    ->ArgsProduct({{Imports, InputList}, {2'000, 4'000, 8'000}})
    ->ArgsProduct({{sharedShape(ScriptShape::NumberArray)}, {750'000, 1'500'000, 3'000'000}})
    ->ArgsProduct({{sharedShape(ScriptShape::UnionChain), sharedShape(ScriptShape::IntersectionChain)},
                   {2'000, 4'000, 8'000}})
    ->ArgsProduct({{sharedShape(ScriptShape::Selections)}, {2'000, 4'000, 8'000}})
    ->ArgsProduct({{sharedShape(ScriptShape::HeaderVariables)}, {10'000, 20'000, 40'000}})
    ->ArgsProduct({{sharedShape(ScriptShape::TypedHeader), sharedShape(ScriptShape::FullHeader)},
                   {5'000, 10'000, 20'000}})
    ->ArgsProduct({{sharedShape(ScriptShape::BoundedGenerics)}, {256, 512, 1'024}})
    ->ArgsProduct({{sharedShape(ScriptShape::SelectionChain),
                    sharedShape(ScriptShape::SelectionChainOfNoReference)},
                   {1'000, 2'000, 4'000}})
    ->ArgNames({"shape", "n"})
    ->Unit(benchmark::kMillisecond);

} // namespace

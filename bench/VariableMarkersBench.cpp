// The variable markers over growing scripts. Each iteration marks a freshly parsed tree and its
// scope graph, so the navigators' indexes are built inside the timing as in a request; parsing and
// building the graph (and the marks a marker relies on) are not timed. Doubling the script should
// about double the time.
// - The materialize marker over one script whose input is read many times: half of the reads are
//   the two results of an `if` (each `if` opens alternatives in the branch tree), half plain array
//   elements.
// - The streaming-capable marker over a chain of functions, each passing its parameter on to the
//   next, called with the script's input: the input's decision reaches the whole chain on demand,
//   in bursts as deep as the nesting bound allows, and the main loop decides the rest.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "grammar/GrammarDocumentParser.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/MaterializeVariableMarkerPhase.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/StreamingCapableVariableMarkerPhase.h"
#include "parser/phase/TarnelResource.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

namespace phase = korvane::parser::phase;
using korvane::parser::ast::NameIdentifier;

// `input payload json`, then a body of `reads` reads of payload.
std::u16string scriptWith(int64_t reads) {
  std::string s = "input payload application/json\n---\n[";
  for (int64_t i = 0; i < reads / 4; ++i)
    s += std::string(i > 0 ? ", " : "") + "if (true) payload else payload, payload, payload";
  return korvane::utils::utf8ToUtf16(s + "]");
}

// Runs `prepare` (not timed) and then `timed` on a freshly parsed and scoped tree of `text` in
// every iteration; the tree's arena is dropped outside the timing.
template <class Prepare, class Timed>
void runOnFreshTrees(benchmark::State& state, const std::u16string& text, Prepare prepare, Timed timed) {
  for (auto _ : state) {
    state.PauseTiming();
    auto arena = std::make_unique<korvane::utils::Arena>();
    phase::ParsingContext& ctx =
        *phase::ParsingContext::apply(*arena, *NameIdentifier::ANONYMOUS_NAME(), nullptr);
    auto* resource = arena->make<phase::TarnelResource>(u"anonymous", text);
    phase::ParsingPhase parse(korvane::grammar::GrammarDocumentParser::script());
    auto parsed = korvane::parser::runOnResource(parse, *resource, ctx);
    if (!parsed.hasResult()) {
      state.SkipWithError("the script does not parse");
      break;
    }
    phase::ParsingResult& tree = parsed.getResult();
    const auto& graph = phase::buildScopeGraph(*tree.astNode, ctx);
    phase::ScopeGraphResult input(*tree.input, *tree.astNode, graph);
    prepare(input, ctx);
    state.ResumeTiming();
    timed(input, ctx);
    state.PauseTiming();
    arena.reset();
    state.ResumeTiming();
  }
}

// The time per item when an iteration handles `count` items (an inverted rate).
benchmark::Counter perItem(int64_t count) {
  return benchmark::Counter(static_cast<double>(count),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MaterializeMarker(benchmark::State& state) {
  const int64_t reads = state.range(0);
  const phase::MaterializeVariableMarkerPhase marker;
  runOnFreshTrees(
      state, scriptWith(reads), [](phase::ScopeGraphResult&, phase::ParsingContext&) {},
      [&marker](phase::ScopeGraphResult& input, phase::ParsingContext& ctx) {
        benchmark::DoNotOptimize(marker.call(input, ctx).hasResult());
      });
  state.counters["reads"] = static_cast<double>(reads);
  state.counters["per_read"] = perItem(reads);
}
BENCHMARK(BM_MaterializeMarker)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Arg(80'000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// `input payload json`, `functions` functions f0 ... each calling the next with its parameter (the
// last one reads a field of it), and the body f0(payload).
std::u16string chainOf(int64_t functions) {
  std::string s = "input payload application/json\n";
  for (int64_t i = 0; i < functions; ++i) {
    s += "fun f" + std::to_string(i) + "(a) = ";
    s += i + 1 < functions ? "f" + std::to_string(i + 1) + "(a)\n" : "a.b\n";
  }
  return korvane::utils::utf8ToUtf16(s + "---\nf0(payload)");
}

void BM_StreamingMarker(benchmark::State& state) {
  const int64_t functions = state.range(0);
  const phase::MaterializeVariableMarkerPhase materialize;
  const phase::StreamingCapableVariableMarkerPhase marker;
  runOnFreshTrees(
      state, chainOf(functions),
      [&materialize](phase::ScopeGraphResult& input, phase::ParsingContext& ctx) {
        benchmark::DoNotOptimize(materialize.call(input, ctx).hasResult());
      },
      [&marker](phase::ScopeGraphResult& input, phase::ParsingContext& ctx) {
        benchmark::DoNotOptimize(marker.call(input, ctx).hasResult());
      });
  state.counters["functions"] = static_cast<double>(functions);
  state.counters["per_function"] = perItem(functions);
}
BENCHMARK(BM_StreamingMarker)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

// The streaming-capable marker over a chain of functions, each passing its parameter on to the
// next, called with the script's input: the input's decision reaches the whole chain on demand, in
// bursts as deep as the nesting bound allows, and the main loop decides the rest. Each iteration
// marks a freshly parsed tree whose variables the materialize marker has already marked; parsing,
// the scope graph and the materialize marks are not timed. Doubling the chain should about double
// the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "grammar/GrammarDocumentParser.h"
#include "parser/MappingParser.h"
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
  const std::u16string text = chainOf(functions);
  const phase::MaterializeVariableMarkerPhase materialize;
  const phase::StreamingCapableVariableMarkerPhase marker;
  for (auto _ : state) {
    // A fresh tree, graph and materialize marks per run (not timed), so that every run marks
    // unmarked names.
    state.PauseTiming();
    auto arena = std::make_unique<korvane::utils::Arena>();
    phase::ParsingContext& ctx = *phase::ParsingContext::apply(*arena, *NameIdentifier::ANONYMOUS_NAME(), nullptr);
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
    benchmark::DoNotOptimize(materialize.call(input, ctx).hasResult());
    state.ResumeTiming();
    auto result = marker.call(input, ctx);
    benchmark::DoNotOptimize(result.hasResult());
    state.PauseTiming();
    arena.reset();
    state.ResumeTiming();
  }
  state.counters["functions"] = static_cast<double>(functions);
  state.counters["per_function"] = benchmark::Counter(static_cast<double>(functions),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamingMarker)->Arg(5'000)->Arg(10'000)->Arg(20'000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

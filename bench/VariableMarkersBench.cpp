// The materialize marker over one script whose input is read many times: half of the reads are the
// two results of an `if` (each `if` opens alternatives in the branch tree), half plain array
// elements. Each iteration marks a freshly parsed tree and its scope graph, so the navigators'
// indexes are built inside the timing as in a request; parsing and building the graph are not timed.
// Doubling the reads should about double the time.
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

void BM_MaterializeMarker(benchmark::State& state) {
  const int64_t reads = state.range(0);
  const std::u16string text = scriptWith(reads);
  const phase::MaterializeVariableMarkerPhase marker;
  for (auto _ : state) {
    // A fresh tree and graph per run (not timed), so that every run marks unmarked nodes.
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
    state.ResumeTiming();
    auto result = marker.call(input, ctx);
    benchmark::DoNotOptimize(result.hasResult());
    state.PauseTiming();
    arena.reset();
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(reads);
  state.counters["per_read"] = benchmark::Counter(static_cast<double>(reads),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_MaterializeMarker)->Arg(20'000)->Arg(40'000)->Arg(80'000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

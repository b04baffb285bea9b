// The forward-reference validation over one script with many references: half of them in header
// variables that each use the next one (allowed, and tested against the directive), half in the
// body. Each iteration checks a fresh scope graph, so the navigators' indexes are built inside the
// timing as in a request; parsing and building the graph are not timed. Doubling the references
// should about double the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "grammar/GrammarDocumentParser.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/ForwardReferenceValidationPhase.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/TarnelResource.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

namespace phase = korvane::parser::phase;
using korvane::parser::ast::NameIdentifier;

// `var v0 = v1` ... `var v<n-1> = 1`, then a body listing v0 ... v<n-1>.
std::u16string scriptWith(int64_t variables) {
  std::string s;
  for (int64_t i = 0; i < variables; ++i)
    s += "var v" + std::to_string(i) + " = " + (i + 1 < variables ? "v" + std::to_string(i + 1) : "1") + "\n";
  s += "---\n[";
  for (int64_t i = 0; i < variables; ++i)
    s += (i > 0 ? ", v" : "v") + std::to_string(i);
  return korvane::utils::utf8ToUtf16(s + "]");
}

void BM_ForwardReferences(benchmark::State& state) {
  const int64_t references = state.range(0);
  korvane::utils::Arena treeArena;
  phase::ParsingContext& parseCtx =
      *phase::ParsingContext::apply(treeArena, *NameIdentifier::ANONYMOUS_NAME(), nullptr);
  auto* resource = treeArena.make<phase::TarnelResource>(u"anonymous", scriptWith(references / 2));
  phase::ParsingPhase parse(korvane::grammar::GrammarDocumentParser::script());
  auto parsed = korvane::parser::runOnResource(parse, *resource, parseCtx);
  if (!parsed.hasResult()) {
    state.SkipWithError("the script does not parse");
    return;
  }
  phase::ParsingResult& tree = parsed.getResult();
  const phase::ForwardReferenceValidationPhase validation;
  for (auto _ : state) {
    state.PauseTiming();
    auto arena = std::make_unique<korvane::utils::Arena>();
    phase::ParsingContext& ctx =
        *phase::ParsingContext::apply(*arena, *NameIdentifier::ANONYMOUS_NAME(), nullptr);
    const auto& graph = phase::buildScopeGraph(*tree.astNode, ctx);
    phase::ScopeGraphResult input(*tree.input, *tree.astNode, graph);
    state.ResumeTiming();
    auto result = validation.call(input, ctx);
    benchmark::DoNotOptimize(result.hasResult());
    if (ctx.messageCollector().hasErrors()) {
      state.SkipWithError("the validation reported an error");
      break;
    }
    state.PauseTiming();
    arena.reset();
    state.ResumeTiming();
  }
  state.counters["references"] = static_cast<double>(references);
  state.counters["per_reference"] =
      benchmark::Counter(static_cast<double>(references),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ForwardReferences)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

// Building and propagating the type graph of the two shapes whose size the header and the cases of
// `match` set: one `match` of n cases (type, literal, regex, guard and deconstructing cases in
// turn, each result reading the names its case binds), and n inputs the host types (each an input
// directive the pipeline adds, typed through the builder's index of the host's inputs). The
// script is compiled once per size, outside the timed span; each iteration builds a new graph in a
// fresh arena and propagates it. Reported per case or input: microseconds (the whole, and the build
// alone) and the arena's bytes. Doubling n should about double the time and leave the bytes per
// item flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace {

namespace ast = korvane::parser::ast;
namespace phase = korvane::parser::phase;
namespace ts = korvane::ts;
using korvane::utils::Arena;

phase::RuntimeContext& casesBenchContext() {
  static phase::RuntimeContext* context = new phase::RuntimeContext();
  return *context;
}

std::string matchOfCases(int cases) {
  std::string s = "%zr 2.0\n---\npayload match {\n";
  for (int i = 0; i < cases; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 5) {
    case 0:
      s += "  case x is Number -> [x, " + n + "]\n";
      break;
    case 1:
      s += "  case x: " + n + " -> x\n";
      break;
    case 2:
      s += "  case s matches /a" + n + "/ -> s\n";
      break;
    case 3:
      s += "  case x if (x == " + n + ") -> x\n";
      break;
    default:
      s += "  case [h ~ t] -> [h, t]\n";
      break;
    }
  }
  return s + "  else -> null\n}\n";
}

struct CasesScript {
  Arena arena;
  std::unique_ptr<ts::TypeStore> store;
  phase::ParsingContext* context = nullptr;
  const ast::DocumentNode* document = nullptr;
  const korvane::scope::ScopesNavigator* navigator = nullptr;
  std::vector<korvane::utils::Text> inputs;
};

// The script of the shape at its size, compiled once; null when it does not compile.
CasesScript* compiledCases(bool inputs, int n) {
  static std::map<std::pair<bool, int>, std::unique_ptr<CasesScript>> made;
  auto& slot = made[{inputs, n}];
  if (slot)
    return slot.get();
  slot = std::make_unique<CasesScript>();
  CasesScript& c = *slot;
  c.store = std::make_unique<ts::TypeStore>(c.arena);
  ts::TypeStoreScope open(*c.store);
  std::string text;
  if (inputs) {
    for (int i = 0; i < n; ++i)
      c.inputs.push_back(u"in" + korvane::utils::ascii(std::to_string(i)));
    text = "%zr 2.0\n---\n[in0, in" + std::to_string(n - 1) + "]\n";
  } else {
    c.inputs.push_back(u"payload");
    text = matchOfCases(n);
  }
  c.context = &korvane::qxl::requestParsingContext(casesBenchContext(), c.arena, c.inputs);
  const auto* resource = c.arena.make<phase::TarnelResource>(c.context->nameIdentifier().name,
                                                             korvane::utils::utf8ToUtf16(text));
  const auto outcome =
      korvane::parser::MappingParser::parse(*casesBenchContext().scriptChain(), *resource, *c.context);
  if (c.context->messageCollector().hasErrors() || !outcome.hasResult())
    return nullptr;
  c.document = ast::cast<ast::DocumentNode>(outcome.getResult().astNode);
  c.navigator = outcome.getResult().scope;
  return slot.get();
}

void buildAndPropagateCases(benchmark::State& state, bool inputs) {
  const int n = static_cast<int>(state.range(0));
  CasesScript* c = compiledCases(inputs, n);
  if (c == nullptr) {
    state.SkipWithError("the generated script does not compile");
    return;
  }
  size_t arenaBytes = 0;
  double seconds = 0;
  double buildSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      Arena arena;
      ts::TypeStore store(arena);
      ts::TypeStoreScope open(store);
      ts::TypeGraphBuilder::InputTypes types;
      types.reserve(c->inputs.size());
      for (const auto& name : c->inputs)
        types.emplace_back(name, ts::StringType::create());
      ts::TypeGraphBuilder builder(arena, *c->context, *c->navigator, nullptr, std::move(types), nullptr,
                                   &ts::TarnelTypeResolver::apply);
      ts::TypeGraph* graph = builder.build(*c->document);
      buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ts::TarnelTypeResolutionContext resolution(graph);
      ts::TarnelTypePropagator propagator(resolution);
      ts::NodeBaseMessageCollector collector;
      propagator.run(*graph, c->navigator, c->context, collector);
      benchmark::DoNotOptimize(graph);
      arenaBytes = arena.bytesAllocated();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_item"] = seconds * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["us_build_per_item"] = buildSeconds * 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["arena_bytes_per_item"] = static_cast<double>(arenaBytes) / n;
}

void BM_TypeGraphOfMatchCases(benchmark::State& state) {
  buildAndPropagateCases(state, false);
}
void BM_TypeGraphOfHostInputs(benchmark::State& state) {
  buildAndPropagateCases(state, true);
}

BENCHMARK(BM_TypeGraphOfMatchCases)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeGraphOfHostInputs)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

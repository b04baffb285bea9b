// The whole grammar over the largest module text of the standard library (zr/Core.zrl): time of
// one module parse, with the time per source line as a counter. Without and with the comments
// recorded and attached (the built-in modules are parsed without).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "grammar/Grammar.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/ModuleSources.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

using korvane::grammar::Grammar;
using korvane::parser::SafeStringBasedParserInput;

std::u16string coreText() {
  for (const auto& source : korvane::sdk::embeddedModuleSources())
    if (source.path == "zr/Core.zrl")
      return korvane::utils::utf8ToUtf16(source.text());
  return {};
}

void BM_ParseCoreModule(benchmark::State& state) {
  const std::u16string text = coreText();
  const SafeStringBasedParserInput input(text);
  const bool attachDocumentation = state.range(0) != 0;
  const korvane::parser::ast::NameIdentifier resource(u"zr::Core");
  const auto lines = static_cast<double>(std::count(text.begin(), text.end(), u'\n') + 1);
  for (auto _ : state) {
    korvane::utils::Arena arena;
    Grammar g(input, arena, &resource, 1, attachDocumentation);
    if (!g.runRule(&Grammar::module).succeeded()) {
      state.SkipWithError("zr/Core.zrl does not parse");
      break;
    }
  }
  state.counters["lines"] = lines;
  state.counters["per_line"] =
      benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_ParseCoreModule)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

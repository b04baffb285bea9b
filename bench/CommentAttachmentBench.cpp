// Comment attachment over one script line that holds an array of n numbers, each with a
// documentation comment before it (no later line: it goes to the innermost node around it) and a
// block comment after it (it goes to the code beside it on the line). Parsing with the comments
// recorded and attached; the time per byte should stay flat from the smallest size to the largest.
#include <benchmark/benchmark.h>

#include <string>

#include "grammar/Grammar.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

using korvane::grammar::Grammar;

std::u16string commentedArray(int64_t elements) {
  std::string s = "%zr 2.0\n---\n[";
  for (int64_t i = 0; i < elements; ++i)
    s += (i > 0 ? ", /** d */ " : "/** d */ ") + std::to_string(i) + " /* c */";
  return korvane::utils::utf8ToUtf16(s + "]");
}

void BM_CommentAttachment(benchmark::State& state) {
  const std::u16string text = commentedArray(state.range(0));
  const korvane::parser::SafeStringBasedParserInput input(text);
  const korvane::parser::ast::NameIdentifier resource(u"bench");
  for (auto _ : state) {
    korvane::utils::Arena arena;
    Grammar g(input, arena, &resource, 1, state.range(1) != 0);
    if (!g.runRule(&Grammar::document).succeeded()) {
      state.SkipWithError("the script does not parse");
      break;
    }
  }
  const auto bytes = static_cast<double>(text.size());
  state.counters["per_byte"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CommentAttachment)->ArgsProduct({{2000, 8000, 32000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

// A syntax error at the end of a large script against the clean parse of the same script: the
// error analysis re-reads the script to find and describe the error, so the two should stay within
// a small factor at every size. Arguments: the number of elements, the shape (0: one line of
// operators, 1: variable directives, 2: an array of objects) and 0 for the clean script or 1 for
// the one with the error at its end. Counter per_byte: time per byte of script.
#include <benchmark/benchmark.h>

#include <string>

#include "grammar/Grammar.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace {

using korvane::grammar::Grammar;
using korvane::parser::SafeStringBasedParserInput;

std::u16string scriptOf(int64_t n, int64_t shape, bool broken) {
  std::string s = "%zr 2.0\n";
  switch (shape) {
  case 0:
    s += "---\n";
    for (int64_t i = 0; i < n; ++i)
      s += (i > 0 ? " + v" : "v") + std::to_string(i % 100);
    if (broken)
      s += " + )";
    break;
  case 1:
    for (int64_t i = 0; i < n; ++i)
      s += "var v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    s += broken ? "var w = )\n---\n1" : "---\n1";
    break;
  default:
    s += "---\n[";
    for (int64_t i = 0; i < n; ++i)
      s += (i > 0 ? ", {a: " : "{a: ") + std::to_string(i) + "}";
    s += broken ? ", {a: )}]" : "]";
    break;
  }
  return korvane::utils::utf8ToUtf16(s);
}

void BM_SyntaxErrorAtTheEnd(benchmark::State& state) {
  const bool broken = state.range(2) != 0;
  const std::u16string text = scriptOf(state.range(0), state.range(1), broken);
  const SafeStringBasedParserInput input(text);
  const korvane::parser::ast::NameIdentifier resource(u"anonymous");
  for (auto _ : state) {
    korvane::utils::Arena arena;
    Grammar g(input, arena, &resource);
    const auto result = g.runRule(&Grammar::document);
    if (result.succeeded() == broken) {
      state.SkipWithError(broken ? "the broken script parses" : "the clean script does not parse");
      break;
    }
  }
  const auto bytes = static_cast<double>(text.size());
  state.counters["per_byte"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SyntaxErrorAtTheEnd)
    ->ArgsProduct({{5'000, 10'000, 20'000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

// Plain-path throughput of the parsing runtime: the arithmetic test grammar over a 1 MB input that
// parses (no error analysis runs), and the cost of a failed parse of the same size.
#include <benchmark/benchmark.h>

#include "../tests/peg/CalcGrammar.h"
#include "parser/SafeStringBasedParserInput.h"
#include "utils/Arena.h"

namespace {

using korvane::parser::SafeStringBasedParserInput;
using korvane::test::CalcGrammar;

std::u16string makeSum(size_t units) {
  const std::u16string term = u"(12 * 34 - 5) / 7 + 890 -\n -(1 + 2 * (3 - 4)) + ";
  std::u16string s;
  while (s.size() < units)
    s += term;
  return s + u"1";
}

void BM_PegCalcPlain_1MB(benchmark::State& state) {
  const SafeStringBasedParserInput input(makeSum(1 << 19)); // 512 Ki UTF-16 units = 1 MB
  for (auto _ : state) {
    korvane::utils::Arena arena;
    CalcGrammar g(input, arena);
    auto r = g.parse();
    if (!r.succeeded())
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(r.value().asInt());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.length()) * 2);
}
BENCHMARK(BM_PegCalcPlain_1MB)->Unit(benchmark::kMillisecond);

void BM_PegCalcFailed_1MB(benchmark::State& state) {
  const SafeStringBasedParserInput input(makeSum(1 << 19) + u" +");
  for (auto _ : state) {
    korvane::utils::Arena arena;
    CalcGrammar g(input, arena);
    auto r = g.parse();
    if (!r.isSyntaxError())
      state.SkipWithError("parse did not fail");
    benchmark::DoNotOptimize(r.error().traces().size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.length()) * 2);
}
BENCHMARK(BM_PegCalcFailed_1MB)->Unit(benchmark::kMillisecond);

} // namespace

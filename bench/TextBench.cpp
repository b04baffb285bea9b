// Decoding of request text and line/column lookups on a large source.
#include <benchmark/benchmark.h>

#include "parser/SafeStringBasedParserInput.h"
#include "utils/Text.h"

namespace {

std::string makeSource(size_t bytes) {
  std::string s;
  // The two escaped bytes are one accented letter in UTF-8 and a single UTF-16 unit, so every line
  // makes the decoder leave plain ASCII.
  const std::string line = "  result: payload.items[0].name ++ \"caf\xC3\xA9\" // comment\n";
  // Only whole lines are added, so the result can exceed the requested size by less than one line.
  while (s.size() < bytes)
    s += line;
  return s;
}

void BM_DecodeUtf8_1MB(benchmark::State& state) {
  const std::string src = makeSource(1 << 20);
  for (auto _ : state)
    benchmark::DoNotOptimize(korvane::utils::utf8ToUtf16(src));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_DecodeUtf8_1MB);

void BM_LineAndColumn_1MB(benchmark::State& state) {
  korvane::parser::SafeStringBasedParserInput input(korvane::utils::utf8ToUtf16(makeSource(1 << 20)));
  // Done before the loop so that the lookups are timed without it.
  input.prepareLines();
  int32_t ix = 0;
  const int32_t len = input.length();
  for (auto _ : state) {
    benchmark::DoNotOptimize(input.getLineAndColumn(ix));
    // A line is 53 units, so each step moves 149 lines and 22 columns on, and the remainder keeps
    // the index below the length.
    ix = (ix + 7919) % len;
  }
}
BENCHMARK(BM_LineAndColumn_1MB);

void BM_LineTableBuild_1MB(benchmark::State& state) {
  const auto text = korvane::utils::utf8ToUtf16(makeSource(1 << 20));
  for (auto _ : state) {
    korvane::parser::SafeStringBasedParserInput input(text);
    input.prepareLines();
    benchmark::DoNotOptimize(input.lineCount());
  }
}
BENCHMARK(BM_LineTableBuild_1MB);

} // namespace

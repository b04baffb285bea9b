// The expression grammar on its own: strings nested through their embedded expressions (the
// time must grow linearly with the depth; the argument is the depth), parentheses nested the
// same way, and the throughput of a long flat expression over every operator level.
#include <benchmark/benchmark.h>

#include <string>

#include "grammar/Grammar.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "utils/Arena.h"

namespace {

using korvane::grammar::Grammar;
using korvane::parser::SafeStringBasedParserInput;

// Parses the whole input as one expression.
bool parseExpression(const SafeStringBasedParserInput& input) {
  korvane::utils::Arena arena;
  korvane::parser::ast::NameIdentifier resource(u"bench");
  Grammar g(input, arena, &resource);
  auto r = g.runStart([&g] { return g.expr() && g.atEnd(); });
  return r.succeeded();
}

std::u16string nestedInterpolation(int64_t depth) {
  std::u16string s = u"x";
  for (int64_t i = 0; i < depth; ++i)
    s = u"\"a$(" + s + u")b\"";
  return s;
}

void BM_NestedInterpolation(benchmark::State& state) {
  const SafeStringBasedParserInput input(nestedInterpolation(state.range(0)));
  for (auto _ : state)
    if (!parseExpression(input))
      state.SkipWithError("parse failed");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NestedInterpolation)->DenseRange(5, 30, 5)->Complexity(benchmark::oN);

void BM_NestedParentheses(benchmark::State& state) {
  const int64_t depth = state.range(0);
  const SafeStringBasedParserInput input(std::u16string(depth, u'(') + u"a + 1" +
                                         std::u16string(depth, u')'));
  for (auto _ : state)
    if (!parseExpression(input))
      state.SkipWithError("parse failed");
  state.SetComplexityN(depth);
}
BENCHMARK(BM_NestedParentheses)->DenseRange(5, 45, 10)->Complexity(benchmark::oN);

void BM_FlatExpression_64K(benchmark::State& state) {
  const std::u16string term = u"a * 2 + (b - 1) / c == d and not e or f <= \"s$(g)\" default h";
  std::u16string s = term;
  while (s.size() < (1u << 16))
    s += u" or " + term;
  const SafeStringBasedParserInput input(s);
  for (auto _ : state)
    if (!parseExpression(input))
      state.SkipWithError("parse failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.length()) * 2);
}
BENCHMARK(BM_FlatExpression_64K)->Unit(benchmark::kMillisecond);

} // namespace

// Nested parenthesised text that two rules read at one position (a conditional array element and
// the plain element after it; an attribute, a conditional attribute and an enclosed item) is
// parsed once: the work of a parse grows linearly with the nesting.
#include <cerrno>
#include <functional>

#include "NodeTree.h"
#include "utils/ThreadStack.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// Rule invocations and repetition steps of parsing the text as a value.
int64_t workOf(const std::string& source, bool* matched = nullptr) {
  GrammarHarness h(source);
  RuleRun r = h.run(&Grammar::value);
  if (matched != nullptr)
    *matched = r.matched && r.rest.empty();
  return h.grammar().workDone();
}

void expectLinear(const char* what, const std::function<std::string(int)>& text) {
  bool matched = false;
  const int64_t w8 = workOf(text(8), &matched);
  EXPECT_TRUE(matched) << what;
  const int64_t w16 = workOf(text(16));
  const int64_t w32 = workOf(text(32));
  // Doubling the depth about doubles the work (a second parse per level would square it).
  EXPECT_LT(w16, 3 * w8) << what << ": " << w8 << " " << w16;
  EXPECT_LT(w32, 3 * w16) << what << ": " << w16 << " " << w32;
}

TEST(Nesting, ParenthesesInArrays) {
  expectLinear("[(", [](int n) { return repeat("[(", n) + "1" + repeat(")]", n); });
  expectLinear("[( if", [](int n) { return repeat("[(", n) + "1" + repeat(") if c]", n); });
  expectLinear("[( , ", [](int n) { return repeat("[0, (", n) + "1" + repeat("), 2]", n); });
}

TEST(Nesting, ParenthesesInAttributeLists) {
  auto nestAttributes = [](const std::string& open, const std::string& close) {
    return [open, close](int n) {
      std::string value = "1";
      for (int i = 0; i < n; ++i)
        value = "{a " + open + value + close + ": 1}";
      return value;
    };
  };
  expectLinear("conditional attributes", nestAttributes("@((b: ", ") if c)"));
  expectLinear("enclosed items", nestAttributes("@((b: ", "))"));
  expectLinear("computed names", nestAttributes("@(((k): ", ") if c)"));
}

TEST(Nesting, ParenthesesInBraceLessPairs) {
  expectLinear("conditional pairs", [](int n) { return repeat("(a: ", n) + "1" + repeat(") if c", n); });
  expectLinear("enclosed pairs", [](int n) { return repeat("[(a: ", n) + "1" + repeat(")]", n); });
}

// Whether the text parses as a value, with the parser's limits changed by `adjust`: "" or the
// error text.
std::string errorWithLimits(const std::string& source,
                            const std::function<void(peg::ParserLimits&)>& adjust) {
  GrammarHarness h(source);
  peg::ParserLimits limits;
  adjust(limits);
  h.grammar().setLimits(limits);
  return h.syntaxError(&Grammar::value);
}

const std::string kTooDeep = "failure: The script is nested too deeply to compile.";

// The figures the limits are made for are those of optimised frames; unoptimised and sanitizer
// frames are several times larger, and the stack guard may stop a parse before the limit does.
#ifndef KORVANE_LARGE_FRAMES
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif

// The nesting limit follows the stack: the default thread's 8 MiB hold at least 256 levels of every
// bracket, alone and mixed; far deeper text fails on the guard, and the failed parse stops at the
// limit (it costs no more than the deepest text that parses).
TEST(Nesting, TheLimitFollowsTheStack) {
  struct Case {
    std::string open;
    std::string close;
    int perRepeat; // brackets per repetition of open
  } cases[] = {{"(", ")", 1}, {"[", "]", 1}, {"{a: ", "}", 1}, {"f(", ")", 1}, {"[({a: ", "})]", 3}};
  for (const Case& c : cases) {
    auto text = [&](int n) { return repeat(c.open, n) + "1" + repeat(c.close, n); };
    if (kOptimisedBuild) {
      EXPECT_EQ(errorOf(&Grammar::value, text((256 + c.perRepeat - 1) / c.perRepeat)), "") << c.open;
    }
    EXPECT_EQ(errorOf(&Grammar::value, text(100'000)), kTooDeep) << c.open;
    // The deepest text that parses.
    int low = 1, high = 100'000;
    while (high - low > 1) {
      const int mid = low + (high - low) / 2;
      (errorOf(&Grammar::value, text(mid)).empty() ? low : high) = mid;
    }
    EXPECT_LT(workOf(text(100'000)), 2 * workOf(text(low))) << c.open;
  }
}

// A limit set below the stack's bounds the nesting on its own: each "[(" level counts two levels
// (the parentheses and the expression inside them).
TEST(Nesting, AnExplicitLimitBoundsTheNesting) {
  auto text = [](int n) { return repeat("[(", n) + "1" + repeat(")]", n); };
  auto atMost100 = [](peg::ParserLimits& l) { l.maxNesting = 100; };
  EXPECT_EQ(errorWithLimits(text(49), atMost100), "");
  EXPECT_EQ(errorWithLimits(text(50), atMost100), kTooDeep);
}

// A thread whose stack the system cannot describe still has the guard: the parse assumes a small
// stack below the point where it starts.
TEST(Nesting, AStackTheSystemCannotDescribeIsAssumedSmall) {
  auto undescribed = [](peg::ParserLimits& l) {
    l.describeStack = [](pthread_t, pthread_attr_t*) { return ENOSYS; };
  };
  auto text = [](int n) { return repeat("(", n) + "1" + repeat(")", n); };
  EXPECT_EQ(errorWithLimits(text(100'000), undescribed), kTooDeep);
  // Less than the thread's own 8 MiB allow.
  EXPECT_EQ(errorWithLimits(text(256), undescribed), kTooDeep);
  if (kOptimisedBuild) {
    EXPECT_EQ(errorWithLimits(text(5), undescribed), "");
    EXPECT_EQ(errorOf(&Grammar::value, text(256)), "");
  }
}

// Parses the text as a whole expression on a thread with a 512 KiB stack, the smallest a host may
// give the library: "ok", the syntax-error text, or the failure text.
std::string parseOnSmallStack(const std::string& source) {
  std::string outcome;
  runOnSmallStack([&] {
    const std::string error = GrammarHarness(source).syntaxError(&Grammar::expr);
    outcome = error.empty() ? "ok" : error.substr(0, error.find(" ("));
  });
  return outcome;
}

TEST(Nesting, DeepStructuresEndCleanlyOnASmallStack) {
  const std::string tooDeep = "failure: The script is nested too deeply to compile.";
  struct Case {
    std::string open;
    std::string inner;
    std::string close;
    std::string error; // the syntax error when the parse gets that far
  } cases[] = {
      {"[(", "1", ")]", ""},
      {"[(", "1 ; 2", ")]", "Invalid input ' ', expected ')' for the enclosed expression."},
      {"[", "1", "]", ""},
      {"{a: ", "1", "}", ""},
      {"{a: ", "1 ; 2", "}", "Invalid input ' ', expected `}` or ',' for the object expression."},
      {"a[", "1", "]", ""},
      {"f(", "1", ")", ""},
      {"{a @((b: ", "1", ") if c): 1}", ""},
      {"{a @((b: ", "1 ; 2", ") if c): 1}", "Invalid input ' ', expected ')' for the enclosed expression."},
      {"(a: ", "1", ") if c", ""},
  };
  for (const Case& c : cases) {
    for (int depth : {10, 30, 60, 200, 100'000}) {
      const std::string outcome = parseOnSmallStack(repeat(c.open, depth) + c.inner + repeat(c.close, depth));
      const std::string expected = c.error.empty() ? "ok" : c.error;
      EXPECT_TRUE(outcome == expected || outcome == tooDeep) << c.open << " x " << depth << ": " << outcome;
      if (depth == 100'000) {
        EXPECT_EQ(outcome, tooDeep) << c.open;
      }
      // Shallow texts fit the stack of an optimised build (debug and sanitizer frames are larger).
      if (kOptimisedBuild && depth == 10) {
        EXPECT_EQ(outcome, expected) << c.open;
      }
    }
  }
}

} // namespace
} // namespace korvane::test

// Nested parenthesised text that two rules read at one position (a conditional array element and
// the plain element after it; an attribute, a conditional attribute and an enclosed item) is
// parsed once: the work of a parse grows linearly with the nesting.
#include <functional>

#include "NodeTree.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Rule invocations and repetition steps of parsing the text as a value.
int64_t workOf(const std::string& source, bool* matched = nullptr) {
  GrammarHarness h(source);
  RuleRun r = h.run(&Grammar::value);
  if (matched != nullptr) *matched = r.matched && r.rest.empty();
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
      for (int i = 0; i < n; ++i) value = "{a " + open + value + close + ": 1}";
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

TEST(Nesting, TooDeepNestingFailsOnTheDepthGuard) {
  // Each "[(" level counts two levels against the nesting limit: the parentheses and the
  // expression inside them.
  auto text = [](int n) { return repeat("[(", n) + "1" + repeat(")]", n); };
  EXPECT_EQ(errorOf(&Grammar::value, text(49)), "");
  EXPECT_EQ(errorOf(&Grammar::value, text(50)), "failure: The script is nested too deeply to compile.");
  EXPECT_EQ(errorOf(&Grammar::value, text(5000)), "failure: The script is nested too deeply to compile.");
  // The failed parse stops at the limit: it costs no more than the deepest text that parses.
  EXPECT_LT(workOf(text(5000)), 2 * workOf(text(49)));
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

#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif

TEST(Nesting, DeepStructuresEndCleanlyOnASmallStack) {
  const std::string tooDeep = "failure: The script is nested too deeply to compile.";
  struct Case {
    std::string open;
    std::string inner;
    std::string close;
    std::string error;  // the syntax error when the parse gets that far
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
    for (int depth : {10, 30, 60, 200}) {
      const std::string outcome = parseOnSmallStack(repeat(c.open, depth) + c.inner + repeat(c.close, depth));
      const std::string expected = c.error.empty() ? "ok" : c.error;
      EXPECT_TRUE(outcome == expected || outcome == tooDeep) << c.open << " x " << depth << ": " << outcome;
      // Shallow texts fit the stack of an optimised build (debug and sanitizer frames are larger).
      if (kOptimisedBuild && depth == 10) {
        EXPECT_EQ(outcome, expected) << c.open;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::test

/*
 * Exercises the parser runtime itself: backtracking, the value stack, collected lists, error
 * analysis and the guards against excessive input. Small grammars are defined next to their tests,
 * and some start rules count their runs, because a failed parse may run the start rule again to
 * locate the error and to collect traces. A result is then a success, a syntax error or a failure,
 * and the tests tell the last two apart. Parser state such as the cursor and the stack is checked
 * from inside a running rule, or on a parser kept alive after the run.
 */
#include "peg/Parser.h"

#include <pthread.h>

#include <chrono>
#include <functional>

#include "CalcGrammar.h"
#include "TestSupport.h"
#include "peg/ErrorFormatter.h"
#include "peg/Rules.h"
#include "utils/ThreadStack.h"

namespace korvane::test {
namespace {

using namespace peg;
using parser::SafeStringBasedParserInput;

// A parser whose start rule runs a test's own body, for the primitives.
class Probe : public Parser {
 public:
  using Parser::Parser;
  // Set this before the run, since `start` calls it without a check. It is called again if error
  // analysis repeats the start rule.
  std::function<bool(Probe&)> body;
  // More than one run means that error analysis took place.
  int runs = 0;
  bool start() {
    ++runs;
    return body(*this);
  }
};

// The input, arena and parser end with this call, so checks on them belong inside `body`. The
// result and, on request, the run count are what comes out.
ParseResult probe(const std::u16string& text, std::function<bool(Probe&)> body, int* runs = nullptr) {
  SafeStringBasedParserInput input(text);
  utils::Arena arena;
  Probe p(input, arena);
  p.body = std::move(body);
  ParseResult r = p.runRule(&Probe::start);
  if (runs != nullptr)
    *runs = p.runs;
  return r;
}

TEST(ParserTest, ConstructorRefusesHugeStacks) {
  SafeStringBasedParserInput input(u"");
  utils::Arena arena;
  // 65536 is 2^16, the largest size accepted; the next case is one above it.
  EXPECT_NO_THROW(Probe(input, arena, 16, 65536));
  // A catch block is used because the message is compared as well as the type.
  try {
    Probe(input, arena, 16, 65537);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "requirement failed: `maxValueStackSize` > 2^16 is not supported");
  }
}

TEST(ParserTest, AMatchingRunDeliversTheBottomValueOnce) {
  int runs = 0;
  ParseResult r = probe(
      u"",
      [](Probe& p) {
        EXPECT_EQ(p.cursor(), 0);
        // On empty input the cursor already stands at the end, where the current character reads
        // as U+FFFF.
        EXPECT_EQ(p.cursorChar(), 0xFFFF);
        p.pushValue(Value::integer(1));
        p.pushValue(Value::integer(2));
        return true;
      },
      &runs);
  ASSERT_TRUE(r.succeeded());
  // Two values were pushed, and the one at the bottom of the stack is the result.
  EXPECT_EQ(r.value().asInt(), 1);
  EXPECT_EQ(runs, 1);
}

TEST(ParserTest, MarksRestoreCursorCharacterAndStackSize) {
  probe(u"abx", [](Probe& p) {
    for (int i = 0; i < 3; ++i)
      p.pushValue(Value::integer(i));
    const Mark start = p.saveState();
    // A failed string match does not rewind: "ab" matched and the cursor stays at 2, so whoever
    // tries an alternative must restore a mark first.
    EXPECT_FALSE(p.matchString(u"abc"));
    EXPECT_EQ(p.cursor(), 2);
    for (int i = 0; i < 5; ++i)
      p.pushValue(Value::integer(i));
    p.restoreState(start);
    EXPECT_EQ(p.cursor(), 0);
    EXPECT_EQ(p.cursorChar(), u'a');
    // Five more values made eight, and restoring cuts the stack back to the three present when the
    // mark was taken.
    EXPECT_EQ(p.valueStack().size(), 3);
    p.advance();
    p.advance();
    p.advance();
    const Mark end = p.saveState();
    // Going back and then forward again shows that a mark is not tied to rewinding, and that the
    // current character is reloaded along with the cursor.
    p.restoreState(start);
    p.restoreState(end);
    EXPECT_EQ(p.cursorChar(), 0xFFFF);
    EXPECT_TRUE(p.atEnd());
    return true;
  });
}

// Two values on the stack; the first alternative consumes them, pushes a result and then fails.
class Consumer : public Parser {
 public:
  using Parser::Parser;
  bool start() {
    return rule(u"start", seq(push(Value::integer(1)), push(Value::integer(2)),
                              firstOf(seq(action([](int64_t a, int64_t b) { return a + b; }), 'x'),
                                      action([](int64_t a, int64_t b) { return a * 10 + b; })),
                              EOI));
  }
};

// The failing alternative replaces 1 and 2 by their sum 3 before it misses the 'x'. The second
// must see 1 and 2 again and compute 1 * 10 + 2 = 12; resetting the stack size alone would leave
// the 3 in the bottom slot.
TEST(ParserTest, ValuesTakenByAFailingAlternativeComeBack) {
  SafeStringBasedParserInput input(u"");
  utils::Arena arena;
  Consumer p(input, arena);
  ParseResult r = p.runRule(&Consumer::start);
  ASSERT_TRUE(r.succeeded());
  EXPECT_EQ(r.value().asInt(), 12);
}

TEST(ParserTest, UFFFFInsideTheTextIsAnOrdinaryCharacter) {
  // The character inside the text has the same value as the end marker, so the cursor character
  // cannot tell them apart. `atEnd` and the end-of-input terminal must go by position.
  const std::u16string text = u"a\uFFFFb";
  ParseResult r = probe(text, [](Probe& p) {
    p.advance();
    EXPECT_EQ(p.cursorChar(), 0xFFFF);
    EXPECT_FALSE(p.atEnd());
    EXPECT_FALSE(EOI.parse<Plain>(p));
    EXPECT_TRUE(p.matchNoneOf(u"x"));
    EXPECT_EQ(p.cursor(), 2);
    p.pushValue(Value::integer(p.cursor()));
    return seq('b', EOI).parse<Plain>(p);
  });
  ASSERT_TRUE(r.succeeded());
  // At the real end, the end-of-input terminal matches any number of times and nothing else does.
  probe(u"", [](Probe& p) {
    EXPECT_TRUE(EOI.parse<Plain>(p));
    EXPECT_TRUE(EOI.parse<Plain>(p));
    EXPECT_FALSE(ANY.parse<Plain>(p));
    EXPECT_FALSE(p.matchNoneOf(u"x"));
    // These two name the marker value explicitly and still must not match, because there is no
    // character left to consume. The empty string needs none and matches.
    EXPECT_FALSE(p.matchAnyOf(u"\uFFFF"));
    EXPECT_FALSE(ch(0xFFFF).parse<Plain>(p));
    EXPECT_TRUE(p.matchString(u""));
    return true;
  });
}

TEST(ParserTest, StringBuilderIsNotPartOfTheBacktrackingState) {
  ParseResult r = probe(u"\\n", [](Probe& p) {
    // The first alternative appends the backslash and then fails at 'x'. The cursor goes back but
    // the appended backslash stays, so the result starts with two. In the second, offset -2 is the
    // backslash, the default is the 'n' just matched, and 0 is the character at the cursor, here
    // the end marker.
    bool ok = seq(clearSB(),
                  firstOf(seq('\\', appendSB(), 'x'), seq('\\', 'n', appendSB(-2), appendSB(), appendSB(u'!'),
                                                          appendSB(utils::TextView(u"")), appendSB(0))))
                  .parse<Plain>(p);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.sb(), std::u16string(u"\\\\n!") + char16_t(0xFFFF));
    p.pushValue(Value());
    return ok;
  });
  EXPECT_TRUE(r.succeeded());
}

TEST(ParserTest, CollectingRepetitionsAndOptionalValues) {
  class Lists : public Parser {
   public:
    using Parser::Parser;
    bool item() { return rule(u"item", capture(oneOrMore(cls(CharPredicate::Alpha())))); }
    bool start() {
      // The list and the optional capture each leave one value. The plain `optional` leaves none,
      // which is why the stack holds two values afterwards.
      return rule(u"start", seq(zeroOrMoreValues(KORVANE_PEG_CALL(item), ','),
                                optionalValue(seq(';', capture(ANY))), optional(','), EOI));
    }
  };
  SafeStringBasedParserInput input(u"ab,c,de;!,");
  utils::Arena arena;
  Lists p(input, arena);
  ParseResult r = p.runRule(&Lists::start);
  ASSERT_TRUE(r.succeeded());
  EXPECT_EQ(r.value().as<std::vector<utils::Text>>(), (std::vector<utils::Text>{u"ab", u"c", u"de"}));
  EXPECT_EQ(p.valueStack().size(), 2);
  EXPECT_EQ(p.valueStack()[1].as<std::optional<utils::Text>>(), std::optional<utils::Text>(u"!"));
}

// A long list takes the storage its elements were collected in rather than a copy in the arena of
// values, and stays whole while the next long list is collected after it.
TEST(ParserTest, LongCollectedListsKeepTheirElementsWithoutACopy) {
  class Lists : public Parser {
   public:
    using Parser::Parser;
    bool item() { return rule(u"item", capture(oneOrMore(cls(CharPredicate::Alpha())))); }
    bool items() { return rule(u"items", zeroOrMoreValues(KORVANE_PEG_CALL(item), ',')); }
    bool start() { return rule(u"start", seq(KORVANE_PEG_CALL(items), ';', KORVANE_PEG_CALL(items), EOI)); }
  };
  // The count is even, so index 19998 holds the list's own letter and index 19999 holds "b". The
  // two lists differ in that letter, which lets the checks tell them apart.
  constexpr size_t kItems = 20000;
  std::u16string text;
  for (const char16_t* first : {u"a", u"x"}) {
    for (size_t i = 0; i < kItems; ++i)
      text += (i > 0 ? u"," : u"") + std::u16string(i % 2 == 0 ? first : u"b");
    text += u";";
  }
  // Removes the separator after the second list, because the start rule expects the end of input
  // there.
  text.pop_back();
  SafeStringBasedParserInput input(text);
  utils::Arena arena;
  Lists p(input, arena);
  ParseResult r = p.runRule(&Lists::start);
  ASSERT_TRUE(r.succeeded());
  ASSERT_EQ(p.valueStack().size(), 2);
  // Both lists are read after the whole parse, so damage done to the first while collecting the
  // second would show.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ValueList& list = p.valueStack()[i].asList();
    ASSERT_EQ(list.size(), kItems);
    EXPECT_EQ(list[0].as<utils::Text>(), i == 0 ? u"a" : u"x");
    EXPECT_EQ(list[kItems - 2].as<utils::Text>(), i == 0 ? u"a" : u"x");
    EXPECT_EQ(list[kItems - 1].as<utils::Text>(), u"b");
  }
  // Copying the elements of even one list would need at least this many bytes.
  EXPECT_LT(p.valuesArena().bytesAllocated(), kItems * sizeof(Value));
}

// Repetitions that collect nothing leave an empty list and take nothing from the arena, however
// often a grammar tries them; a list with elements is copied into the arena.
// Lists live in the parser's arena of values, never in the arena of the tree; empty ones take
// nothing from either.
TEST(ParserTest, EmptyCollectedListsTakeNoArenaMemory) {
  class Lists : public Parser {
   public:
    using Parser::Parser;
    bool item() { return rule(u"item", capture(oneOrMore(cls(CharPredicate::Alpha())))); }
    bool items() { return rule(u"items", zeroOrMoreValues(KORVANE_PEG_CALL(item), ',')); }
    bool start() {
      // The action takes the list off the stack and returns nothing, so the loop leaves no values
      // behind and the final list becomes the result.
      auto dropList = action([](const ValueList*) {});
      return rule(u"start",
                  seq(zeroOrMore(seq(KORVANE_PEG_CALL(items), dropList, cls(CharPredicate::Digit()))),
                      KORVANE_PEG_CALL(items), EOI));
    }
  };
  struct Case {
    std::u16string text;
    std::vector<utils::Text> items;
    bool arenaUsed;
  };
  // The ten digits make `items` match emptily before each of them and at the end. In "42ab,c" the
  // loop also collects the letters once, finds no digit after them and backtracks, so the last
  // `items` collects them again.
  for (const Case& c :
       {Case{u"", {}, false}, Case{u"0123456789", {}, false}, Case{u"42ab,c", {u"ab", u"c"}, true}}) {
    SafeStringBasedParserInput input(c.text);
    utils::Arena arena;
    Lists p(input, arena);
    ParseResult r = p.runRule(&Lists::start);
    ASSERT_TRUE(r.succeeded()) << u8(c.text);
    EXPECT_EQ(r.value().as<std::vector<utils::Text>>(), c.items) << u8(c.text);
    EXPECT_EQ(p.valuesArena().bytesAllocated() > 0, c.arenaUsed) << u8(c.text);
    EXPECT_EQ(arena.bytesAllocated(), 0u) << u8(c.text);
  }
}

TEST(ParserTest, FailEndsTheParseWithoutErrorAnalysis) {
  int runs = 0;
  ParseResult r = probe(
      u"ab", [](Probe& p) { return seq('a', fail(u"something else")).parse<Plain>(p); }, &runs);
  ASSERT_TRUE(r.isSyntaxError());
  // One run: `fail` supplies its own message, so the body is not repeated to search for traces.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(r.error().position(), (Position{1, 1, 2}));
  EXPECT_EQ(r.error().principalPosition(), (Position{1, 1, 2}));
  ASSERT_EQ(r.error().traces().size(), 1u);
  // The trace has no frames, just the terminal that carries the message.
  EXPECT_EQ(r.error().traces()[0], RuleTrace({}, Terminal::fail(u"something else")));
}

// Small grammars for the error analysis.
class Analysed : public Parser {
 public:
  using Parser::Parser;
  // The start rules raise this through the comma operator before they match, so repeated runs by
  // the error analysis are counted too. `keyword` is called from another rule and leaves it alone.
  int runs = 0;
  bool quietOnly() { return (++runs, rule(u"start", seq('a', quiet(ch('x'))))); }
  bool quietAndLoud() { return (++runs, rule(u"start", seq('a', firstOf(quiet(ch('x')), ch('y'))))); }
  // For "abcx" the mismatch is at index 3, but the report moves to index 1, where the outer atomic
  // part began, and not to the inner start at index 2.
  bool nestedAtomic() { return (++runs, rule(u"start", seq('a', atomic(seq('b', atomic(seq('c', 'd'))))))); }
  bool negated() { return (++runs, rule(u"start", seq(notPredicate(str(u"ab")), 'x'))); }
  bool seven() { return (++runs, rule(u"start", seq('a', firstOf('b', 'c', 'd', 'e', 'f', 'g', 'h')))); }
  bool two() { return (++runs, rule(u"start", firstOf(seq('a', 'b'), seq('a', 'c')))); }
  // The look-ahead keeps longer words that merely begin with "if" from counting as the keyword.
  bool keyword() { return rule(u"Keyword", seq(str(u"if"), notPredicate(cls(CharPredicate::AlphaNum())))); }
  bool notKeyword() {
    return (++runs, rule(u"start", seq('a', notPredicate(KORVANE_PEG_CALL(keyword)), ANY)));
  }
  bool letters() {
    return (++runs, rule(u"start", seq('a', oneOrMore(cls(CharPredicate::Alpha(), u"Letter")), EOI)));
  }
};

struct Analysis {
  ParseResult result;
  std::string text;
  int runs;
};

// Runs one of the grammars above from the given rule. The text is formatted while the input is
// alive and before the result is moved out.
Analysis analyse(const std::u16string& text, bool (Analysed::*start)(), int traceLimit = 5) {
  SafeStringBasedParserInput input(text);
  utils::Arena arena;
  Analysed p(input, arena);
  p.setErrorTraceCollectionLimit(traceLimit);
  ParseResult r = p.runRule(start);
  std::string formatted = r.isSyntaxError() ? u8(ErrorFormatter().format(r.error(), input)) : "";
  // The analysis mode must be switched off again when the run returns, after a syntax error as
  // well.
  EXPECT_FALSE(p.inErrorAnalysis());
  return Analysis{std::move(r), formatted, p.runs};
}

TEST(ErrorAnalysisTest, SyntaxErrorTexts) {
  // In the negation case the string matches 'a' and stops at 'c', yet the error stays at column 1
  // because mismatches under a look-ahead are not recorded. In the forbidden-rule case "if"
  // matches in full, so both characters are quoted.
  struct Case {
    const char* name;
    bool (Analysed::*start)();
    std::u16string text;
    const char* expected;
  } cases[] = {
      {"only quiet mismatches: reported", &Analysed::quietOnly, u"ab",
       "Invalid input 'b', expected 'x' (line 1, column 2):\n"},
      {"a loud mismatch hides the quiet ones", &Analysed::quietAndLoud, u"ab",
       "Invalid input 'b', expected 'y' (line 1, column 2):\n"},
      {"outermost atomic start", &Analysed::nestedAtomic, u"abcx",
       "Invalid input \"bcx\", expected ~ (line 1, column 2):\n"},
      {"nothing inside a negation is observed", &Analysed::negated, u"ac",
       "Invalid input 'a', expected start (line 1, column 1):\n"},
      {"two alternatives", &Analysed::two, u"ax",
       "Invalid input 'x', expected 'b' or 'c' (line 1, column 2):\n"},
      {"a forbidden rule shows its whole match", &Analysed::notKeyword, u"aif",
       "Invalid input \"if\", expected !keyword (line 1, column 2):\n"},
      {"a named class", &Analysed::letters, u"a1",
       "Invalid input '1', expected Letter (line 1, column 2):\n"},
  };
  for (const auto& c : cases) {
    Analysis a = analyse(c.text, c.start);
    EXPECT_EQ(a.text, c.expected) << c.name;
  }
}

TEST(ErrorAnalysisTest, TraceRunsStopAtTheLimitOrWhenNoMismatchIsLeft) {
  Analysis two = analyse(u"ax", &Analysed::two);
  EXPECT_EQ(two.result.error().traces().size(), 2u);
  // The failed run, then one run that locates the error and one that collects the traces (it ends
  // without a third mismatch).
  EXPECT_EQ(two.runs, 1 + 2);
  EXPECT_EQ(two.result.error().position(), two.result.error().principalPosition());

  // Seven alternatives mismatch at the same position, but the default limit of `analyse` keeps
  // five traces.
  Analysis seven = analyse(u"ax", &Analysed::seven);
  EXPECT_EQ(seven.result.error().traces().size(), 5u);
  EXPECT_EQ(seven.runs, 1 + 2); // the collecting run ends at the fifth trace

  // A limit of zero still needs the run that locates the error, so the position is right although
  // nothing is listed.
  Analysis none = analyse(u"ax", &Analysed::seven, 0);
  EXPECT_TRUE(none.result.error().traces().empty());
  EXPECT_EQ(none.runs, 1 + 1); // nothing to collect
  EXPECT_EQ(none.text, "Invalid input 'x', expected ??? (line 1, column 2):\n");
}

TEST(ErrorAnalysisTest, ValueStackOverflowIsAFailureWithoutAnalysis) {
  int runs = 0;
  ParseResult r = probe(
      u"",
      [](Probe& p) {
        // 2000 values exceed the default stack size. Such a failure is no syntax error, so no
        // second run looks for a position.
        for (int i = 0; i < 2000; ++i)
          p.pushValue(Value::integer(i));
        return true;
      },
      &runs);
  ASSERT_TRUE(r.isFailure());
  EXPECT_EQ(r.failure().kind, ParseFailureKind::ValueStackOverflow);
  EXPECT_EQ(runs, 1);
  ParseResult fault = probe(u"", [](Probe& p) {
    // Taking a value from an empty stack is a mistake in the grammar and not in the input, and is
    // reported under a kind of its own.
    p.valueStack().pop();
    return true;
  });
  ASSERT_TRUE(fault.isFailure());
  EXPECT_EQ(fault.failure().kind, ParseFailureKind::GrammarFault);
}

// ---- guards ----

ParseResult parseCalcOnSmallStack(const std::string& source, size_t stackBytes = 512 * 1024) {
  std::optional<ParseResult> result;
  test::runOnSmallStack(
      [&] {
        SafeStringBasedParserInput input(u16(source));
        utils::Arena arena;
        CalcGrammar g(input, arena);
        result = g.parse();
      },
      stackBytes);
  return *result;
}

TEST(GuardTest, DeepNestingFailsCleanlyOnA512KiBStack) {
  // The texts recurse through parentheses and through unary minus. The third never closes its
  // parentheses, yet the depth guard ends the parse before the missing ')' could matter.
  for (const std::string& deep : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                  std::string(100000, '-') + "1", std::string(100000, '(')}) {
    ParseResult r = parseCalcOnSmallStack(deep);
    ASSERT_TRUE(r.isFailure());
    EXPECT_EQ(r.failure().kind, ParseFailureKind::NestingTooDeep);
    EXPECT_EQ(u8(r.failure().message), "The script is nested too deeply to compile.");
  }
  // Within the nesting a 512 KiB stack allows; frames of sanitizer and unoptimised builds are
  // several times larger, so there the shallower texts get the default thread's stack.
#ifdef KORVANE_LARGE_FRAMES
  constexpr size_t kShallowStack = 8 * 1024 * 1024;
#else
  constexpr size_t kShallowStack = 512 * 1024;
#endif
  constexpr size_t kFits = 30;
  ParseResult ok =
      parseCalcOnSmallStack(std::string(kFits, '(') + "1" + std::string(kFits, ')'), kShallowStack);
  ASSERT_TRUE(ok.succeeded()) << u8(ok.failure().message);
  EXPECT_EQ(ok.value().asInt(), 1);
  // A nesting error in a shallower text is still a syntax error, found by the error analysis.
  ParseResult unclosed = parseCalcOnSmallStack(std::string(kFits, '(') + "1", kShallowStack);
  EXPECT_TRUE(unclosed.isSyntaxError());
}

// Every level tries its inner part three times: without memoisation the work grows as 3^depth.
class Exponential : public Parser {
 public:
  using Parser::Parser;
  // Chooses between memoised and plain calls of `b`; the alternatives and their order are the same
  // in both.
  bool memo = false;
  bool start() { return rule(u"start", seq(KORVANE_PEG_CALL(a), EOI)); }
  // The three alternatives call `b` at the same position. When neither 'x' nor 'y' follows, the
  // first two throw away a complete match, and the third repeats it.
  bool a() {
    return memo ? rule(u"a", firstOf(seq(KORVANE_PEG_MEMO(b), 'x'), seq(KORVANE_PEG_MEMO(b), 'y'),
                                     KORVANE_PEG_MEMO(b)))
                : rule(u"a", firstOf(seq(KORVANE_PEG_CALL(b), 'x'), seq(KORVANE_PEG_CALL(b), 'y'),
                                     KORVANE_PEG_CALL(b)));
  }
  // 'n' counts as 0 and each pair of parentheses adds 1, so the value equals the nesting depth.
  bool b() {
    return rule(u"b", firstOf(seq('(', KORVANE_PEG_CALL(a), ')', action([](int64_t v) { return v + 1; })),
                              seq('n', push(Value::integer(0)))));
  }
};

struct ExpOutcome {
  ParseResult result;
  std::string text;
  int64_t work;
};

// The work is read after the run and includes what the error analysis spent, if there was any.
ExpOutcome parseExponential(const std::string& source, bool memo) {
  SafeStringBasedParserInput input(u16(source));
  utils::Arena arena;
  Exponential p(input, arena);
  p.memo = memo;
  ParseResult r = p.runRule(&Exponential::start);
  std::string text = r.isSyntaxError() ? u8(ErrorFormatter().format(r.error(), input)) : "";
  return ExpOutcome{std::move(r), text, p.workDone()};
}

TEST(GuardTest, ExponentialBacktrackingEndsAtTheWorkBudget) {
  // CPU time of the thread is measured, so a busy machine does not make the limit fail.
  const auto begin = threadCpuTime();
  const std::string source = std::string(30, '(') + "n" + std::string(30, ')');
  ExpOutcome e = parseExponential(source, false);
  ASSERT_TRUE(e.result.isFailure());
  EXPECT_EQ(e.result.failure().kind, ParseFailureKind::WorkBudgetExceeded);
  // The source has 30 + 1 + 30 = 61 characters, and the budget counts one position more for the
  // end. The last 1 is the unit of work that went over the budget.
  EXPECT_EQ(e.work, ParserLimits{}.workBase + ParserLimits{}.workPerChar * (61 + 1) + 1);
  EXPECT_LT(threadCpuTime() - begin, std::chrono::seconds(20));
}

TEST(GuardTest, MemoisationMakesTheSameGrammarLinear) {
  const std::string source = std::string(30, '(') + "n" + std::string(30, ')');
  ExpOutcome e = parseExponential(source, true);
  ASSERT_TRUE(e.result.succeeded());
  EXPECT_EQ(e.result.value().asInt(), 30);
  // Plain calls exhaust the budget on this same source, so a bound this low shows that results are
  // being reused.
  EXPECT_LT(e.work, 1000);
  // Memoised and plain runs agree on values and on every syntax error text.
  for (const char* s : {"((n))", "((n)", "((n)))", "((x))", "(", "((n)y", "(n)x)"}) {
    ExpOutcome plain = parseExponential(s, false);
    ExpOutcome memo = parseExponential(s, true);
    ASSERT_EQ(plain.result.kind(), memo.result.kind()) << s;
    EXPECT_EQ(plain.text, memo.text) << s;
    if (plain.result.succeeded()) {
      EXPECT_EQ(plain.result.value().asInt(), memo.result.value().asInt()) << s;
    }
  }
}

} // namespace
} // namespace korvane::test

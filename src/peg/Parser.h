// The parser core under the grammar: the cursor over the input, the value stack, backtracking
// marks, the hooks through which the error analysis watches a re-run, the guards that bound the
// depth and the work of a parse, memoisation, and the run driver.
//
// Rules are member functions of a parser subclass that return whether they matched; what a rule
// produces lives on the value stack. A rule is written once, as a parsing expression (Rules.h),
// and compiled twice: a plain form that only matches, and a tracing form for the error-analysis
// re-runs of a failed parse. A parse that succeeds runs only the plain forms.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "parser/SafeStringBasedParserInput.h"
#include "peg/ParseError.h"
#include "peg/RuleTrace.h"
#include "peg/Value.h"
#include "peg/ValueStack.h"
#include "utils/Arena.h"
#include "utils/FunctionRef.h"
#include "utils/LargePages.h"
#include "utils/Text.h"
#include "utils/ThreadStack.h"

namespace korvane::peg {

// The two compilations of a rule body.
struct Plain {
  static constexpr bool tracing = false;
};
struct Tracing {
  static constexpr bool tracing = true;
};

// ---- control signals (they carry no call stack) ----

// The part after a cut mismatched: the run fails without trying other alternatives.
struct CutError {};
// `fail(text)`: ends the whole parse with a syntax error that expects `expected`.
class Fail : public std::exception {
 public:
  explicit Fail(utils::Text expected) : expected(std::move(expected)) {}
  const char* what() const noexcept override { return "parse failed"; }
  utils::Text expected;
};
// Ends the trace-collecting run once it holds as many traces as the analysis reports.
struct TracesComplete {};

// Failures of a parse that are not syntax errors.
enum class ParseFailureKind : uint8_t {
  NestingTooDeep,     // the nesting limit or the stack reserve was reached
  WorkBudgetExceeded, // more rule invocations than the input's work budget
  ValueStackOverflow, // more values pending than the value stack holds
  GrammarFault,       // a rule misused the value stack or a re-run behaved unlike the first run
};

struct ParseFailure {
  ParseFailureKind kind;
  utils::Text message;
};

// Raised by the guards; the run driver turns it into a ParseFailure.
class LimitExceeded : public std::exception {
 public:
  explicit LimitExceeded(ParseFailureKind kind) : kind(kind) {}
  const char* what() const noexcept override { return "parse limit exceeded"; }
  ParseFailureKind kind;
};

// The outcome of Parser::run: the start rule's value, a syntax error, or a failure.
class ParseResult {
 public:
  enum class Kind : uint8_t { Success, SyntaxError, Failure };

  static ParseResult success(Value v) {
    ParseResult r(Kind::Success);
    r.value_ = v;
    return r;
  }
  static ParseResult syntaxError(ParseError e) {
    ParseResult r(Kind::SyntaxError);
    r.error_.emplace(std::move(e));
    return r;
  }
  static ParseResult failed(ParseFailure f) {
    ParseResult r(Kind::Failure);
    r.failure_.emplace(std::move(f));
    return r;
  }

  Kind kind() const { return kind_; }
  bool succeeded() const { return kind_ == Kind::Success; }
  bool isSyntaxError() const { return kind_ == Kind::SyntaxError; }
  bool isFailure() const { return kind_ == Kind::Failure; }
  const Value& value() const { return value_; }
  const ParseError& error() const { return *error_; }
  const ParseFailure& failure() const { return *failure_; }

 private:
  explicit ParseResult(Kind kind) : kind_(kind) {}
  Kind kind_;
  Value value_;
  std::optional<ParseError> error_;
  std::optional<ParseFailure> failure_;
};

// The state of one error-analysis re-run. A failed parse is analysed in two re-runs, which follow
// the path of the failed parse exactly (the phase only watches):
// - locating: the principal error index (the furthest cursor any terminal reached), the reported
//   error index (the start of the furthest outermost atomic rule in which something mismatched, else
//   the principal index) and whether every mismatch at or after the principal index lies inside a
//   quiet rule (then the report includes quiet rules);
// - collecting: a trace of each of the first few mismatches at or after the reported index, taken
//   from the stack of open constructs when the mismatch happens.
struct ErrorAnalysisPhase {
  enum class Kind : uint8_t {
    None,
    LocatingError,
    CollectingRuleTraces,
  };
  Kind kind = Kind::None;
  int32_t maxCursor = 0;                   // locating
  int32_t currentAtomicStart = INT32_MIN;  // locating
  int32_t maxAtomicErrorStart = INT32_MIN; // locating
  bool inQuiet = false;                    // locating
  int32_t maxUnquietMismatch = -1;         // locating: furthest mismatch outside every quiet rule
  int32_t minErrorIndex = 0;               // collecting
  bool reportQuiet = false;                // collecting
  int32_t errorMismatches = 0;             // collecting
  int32_t traceLimit = 0;                  // collecting

  // What a locating run found.
  int32_t principalErrorIndex() const { return maxCursor; }
  int32_t reportedErrorIndex() const { return maxAtomicErrorStart >= 0 ? maxAtomicErrorStart : maxCursor; }
  bool reportsQuiet() const { return maxUnquietMismatch < maxCursor; }
};

// A backtracking mark: cursor, value-stack size and journal position. Plain data; taking and
// restoring one allocates nothing.
struct Mark {
  int32_t cursor;
  int32_t stackSize;
  uint32_t journal;
};

// Bounds on one parse. The work budget counts rule invocations and repetition steps over all the
// runs of a parse (the error analysis included): base + perChar * (input length + 1).
// The nesting of the grammar's recursive entry rules follows the stack: one level per
// utils::kStackPerNestingLevel bytes left above the reserve when the parse starts.
struct ParserLimits {
  // A further bound on the nesting, below the one the stack sets.
  int32_t maxNesting = INT32_MAX;
  int64_t workBase = 1'000'000;
  int64_t workPerChar = 2'000;
  // Stack space kept free below the deepest rule (and at most a quarter of the thread's stack).
  size_t stackReserve = kParserStackReserve;
  // Describes the calling thread's stack; null for the system's description (pthread_getattr_np).
  utils::StackDescriber describeStack = nullptr;
  // The error analysis runs each repetition step in the plain form first and keeps the outcome
  // where the step read nothing the analysis observes (false: every step runs traced; the errors
  // are the same either way).
  bool plainStepsInAnalysis = true;
  // Plain forms take the grammar's short cuts: parts that cannot match at the current character
  // are not run, and names and white space are read in one scan (false: every rule runs its
  // expression; the outcome is the same either way).
  bool plainShortCuts = true;

  static constexpr size_t kParserStackReserve = 128 * 1024;
};

class Parser {
 public:
  static constexpr char16_t kEndOfInputChar = 0xFFFF;

  // Value-stack sizes: the grammar starts at 16 and lets the stack grow to 65,536, the largest
  // maximum (one above it is refused with std::invalid_argument). Nodes are made in `arena`. Lists
  // and copied texts that rules push are read only by the actions of this parse, so they live in an
  // arena of the parser's own and go with it, instead of staying in `arena` as long as the tree (in
  // the error analysis, both live in an arena of the analysis run: see startRun).
  Parser(const parser::SafeStringBasedParserInput& input, utils::Arena& arena,
         int32_t initialValueStackSize = 16, int32_t maxValueStackSize = 1024);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  virtual ~Parser();

  // ---- state ----
  const parser::SafeStringBasedParserInput& input() const { return input_; }
  utils::Arena& arena() const { return *arena_; }
  // Where lists and copied texts are made now (for measurements).
  const utils::Arena& valuesArena() const { return *values_; }
  int32_t cursor() const { return cursor_; }
  char16_t cursorChar() const { return cursorChar_; }
  // The input character before the cursor.
  char16_t lastChar() const { return input_.charAt(cursor_ - 1); }
  ValueStack& valueStack() { return stack_; }
  const ValueStack& valueStack() const { return stack_; }
  // True in the tracing form of the error-analysis runs (not in their plain steps: stepPlainFirst).
  bool inErrorAnalysis() const { return phase_.kind != ErrorAnalysisPhase::Kind::None; }
  // A plain step of an error-analysis run is running (see stepPlainFirst).
  bool inPlainStep() const { return plainStep_; }
  // The plain form runs and may take the grammar's short cuts (ParserLimits::plainShortCuts).
  bool takesShortCuts() const {
    return phase_.kind == ErrorAnalysisPhase::Kind::None && limits_.plainShortCuts;
  }
  const ErrorAnalysisPhase& phase() const { return phase_; }
  // End of input is the real end of the text; a U+FFFF inside it is an ordinary character.
  bool atEnd() const { return cursor_ >= length_; }
  // The current character is c (never true at the end of input).
  bool charIs(char16_t c) const { return cursorChar_ == c && (c != kEndOfInputChar || cursor_ < length_); }

  int32_t errorTraceCollectionLimit() const { return traceLimit_; }
  void setErrorTraceCollectionLimit(int32_t limit) { traceLimit_ = limit; }
  const ParserLimits& limits() const { return limits_; }
  void setLimits(const ParserLimits& limits) { limits_ = limits; }
  // Rule invocations and repetition steps counted so far in the current parse.
  int64_t workDone() const { return work_; }

  // ---- matching ----
  bool advance() {
    if (cursor_ < length_) {
      ++cursor_;
      cursorChar_ = cursor_ < length_ ? text_[cursor_] : kEndOfInputChar;
    }
    return true;
  }
  // Moves the cursor forward to `index` (at most the end): a short cut read the text up to it.
  void skipTo(int32_t index) {
    cursor_ = index < length_ ? index : length_;
    cursorChar_ = cursor_ < length_ ? text_[cursor_] : kEndOfInputChar;
  }
  bool matchString(utils::TextView s, size_t ix = 0) {
    for (size_t i = ix; i < s.size(); ++i) {
      if (!charIs(s[i]))
        return false;
      advance();
    }
    return true;
  }
  // The tracing form: raises the maximum cursor after each character and starts a trace at a
  // mismatch when the phase asks for one.
  bool matchStringWrapped(utils::TextView s, size_t ix = 0);
  bool matchAnyOf(utils::TextView s, size_t ix = 0) {
    if (atEnd())
      return false;
    for (size_t i = ix; i < s.size(); ++i)
      if (s[i] == cursorChar_)
        return advance();
    return false;
  }
  bool matchNoneOf(utils::TextView s, size_t ix = 0) {
    if (atEnd())
      return false;
    for (size_t i = ix; i < s.size(); ++i)
      if (s[i] == cursorChar_)
        return false;
    return advance();
  }

  // ---- values ----
  bool pushValue(Value v) {
    stack_.push(v);
    return true;
  }
  // Pushes an action's result: nothing for void, each element of a tuple, else one value.
  template <class T> void pushResult(T&& result);
  template <class T> Value toValue(T&& v);
  // A text copied into the values' arena (it lives as long as the parser).
  Value textValue(utils::TextView t);
  // A list of values copied into the values' arena (it lives as long as the parser).
  Value listValue(const Value* items, size_t n);
  // The list of the values a collecting repetition gathered in the scratch from `start` on, which
  // leaves the scratch at `start`. A long list gathered from the scratch's start takes the scratch's
  // storage as it is (the scratch starts anew): no copy, and no second list of that size resident
  // beside it while the tree is built from it.
  Value collectedList(size_t start);
  // Pops the top value as T (see Value::as).
  template <class T> T pop() { return stack_.pop().template as<T>(); }

  // ---- marks ----
  // Restoring a raw mark resets the cursor, the current character and the value-stack size; the
  // values that were popped since come back only for marks taken through MarkScope.
  // Every move of the cursor back passes here, so the furthest cursor of a stretch of the run is
  // the furthest one seen when restoring (or the present one): `reach_` keeps it.
  Mark saveState() const { return Mark{cursor_, stack_.size(), stack_.journalSize()}; }
  // Most restores follow an alternative that mismatched where it began: they cost a few compares.
  [[gnu::always_inline]] void restoreState(const Mark& m) {
    if (cursor_ != m.cursor) {
      if (cursor_ > reach_)
        reach_ = cursor_;
      cursor_ = m.cursor;
      cursorChar_ = cursor_ < length_ ? text_[cursor_] : kEndOfInputChar;
    }
    stack_.restore(m.stackSize, m.journal);
  }

  // A plain-form short cut looked at the input up to `end` instead of running a part whose tracing
  // form would read no further: a plain step counts that text as read.
  void lookedAhead(int32_t end) {
    if (end > reach_)
      reach_ = end;
  }

  // ---- string builder ----
  utils::Text& sb() { return sb_; }

  // ---- error-analysis hooks ----
  bool updateMaxCursor() {
    if (phase_.kind == ErrorAnalysisPhase::Kind::LocatingError && cursor_ > phase_.maxCursor)
      phase_.maxCursor = cursor_;
    return true;
  }
  // Reports a mismatch at the cursor to the phase. True when the current run collects a trace of
  // this mismatch: the caller then records it with recordTrace and goes on as after any mismatch.
  bool registerMismatch();
  // Records the trace of the mismatch just registered: the open constructs, then `prefix` (the
  // failing primitive's own frames) and the terminal. Raises TracesComplete with the last trace.
  void recordTrace(std::vector<NonTerminal> prefix, Terminal terminal);
  void recordTrace(Terminal terminal) { recordTrace({}, std::move(terminal)); }
  // Parts that plain runs skip or read in one step, in the error-analysis runs. The caller skips a
  // part whose terminals would all mismatch at the cursor (`quiet`: inside a quiet construct of the
  // part): the phase takes those mismatches as if they had happened. False when the current run
  // must run the part instead, because it takes traces of mismatches there.
  bool skipMismatchingPart(bool quiet);
  // The caller read a part inside a quiet construct from `start` to the cursor in one step: the
  // phase takes the characters and the mismatches the part reads them with (all between `start`
  // and the cursor). False when the current run must read the part a character at a time (the
  // caller then puts the cursor back to `start`).
  bool readQuietPartAtOnce(int32_t start);
  bool enterAtomic(int32_t start);
  void exitAtomic(bool saved);
  int32_t enterQuiet();
  void exitQuiet(int32_t saved);
  ErrorAnalysisPhase::Kind enterNotPredicate() {
    auto saved = phase_.kind;
    phase_.kind = ErrorAnalysisPhase::Kind::None;
    return saved;
  }
  void exitNotPredicate(ErrorAnalysisPhase::Kind saved) { phase_.kind = saved; }

  // Runs `body` as an open construct of kind `kind` (or named `name`) that begins at the cursor:
  // the traces recorded meanwhile include its frame.
  template <class F> bool traceFrame(FrameKind kind, F&& body) {
    OpenFrames open(*this, kind, nullptr);
    return body();
  }
  template <class F> bool traceNamedFrame(const char16_t* name, F&& body) {
    OpenFrames open(*this, FrameKind::Named, name);
    return body();
  }

  // ---- guards ----
  // One unit of work: a rule invocation or a repetition step.
  void countWork() {
    if (++work_ > workLimit_) [[unlikely]]
      throw LimitExceeded(ParseFailureKind::WorkBudgetExceeded);
  }
  // The units of the parts a short cut skipped, counted as they would have counted.
  void countWork(int64_t units) {
    work_ += units;
    if (work_ > workLimit_) [[unlikely]]
      throw LimitExceeded(ParseFailureKind::WorkBudgetExceeded);
  }
  void checkStack() {
    if (utils::stackPointer() < stackLimit_) [[unlikely]]
      throw LimitExceeded(ParseFailureKind::NestingTooDeep);
  }
  // Nesting of the grammar's recursive entry rules (see `nested` in Rules.h).
  void enterNesting() {
    if (++depth_ > nestingLimit_) [[unlikely]] {
      --depth_;
      throw LimitExceeded(ParseFailureKind::NestingTooDeep);
    }
    checkStack();
  }
  void exitNesting() { --depth_; }
  int32_t nestingDepth() const { return depth_; }
  // The nesting the current parse allows (set when it starts).
  int32_t nestingLimit() const { return nestingLimit_; }

  // ---- rules ----
  // The body of a rule method: counts the invocation, checks the stack, and runs the expression's
  // plain form, or in an error-analysis run its tracing form inside the rule's RuleCall and Named
  // frames (`name` is the rule's display name).
  template <class E> bool rule(const char16_t* name, const E& expr) {
    countWork();
    checkStack();
    if (phase_.kind == ErrorAnalysisPhase::Kind::None) [[likely]]
      return expr.template parse<Plain>(*this);
    return tracedRule(name, expr);
  }

  // One step of a repetition in an error-analysis run: `plainStep` and `tracedStep` are the
  // step's plain and tracing forms. The plain form runs first (as in a parse that succeeds); its
  // outcome is kept when the step read nothing at or after the
  // index from which the run observes the input, else the state goes back and the tracing form
  // runs. See analyse for why the errors stay the same.
  template <class P, class T> bool stepPlainFirst(const P& plainStep, const T& tracedStep);

  // Calls a rule through the memo table: the outcome of `call` at this position (matched or not,
  // end cursor, the values it left) is recorded once and replayed on later calls at the same
  // position in the same run. `id` identifies the rule. A rule that pops values it did not push
  // is not recorded.
  template <class F> bool memoized(const void* id, F&& call);

  // ---- run driver ----
  // Runs a start rule over the whole input and, when it fails, the error analysis.
  template <class G> ParseResult runRule(bool (G::*start)()) {
    return runStart([this, start] { return (static_cast<G*>(this)->*start)(); });
  }
  ParseResult runStart(utils::FunctionRef<bool()> start);

  // The texts of the failures.
  static utils::Text failureMessage(ParseFailureKind kind);

 protected:
  // Called before every run over the input (the plain run and each error-analysis run): a
  // subclass forgets here what it keeps between rule calls of one run. The error-analysis runs
  // build their values in an arena of their own that goes when the run ends, so nothing of an
  // earlier run may be used in a later one.
  virtual void startRun() {}

 private:
  // A construct open in a trace-collecting run (only that run keeps them).
  struct OpenFrame {
    FrameKind kind;
    const char16_t* name; // of a Named frame
    int32_t start;
  };
  // Opens a frame for the life of a C++ scope (a rule call opens its name and its call at once).
  class OpenFrames {
   public:
    OpenFrames(Parser& p, FrameKind kind, const char16_t* name, bool ruleCall = false) : p_(p) {
      if (p.phase_.kind != ErrorAnalysisPhase::Kind::CollectingRuleTraces)
        return;
      p.frames_.push_back(OpenFrame{kind, name, p.cursor_});
      count_ = 1;
      if (ruleCall) {
        p.frames_.push_back(OpenFrame{FrameKind::RuleCall, nullptr, p.cursor_});
        count_ = 2;
      }
    }
    OpenFrames(const OpenFrames&) = delete;
    OpenFrames& operator=(const OpenFrames&) = delete;
    ~OpenFrames() { p_.frames_.resize(p_.frames_.size() - count_); }

   private:
    Parser& p_;
    size_t count_ = 0;
  };

  template <class E> [[gnu::noinline]] bool tracedRule(const char16_t* name, const E& expr) {
    OpenFrames open(*this, FrameKind::Named, name, true);
    return expr.template parse<Tracing>(*this);
  }

  // Plain steps (stepPlainFirst).
  struct PlainStepState {
    ErrorAnalysisPhase::Kind kind;
    int32_t reach;
    int64_t work;
    int64_t workLimit;
    size_t scratchSize;
  };
  // The index at or after which the current run observes a step's reading; INT32_MIN when it
  // takes no plain steps.
  int32_t plainStepLimit() const;
  PlainStepState beginPlainStep();
  // Runs the plain form; false when it raised anything (a cut, a failure, a limit...): the tracing
  // form then runs and meets the same, unless the run ends before.
  bool runPlainStep(bool (*step)(const void*), const void* context, bool& matched);
  // Ends a plain step; true when its outcome is kept.
  bool endPlainStep(const PlainStepState& saved, bool completed, int32_t limit);
  void undoPlainStep(const PlainStepState& saved);
  // The locating run measured indices that lie above everything its kept plain steps read.
  bool locatingRunExact() const;

  enum class RunOutcome : uint8_t { Matched, Mismatched };
  RunOutcome runOnce(utils::FunctionRef<bool()> start, const ErrorAnalysisPhase& phase);
  ParseResult analyse(utils::FunctionRef<bool()> start);
  void prepareLimits();

  // memoisation
  struct MemoKey {
    const void* id;
    int32_t position;
    uint32_t context;
    bool operator==(const MemoKey&) const = default;
  };
  struct MemoEntry {
    bool matched;
    int32_t end;
    uint32_t valuesBegin;
    uint32_t valuesCount;
    int32_t effect; // what the call did to the error-analysis phase (locating: index into locatingEffects_)
  };
  // What a call did in a locating run: the furthest cursor, the atomic start it raised (inside an
  // open atomic rule: 1 when something mismatched, else 0) and the furthest unquiet mismatch.
  struct LocatingEffect {
    int32_t maxCursor;
    int32_t atomic;
    int32_t unquiet;
  };
  // Open addressing with linear probing over a power-of-two array: one probe sequence per look-up,
  // no allocation per entry. Reserved from the input when a run starts (for fewer entries than most
  // scripts make: a table the parse does not fill costs memory for nothing); grows at half load.
  class MemoTable {
   public:
    MemoTable() = default;
    // The slots may be the table's own: not copyable, not movable.
    MemoTable(const MemoTable&) = delete;
    MemoTable& operator=(const MemoTable&) = delete;
    // Empties the table, keeping room for about `expected` entries.
    void reset(size_t expected);
    // The entry of the key, if there is one.
    bool find(const MemoKey& key, MemoEntry& out) const;
    void put(const MemoKey& key, const MemoEntry& entry);

   private:
    // A key and its entry in 32 bytes: the context (below 8), the outcome and the count of values
    // (at most the value stack's maximum size) share one word.
    struct Slot {
      const void* id = nullptr; // null: empty
      int32_t position = 0;
      int32_t end = 0;
      uint32_t valuesBegin = 0;
      int32_t effect = 0;
      uint32_t packed = 0; // valuesCount << 4 | context << 1 | matched

      bool holds(const MemoKey& key) const {
        return id == key.id && position == key.position && ((packed >> 1) & 7u) == key.context;
      }
    };
    static_assert(sizeof(Slot) == 32);
    size_t indexOf(const MemoKey& key) const;
    void grow();
    // The smallest table is the table's own (a short parse asks the allocator for none); a larger
    // one lives in `heap_`.
    static constexpr size_t kInlineSlots = 16;
    Slot* slots_ = inline_;
    size_t capacity_ = kInlineSlots; // a power of two
    std::vector<Slot, utils::LargePageAllocator<Slot>> heap_;
    Slot inline_[kInlineSlots];
    size_t used_ = 0;
  };
  uint32_t memoContext() const;
  // Starts measuring the phase effect of a call; endProbe restores the outer measure and returns the
  // call's effect as a memo entry keeps it.
  LocatingEffect beginProbe();
  int32_t endProbe(const LocatingEffect& saved);
  bool replayable(const MemoEntry& e) const;
  void replay(const MemoEntry& e);
  void store(const MemoKey& key, bool matched, int32_t stackStart, int32_t effect);

  const parser::SafeStringBasedParserInput& input_;
  utils::Arena* arena_;
  // Where lists and copied texts are made: the parser's own arena, or the analysis run's.
  utils::Arena ownValues_;
  utils::Arena* values_ = &ownValues_;
  const char16_t* text_;
  int32_t length_ = -1;
  int32_t cursor_ = 0;
  char16_t cursorChar_ = kEndOfInputChar;
  ValueStack stack_;
  ErrorAnalysisPhase phase_;
  int32_t traceLimit_ = 5;
  utils::Text sb_;

  ParserLimits limits_;
  int64_t work_ = 0;
  int64_t workLimit_ = INT64_MAX;
  uintptr_t stackLimit_ = 0;
  int32_t nestingLimit_ = 0;
  int32_t depth_ = 0;

  // Plain steps: the furthest cursor (see restoreState); the first run's furthest cursor and work;
  // the work of rejected plain steps in this parse (bounded by the first run's work, so a deep
  // nest around the error cannot make the analysis quadratic: a plain step stops, rejected, when
  // it would pass the bound); the furthest cursor of the steps
  // the locating run kept; whether the current run takes no plain steps.
  bool plainStep_ = false;
  int32_t reach_ = 0;
  int32_t firstRunReach_ = 0;
  int64_t firstRunWork_ = 0;
  int64_t rejectedStepWork_ = 0;
  int32_t keptStepReach_ = -1;
  bool plainStepsOff_ = false;
  utils::Text sbSaved_;

  MemoTable memo_;
  std::vector<Value> memoValues_;
  std::vector<LocatingEffect> locatingEffects_;
  std::vector<OpenFrame> frames_;
  std::vector<RuleTrace> traces_;

 public:
  // Scratch space of the collecting repetitions (their elements wait here, not on the stack). A
  // repetition of a million elements grows it to tens of MiB by doubling: its large blocks are
  // mappings of their own, so that each grown-out copy goes back to the system at once.
  using CollectScratch = std::vector<Value, utils::LargePageAllocator<Value>>;
  CollectScratch& collectScratch() { return scratch_; }

 private:
  CollectScratch scratch_;
  // The storage of long collected lists, taken over from the scratch; kept while the parser lives,
  // as the values' arena is (an analysis run drops those of the run before, with its arena).
  std::vector<CollectScratch> keptLists_;
};

// A backtracking mark that lives for a C++ scope. While it lives, values popped from below its
// stack size are journaled, so restore() brings them back.
class MarkScope {
 public:
  [[gnu::always_inline]] explicit MarkScope(Parser& p) : p_(p) {
    m_.journal = p.valueStack().beginMark(outer_);
    m_.cursor = p.cursor();
    m_.stackSize = p.valueStack().size();
  }
  MarkScope(const MarkScope&) = delete;
  MarkScope& operator=(const MarkScope&) = delete;
  [[gnu::always_inline]] ~MarkScope() { p_.valueStack().endMark(outer_, m_.journal); }

  [[gnu::always_inline]] void restore() { p_.restoreState(m_); }
  // Moves the mark to the present state.
  void retake() {
    m_.journal = p_.valueStack().retakeMark(outer_, m_.journal);
    m_.cursor = p_.cursor();
    m_.stackSize = p_.valueStack().size();
  }
  const Mark& mark() const { return m_; }

 private:
  Parser& p_;
  Mark m_{};
  int32_t outer_ = 0;
};

// ---- templates ----

template <class T> Value Parser::toValue(T&& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Value>) {
    return v;
  } else if constexpr (std::is_same_v<U, utils::Text>) {
    return textValue(v);
  } else if constexpr (std::is_same_v<U, utils::TextView>) {
    return Value::text(v);
  } else if constexpr (std::is_same_v<U, bool>) {
    return Value::boolean(v);
  } else if constexpr (std::is_same_v<U, char16_t>) {
    return Value::character(v);
  } else if constexpr (std::is_integral_v<U>) {
    return Value::integer(static_cast<int64_t>(v));
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return Value::node(nullptr);
  } else if constexpr (detail::IsOptional<U>::value) {
    return v.has_value() ? toValue(*v).present() : Value::absent();
  } else if constexpr (detail::IsVector<U>::value) {
    std::vector<Value> items;
    items.reserve(v.size());
    for (auto& x : v)
      items.push_back(toValue(x));
    return listValue(items.data(), items.size());
  } else if constexpr (std::is_same_v<U, const ValueList*> || std::is_same_v<U, ValueList*>) {
    return Value::list(v);
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_base_of_v<parser::ast::AstNode, P>) {
      return Value::node(const_cast<parser::ast::AstNode*>(static_cast<const parser::ast::AstNode*>(v)));
    } else {
      return Value::object(v);
    }
  } else {
    static_assert(sizeof(U) == 0, "no value conversion for this type");
  }
}

template <class T> void Parser::pushResult(T&& result) {
  using U = std::remove_cvref_t<T>;
  if constexpr (detail::IsTuple<U>::value) {
    std::apply([this](auto&&... xs) { (stack_.push(toValue(std::forward<decltype(xs)>(xs))), ...); },
               std::forward<T>(result));
  } else {
    stack_.push(toValue(std::forward<T>(result)));
  }
}

template <class P, class T> bool Parser::stepPlainFirst(const P& plainStep, const T& tracedStep) {
  const int32_t limit = plainStepLimit();
  if (cursor_ >= limit)
    return tracedStep();
  MarkScope mark(*this);
  const PlainStepState saved = beginPlainStep();
  bool matched = false;
  const bool completed =
      runPlainStep([](const void* step) { return (*static_cast<const P*>(step))(); }, &plainStep, matched);
  if (endPlainStep(saved, completed, limit))
    return matched;
  mark.restore();
  undoPlainStep(saved);
  return tracedStep();
}

template <class F> bool Parser::memoized(const void* id, F&& call) {
  const MemoKey key{id, cursor_, memoContext()};
  if (MemoEntry entry; memo_.find(key, entry) && replayable(entry)) {
    countWork();
    replay(entry);
    return entry.matched;
  }
  const int32_t stackStart = stack_.size();
  const int32_t outerLowWater = stack_.lowWater();
  stack_.resetLowWater(stackStart);
  const LocatingEffect probe = beginProbe();
  bool matched;
  try {
    matched = call();
  } catch (...) {
    // The run ends; the phase must still hold what the outer part of the run found.
    endProbe(probe);
    stack_.resetLowWater(std::min(outerLowWater, stack_.lowWater()));
    throw;
  }
  const int32_t effect = endProbe(probe);
  const bool clean = stack_.lowWater() >= stackStart;
  stack_.resetLowWater(std::min(outerLowWater, stack_.lowWater()));
  if (clean)
    store(key, matched, stackStart, effect);
  return matched;
}

} // namespace korvane::peg

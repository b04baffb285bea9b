#include "peg/Parser.h"

#include <cstring>
#include <span>
#include <stdexcept>

#include "parser/exception/Exceptions.h"

namespace korvane::peg {

using PhaseKind = ErrorAnalysisPhase::Kind;

// ---- construction ----

static int32_t checkedMax(int32_t maxValueStackSize) {
  if (maxValueStackSize > 65536) {
    throw std::invalid_argument("requirement failed: `maxValueStackSize` > 2^16 is not supported");
  }
  return maxValueStackSize;
}

namespace {

// A small input's values take a block or two of the thread's cache, which the next arena of the
// thread takes again (no allocator call for them); a large input's values go back to the allocator
// when the parse ends, so that blocks the request's tree does not take do not stay resident.
constexpr size_t kCachedValuesInputLimit = 16384;

utils::Arena valuesArenaFor(const parser::SafeStringBasedParserInput& input) {
  if (input.content().size() <= kCachedValuesInputLimit)
    return utils::Arena();
  return utils::Arena(utils::Arena::ReturnsItsBlocks{});
}

} // namespace

Parser::Parser(const parser::SafeStringBasedParserInput& input, utils::Arena& arena,
               int32_t initialValueStackSize, int32_t maxValueStackSize)
    : input_(input), arena_(&arena), ownValues_(valuesArenaFor(input)), text_(input.content().data()),
      stack_(initialValueStackSize, checkedMax(maxValueStackSize)) {}

Parser::~Parser() = default;

// ---- matching ----

bool Parser::matchStringWrapped(utils::TextView s, size_t ix) {
  for (size_t i = ix; i < s.size(); ++i) {
    if (charIs(s[i])) {
      advance();
      updateMaxCursor();
      continue;
    }
    if (registerMismatch()) {
      recordTrace({NonTerminal{NonTerminalKey::stringMatch(utils::Text(s)), -static_cast<int32_t>(i)}},
                  Terminal::charMatch(s[i]));
    }
    return false;
  }
  return true;
}

// ---- values ----

Value Parser::textValue(utils::TextView t) {
  if (t.empty())
    return Value::text(t);
  auto* mem = static_cast<char16_t*>(values_->allocate(t.size() * sizeof(char16_t), alignof(char16_t)));
  std::memcpy(mem, t.data(), t.size() * sizeof(char16_t));
  return Value::text(utils::TextView(mem, t.size()));
}

Value Parser::listValue(const Value* items, size_t n) {
  // Most lists the grammar collects are empty (a repetition that matched nothing, on paths that are
  // often given up): they share one list and take nothing from the arena.
  static constexpr ValueList kEmpty(nullptr, 0);
  if (n == 0)
    return Value::list(&kEmpty);
  auto* copy = static_cast<Value*>(values_->allocate(n * sizeof(Value), alignof(Value)));
  std::memcpy(static_cast<void*>(copy), items, n * sizeof(Value));
  const ValueList* list = values_->make<ValueList>(copy, static_cast<uint32_t>(n));
  return Value::list(list);
}

Value Parser::collectedList(size_t start) {
  // From this many values on (256 KiB) a list takes the scratch's storage over.
  constexpr size_t kKeptListMin = size_t{1} << 14;
  const size_t n = scratch_.size() - start;
  if (start != 0 || n < kKeptListMin) {
    Value list = listValue(scratch_.data() + start, n);
    scratch_.resize(start);
    return list;
  }
  keptLists_.push_back(std::move(scratch_));
  scratch_ = CollectScratch();
  return Value::list(values_->make<ValueList>(keptLists_.back().data(), static_cast<uint32_t>(n)));
}

// ---- error-analysis hooks ----

bool Parser::registerMismatch() {
  switch (phase_.kind) {
  case PhaseKind::None:
    return false;
  case PhaseKind::LocatingError:
    if (phase_.currentAtomicStart > phase_.maxAtomicErrorStart)
      phase_.maxAtomicErrorStart = phase_.currentAtomicStart;
    if (!phase_.inQuiet && cursor_ > phase_.maxUnquietMismatch)
      phase_.maxUnquietMismatch = cursor_;
    return false;
  case PhaseKind::CollectingRuleTraces:
    if (cursor_ < phase_.minErrorIndex)
      return false;
    ++phase_.errorMismatches;
    return true;
  }
  return false;
}

void Parser::recordTrace(std::vector<NonTerminal> prefix, Terminal terminal) {
  std::vector<NonTerminal> path;
  path.reserve(frames_.size() + prefix.size());
  for (const OpenFrame& f : frames_) {
    path.push_back(
        NonTerminal{f.kind == FrameKind::Named ? NonTerminalKey::named(f.name) : NonTerminalKey::of(f.kind),
                    f.start - phase_.minErrorIndex});
  }
  for (NonTerminal& n : prefix)
    path.push_back(std::move(n));
  traces_.emplace_back(std::move(path), std::move(terminal));
  if (static_cast<int32_t>(traces_.size()) >= phase_.traceLimit)
    throw TracesComplete{};
}

bool Parser::skipMismatchingPart(bool quiet) {
  switch (phase_.kind) {
  case PhaseKind::None:
    return true;
  case PhaseKind::LocatingError:
    if (phase_.currentAtomicStart > phase_.maxAtomicErrorStart)
      phase_.maxAtomicErrorStart = phase_.currentAtomicStart;
    if (!quiet && !phase_.inQuiet && cursor_ > phase_.maxUnquietMismatch)
      phase_.maxUnquietMismatch = cursor_;
    return true;
  case PhaseKind::CollectingRuleTraces:
    // Inside a quiet construct the run takes no traces unless the report includes quiet rules.
    return (quiet && !phase_.reportQuiet) || cursor_ < phase_.minErrorIndex;
  }
  return false;
}

bool Parser::readQuietPartAtOnce(int32_t start) {
  switch (phase_.kind) {
  case PhaseKind::None:
    return true;
  case PhaseKind::LocatingError:
    if (cursor_ > start)
      updateMaxCursor();
    if (phase_.currentAtomicStart > phase_.maxAtomicErrorStart)
      phase_.maxAtomicErrorStart = phase_.currentAtomicStart;
    return true;
  case PhaseKind::CollectingRuleTraces:
    return cursor_ < phase_.minErrorIndex;
  }
  return false;
}

bool Parser::enterAtomic(int32_t start) {
  if (phase_.kind == PhaseKind::LocatingError && phase_.currentAtomicStart == INT32_MIN) {
    phase_.currentAtomicStart = start;
    return true;
  }
  return false;
}

void Parser::exitAtomic(bool saved) {
  if (!saved)
    return;
  if (phase_.kind != PhaseKind::LocatingError)
    throw std::logic_error("atomic rule left in another phase");
  phase_.currentAtomicStart = INT32_MIN;
}

int32_t Parser::enterQuiet() {
  if (phase_.kind == PhaseKind::LocatingError) {
    if (phase_.inQuiet)
      return -1;
    phase_.inQuiet = true;
    return 0;
  }
  if (phase_.kind == PhaseKind::CollectingRuleTraces && !phase_.reportQuiet) {
    const int32_t saved = phase_.minErrorIndex;
    phase_.minErrorIndex = INT32_MAX;
    return saved;
  }
  return -1;
}

void Parser::exitQuiet(int32_t saved) {
  if (saved < 0)
    return;
  if (phase_.kind == PhaseKind::LocatingError) {
    phase_.inQuiet = false;
  } else if (phase_.kind == PhaseKind::CollectingRuleTraces) {
    phase_.minErrorIndex = saved;
  } else {
    throw std::logic_error("quiet rule left in another phase");
  }
}

// ---- memoisation ----
//
// An entry records a call's outcome and what the call did to the current error-analysis phase, so
// that replaying it has the same effect as running it: what it raised of the locating run's three
// measures, or the mismatches it counted in the trace-collecting run. The context part of the key
// separates states of the phase under which a call has different effects.

uint32_t Parser::memoContext() const {
  switch (phase_.kind) {
  case PhaseKind::None:
    // Entries of plain steps keep how far the call read (see beginProbe).
    return plainStep_ ? 7 : 0;
  case PhaseKind::LocatingError:
    return 1 + (phase_.currentAtomicStart == INT32_MIN ? 0 : 1) + (phase_.inQuiet ? 2 : 0);
  case PhaseKind::CollectingRuleTraces:
    return phase_.minErrorIndex == INT32_MAX ? 5 : 6;
  }
  return 0;
}

Parser::LocatingEffect Parser::beginProbe() {
  switch (phase_.kind) {
  case PhaseKind::LocatingError: {
    const LocatingEffect saved{phase_.maxCursor, phase_.maxAtomicErrorStart, phase_.maxUnquietMismatch};
    phase_.maxCursor = -1;
    phase_.maxAtomicErrorStart = INT32_MIN;
    phase_.maxUnquietMismatch = -1;
    return saved;
  }
  case PhaseKind::CollectingRuleTraces:
    return LocatingEffect{phase_.errorMismatches, 0, 0};
  default:
    if (plainStep_) {
      const LocatingEffect saved{reach_, 0, 0};
      reach_ = cursor_;
      return saved;
    }
    return LocatingEffect{0, 0, 0};
  }
}

int32_t Parser::endProbe(const LocatingEffect& saved) {
  switch (phase_.kind) {
  case PhaseKind::LocatingError: {
    const LocatingEffect inner{phase_.maxCursor, phase_.maxAtomicErrorStart, phase_.maxUnquietMismatch};
    phase_.maxCursor = std::max(saved.maxCursor, inner.maxCursor);
    phase_.maxAtomicErrorStart = std::max(saved.atomic, inner.atomic);
    phase_.maxUnquietMismatch = std::max(saved.unquiet, inner.unquiet);
    // Inside an open atomic rule only "some mismatch happened" matters: its start is the outer one.
    const int32_t atomic =
        phase_.currentAtomicStart != INT32_MIN ? (inner.atomic != INT32_MIN ? 1 : 0) : inner.atomic;
    locatingEffects_.push_back(LocatingEffect{inner.maxCursor, atomic, inner.unquiet});
    return static_cast<int32_t>(locatingEffects_.size() - 1);
  }
  case PhaseKind::CollectingRuleTraces:
    return phase_.errorMismatches - saved.maxCursor;
  default:
    if (plainStep_) {
      // In a plain step: the furthest cursor of the call.
      const int32_t inner = std::max(reach_, cursor_);
      reach_ = std::max(saved.maxCursor, inner);
      return inner;
    }
    return 0;
  }
}

bool Parser::replayable(const MemoEntry& e) const {
  // A call that counted mismatches runs again, so that their traces are taken.
  return phase_.kind != PhaseKind::CollectingRuleTraces || e.effect == 0;
}

void Parser::replay(const MemoEntry& e) {
  if (phase_.kind == PhaseKind::LocatingError) {
    const LocatingEffect& effect = locatingEffects_[static_cast<size_t>(e.effect)];
    phase_.maxCursor = std::max(phase_.maxCursor, effect.maxCursor);
    if (phase_.currentAtomicStart != INT32_MIN) {
      if (effect.atomic != 0)
        phase_.maxAtomicErrorStart = std::max(phase_.maxAtomicErrorStart, phase_.currentAtomicStart);
    } else {
      phase_.maxAtomicErrorStart = std::max(phase_.maxAtomicErrorStart, effect.atomic);
    }
    phase_.maxUnquietMismatch = std::max(phase_.maxUnquietMismatch, effect.unquiet);
  } else if (plainStep_) {
    reach_ = std::max(reach_, e.effect);
  }
  cursor_ = e.end;
  cursorChar_ = cursor_ < length_ ? text_[cursor_] : kEndOfInputChar;
  for (uint32_t i = 0; i < e.valuesCount; ++i)
    stack_.push(memoValues_[e.valuesBegin + i]);
}

void Parser::store(const MemoKey& key, bool matched, int32_t stackStart, int32_t effect) {
  const auto begin = static_cast<uint32_t>(memoValues_.size());
  for (int32_t i = stackStart; i < stack_.size(); ++i)
    memoValues_.push_back(stack_[i]);
  memo_.put(key,
            MemoEntry{matched, cursor_, begin, static_cast<uint32_t>(stack_.size() - stackStart), effect});
}

void Parser::MemoTable::reset(size_t expected) {
  // The smallest table stays below the size the allocator serves from its per-thread lists.
  size_t capacity = 16;
  while (capacity < 2 * expected)
    capacity *= 2;
  if (capacity_ < capacity) {
    heap_.assign(capacity, Slot{});
    slots_ = heap_.data();
    capacity_ = capacity;
  } else if (used_ > 0) {
    for (size_t i = 0; i < capacity_; ++i)
      slots_[i].id = nullptr;
  }
  used_ = 0;
}

size_t Parser::MemoTable::indexOf(const MemoKey& key) const {
  uint64_t h = reinterpret_cast<uintptr_t>(key.id) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(key.position)) << 20) ^
               (static_cast<uint64_t>(key.context) << 56);
  h ^= h >> 29;
  h *= 0x9E3779B97F4A7C15ull;
  h ^= h >> 32;
  return static_cast<size_t>(h) & (capacity_ - 1);
}

bool Parser::MemoTable::find(const MemoKey& key, MemoEntry& out) const {
  if (used_ == 0)
    return false;
  const size_t mask = capacity_ - 1;
  for (size_t i = indexOf(key);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == nullptr)
      return false;
    if (slot.holds(key)) {
      out = MemoEntry{(slot.packed & 1u) != 0, slot.end, slot.valuesBegin, slot.packed >> 4, slot.effect};
      return true;
    }
  }
}

void Parser::MemoTable::put(const MemoKey& key, const MemoEntry& entry) {
  if (2 * (used_ + 1) > capacity_)
    grow();
  const size_t mask = capacity_ - 1;
  for (size_t i = indexOf(key);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    const bool empty = slot.id == nullptr;
    if (empty || slot.holds(key)) {
      slot = Slot{key.id,       key.position,
                  entry.end,    entry.valuesBegin,
                  entry.effect, entry.valuesCount << 4 | key.context << 1 | (entry.matched ? 1u : 0u)};
      if (empty)
        ++used_;
      return;
    }
  }
}

void Parser::MemoTable::grow() {
  decltype(heap_) fresh(std::max<size_t>(16, capacity_ * 2), Slot{});
  // The old slots (the table's own or the previous heap table) stay readable until rehashed.
  decltype(heap_) oldHeap;
  oldHeap.swap(heap_);
  const Slot* const old = slots_;
  const size_t oldCapacity = capacity_;
  heap_ = std::move(fresh);
  slots_ = heap_.data();
  capacity_ = heap_.size();
  used_ = 0;
  const size_t mask = capacity_ - 1;
  for (const Slot& slot : std::span<const Slot>(old, oldCapacity)) {
    if (slot.id == nullptr)
      continue;
    size_t i = indexOf(MemoKey{slot.id, slot.position, (slot.packed >> 1) & 7u});
    while (slots_[i].id != nullptr)
      i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
  }
}

// ---- limits ----

void Parser::prepareLimits() {
  const int64_t perChar = limits_.workPerChar;
  const int64_t chars = static_cast<int64_t>(input_.length()) + 1;
  workLimit_ = perChar > 0 && chars > (INT64_MAX - limits_.workBase) / perChar
                   ? INT64_MAX
                   : limits_.workBase + perChar * chars;
  work_ = 0;
  // The stack guard applies on every stack: one the system cannot describe is assumed small.
  const size_t usable =
      utils::usableStack(utils::stackPointer(), limits_.stackReserve, limits_.describeStack, &stackLimit_);
  nestingLimit_ = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(limits_.maxNesting, 0)),
                                                        usable / utils::kStackPerNestingLevel));
}

utils::Text Parser::failureMessage(ParseFailureKind kind) {
  switch (kind) {
  case ParseFailureKind::NestingTooDeep:
    return u"The script is nested too deeply to compile.";
  case ParseFailureKind::WorkBudgetExceeded:
    return u"The script is too complex to parse: it needs more backtracking than the parser allows.";
  case ParseFailureKind::ValueStackOverflow:
    return u"The script is too complex to compile: too many values are pending in the parser.";
  case ParseFailureKind::GrammarFault:
    return u"The parser failed on an internal fault.";
  }
  return {};
}

// ---- run driver ----

Parser::RunOutcome Parser::runOnce(utils::FunctionRef<bool()> start, const ErrorAnalysisPhase& phase) {
  phase_ = phase;
  length_ = input_.length();
  text_ = input_.content().data();
  cursor_ = -1;
  advance();
  stack_.clear();
  scratch_.clear();
  // Scripts make a memo entry every 10 to 20 characters, lists of imports or inputs almost none: the
  // table starts at room for one per 64 characters and grows with the parse.
  memo_.reset(static_cast<size_t>(length_) / 64);
  memoValues_.clear();
  locatingEffects_.clear();
  frames_.clear();
  depth_ = 0;
  plainStep_ = false;
  reach_ = 0;
  keptStepReach_ = -1;
  startRun();
  try {
    return start() ? RunOutcome::Matched : RunOutcome::Mismatched;
  } catch (const CutError&) {
    return RunOutcome::Mismatched;
  }
}

namespace {
ParseResult grammarFault(const std::string& what) {
  return ParseResult::failed(ParseFailure{ParseFailureKind::GrammarFault, utils::utf8ToUtf16(what)});
}
} // namespace

ParseResult Parser::runStart(utils::FunctionRef<bool()> start) {
  prepareLimits();
  struct ResetPhase {
    ErrorAnalysisPhase& phase;
    ~ResetPhase() { phase = ErrorAnalysisPhase{}; }
  } resetPhase{phase_};
  auto failAt = [this](utils::Text expected) {
    const Position here = Position::apply(cursor_, input_);
    std::vector<RuleTrace> traces;
    traces.emplace_back(std::vector<NonTerminal>{}, Terminal::fail(std::move(expected)));
    return ParseResult::syntaxError(ParseError(here, here, std::move(traces)));
  };
  try {
    if (runOnce(start, ErrorAnalysisPhase{}) == RunOutcome::Matched) {
      if (stack_.empty())
        return grammarFault("the start rule matched but left no value");
      return ParseResult::success(stack_[0]);
    }
    firstRunReach_ = std::max(reach_, cursor_);
    firstRunWork_ = work_;
    return analyse(start);
  } catch (const Fail& f) {
    return failAt(f.expected);
  } catch (const parser::exception::ParseException& e) {
    return failAt(e.message());
  } catch (const LimitExceeded& e) {
    return ParseResult::failed(ParseFailure{e.kind, failureMessage(e.kind)});
  } catch (const ValueStackOverflowException&) {
    return ParseResult::failed(ParseFailure{ParseFailureKind::ValueStackOverflow,
                                            failureMessage(ParseFailureKind::ValueStackOverflow)});
  } catch (const ValueStackUnderflowException& e) {
    return grammarFault(e.what());
  } catch (const ValueTypeError& e) {
    return grammarFault(e.what());
  } catch (const TracesComplete&) {
    return grammarFault("a rule trace escaped its run");
  }
}

// ---- plain steps ----
//
// A step that runs in the plain form takes the same path as its tracing form, which only watches.
// What the tracing form would have observed lies between the step's start and the furthest cursor
// the step reached (`reach_`): every character it matches, every mismatch and every atomic start
// it opens. Not-predicates observe nothing in either form. A short cut of the plain form that
// skips a part the tracing form runs tells how far that part would read (lookedAhead).
// - The collecting run takes traces of mismatches at or after its minimum error index only: a
//   step whose reach stays below it would have taken none, so keeping its outcome changes nothing.
// - The locating run's measures are maxima over the run. It keeps the steps that stayed below the
//   first run's furthest cursor (the error is expected near it); their contribution to each
//   measure is at most the furthest reach of the kept steps, so when the measures it took lie
//   above that reach (locatingRunExact), they are the measures of the fully traced run. Else the
//   run is taken again without plain steps.

int32_t Parser::plainStepLimit() const {
  if (plainStepsOff_ || rejectedStepWork_ >= firstRunWork_)
    return INT32_MIN;
  switch (phase_.kind) {
  case PhaseKind::LocatingError:
    return firstRunReach_;
  case PhaseKind::CollectingRuleTraces:
    return phase_.minErrorIndex;
  default:
    return INT32_MIN;
  }
}

Parser::PlainStepState Parser::beginPlainStep() {
  const PlainStepState saved{phase_.kind, reach_, work_, workLimit_, scratch_.size()};
  sbSaved_.assign(sb_);
  // A step that would spend more than the rest of the bound on rejected steps stops (the work
  // guard raises) and is rejected.
  workLimit_ = std::min(workLimit_, work_ + (firstRunWork_ - rejectedStepWork_));
  phase_.kind = PhaseKind::None;
  plainStep_ = true;
  reach_ = cursor_;
  return saved;
}

bool Parser::runPlainStep(bool (*step)(const void*), const void* context, bool& matched) {
  try {
    matched = step(context);
    return true;
  } catch (...) {
    return false;
  }
}

bool Parser::endPlainStep(const PlainStepState& saved, bool completed, int32_t limit) {
  const int32_t reach = std::max(reach_, cursor_);
  phase_.kind = saved.kind;
  plainStep_ = false;
  reach_ = saved.reach;
  workLimit_ = saved.workLimit;
  if (completed && reach < limit) {
    if (saved.kind == PhaseKind::LocatingError)
      keptStepReach_ = std::max(keptStepReach_, reach);
    return true;
  }
  rejectedStepWork_ += work_ - saved.work;
  return false;
}

void Parser::undoPlainStep(const PlainStepState& saved) {
  scratch_.resize(saved.scratchSize);
  sb_.assign(sbSaved_);
}

bool Parser::locatingRunExact() const {
  if (keptStepReach_ < 0)
    return true;
  return keptStepReach_ < phase_.maxCursor && keptStepReach_ <= phase_.maxAtomicErrorStart;
}

ParseResult Parser::analyse(utils::FunctionRef<bool()> start) {
  // The trees and values of the analysis runs are of no use once the run ends: each run builds them
  // in an arena of its own, so a failed parse keeps no more than the plain run built.
  struct RunArena {
    Parser& parser;
    utils::Arena* const request;
    std::optional<utils::Arena> own;
    const size_t keptLists;
    explicit RunArena(Parser& p) : parser(p), request(p.arena_), keptLists(p.keptLists_.size()) {}
    void renew() {
      parser.arena_ = request;
      parser.values_ = &parser.ownValues_;
      parser.keptLists_.resize(keptLists);
      own.reset();
      own.emplace();
      parser.arena_ = &*own;
      parser.values_ = &*own;
    }
    ~RunArena() {
      parser.arena_ = request;
      parser.values_ = &parser.ownValues_;
    }
  } runArena(*this);

  rejectedStepWork_ = 0;
  plainStepsOff_ = !limits_.plainStepsInAnalysis;
  ErrorAnalysisPhase locating;
  locating.kind = PhaseKind::LocatingError;
  runArena.renew();
  if (runOnce(start, locating) == RunOutcome::Matched) {
    return grammarFault(
        "Parsing unexpectedly succeeded while trying to establish the principal error location");
  }
  if (!locatingRunExact()) {
    // A kept plain step may have held what the measures missed: the run is taken again, traced.
    plainStepsOff_ = true;
    runArena.renew();
    if (runOnce(start, locating) == RunOutcome::Matched) {
      return grammarFault(
          "Parsing unexpectedly succeeded while trying to establish the principal error location");
    }
    plainStepsOff_ = !limits_.plainStepsInAnalysis;
  }
  const int32_t p = phase_.principalErrorIndex();
  const int32_t r = phase_.reportedErrorIndex();
  const bool reportQuiet = phase_.reportsQuiet();

  traces_.clear();
  if (traceLimit_ > 0) {
    ErrorAnalysisPhase collect;
    collect.kind = PhaseKind::CollectingRuleTraces;
    collect.minErrorIndex = r;
    collect.reportQuiet = reportQuiet;
    collect.traceLimit = traceLimit_;
    runArena.renew();
    try {
      runOnce(start, collect);
    } catch (const TracesComplete&) {
      // as many traces as reported
    }
  }
  std::vector<RuleTrace> traces = std::move(traces_);
  traces_.clear();
  const Position reportedPos = Position::apply(r, input_);
  const Position principalPos = r == p ? reportedPos : Position::apply(p, input_);
  return ParseResult::syntaxError(ParseError(reportedPos, principalPos, std::move(traces)));
}

} // namespace korvane::peg

// Limits of the type operations. Types can nest as deeply as the script writes them, and every
// operation over types recurses over their structure, so each recursive operation enters one
// per-thread depth counter; past the limit the operation ends with TypeNestingTooDeep instead of
// running out of stack. Operations that can take more than linear work count their steps against
// a budget and end with TypeTooComplex. The compile driver turns both into failure results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "utils/Text.h"

namespace korvane::ts {

// The base of the two limit failures; text() is the failure text of the compilation.
class TypeLimitExceeded : public std::runtime_error {
 public:
  utils::Text text() const;

 protected:
  using std::runtime_error::runtime_error;
};

class TypeNestingTooDeep final : public TypeLimitExceeded {
 public:
  static constexpr char MESSAGE[] = "The types of the script are nested too deeply to compile.";
  TypeNestingTooDeep() : TypeLimitExceeded(MESSAGE) {}
};

class TypeTooComplex final : public TypeLimitExceeded {
 public:
  static constexpr char MESSAGE[] = "The types of the script are too complex to compile.";
  TypeTooComplex() : TypeLimitExceeded(MESSAGE) {}
};

// A fault of the code that drives the type model (a result asked for before it is stored, a
// context asked for a frame it does not have): never a problem of the script. The compile driver
// reports it as an internal compiler error with this text.
class TypeInternalError final : public std::logic_error {
 public:
  explicit TypeInternalError(const utils::Text& text);
};

// One level of a recursive type operation. Two bounds, as the parser's nesting has: the levels
// follow the stack of the thread, whose end (less a reserve for the code that reports the failure)
// the outermost level notes, and they never exceed MAX_DEPTH. One level of a script's types (a
// nested type, a step of a selection chain) takes several levels of the operations that walk it;
// on a host thread's default 8 MiB stack the stack allows far more than the 256 script levels the
// type limit tests compile, and on a 512 KiB thread deeper types end in TypeNestingTooDeep before
// the stack does (the tests and docs/ARCHITECTURE.md have the measured figures).
class TypeDepthGuard {
 public:
  static constexpr int32_t MAX_DEPTH = 8192;
  // The stack left below the deepest level for the frames between two levels and for the code that
  // handles the failure: this much, but at most a quarter of the thread's stack.
  static constexpr size_t STACK_RESERVE = 128 * 1024;

  TypeDepthGuard() {
    State& state = state_;
    const uintptr_t sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (state.depth == 0)
      state.stackLimit = outermostStackLimit(sp);
    if (state.depth >= MAX_DEPTH || sp < state.stackLimit)
      throw TypeNestingTooDeep();
    if (++state.steps > state.stepLimit)
      throw TypeTooComplex();
    ++state.depth;
  }
  ~TypeDepthGuard() { --state_.depth; }
  TypeDepthGuard(const TypeDepthGuard&) = delete;
  TypeDepthGuard& operator=(const TypeDepthGuard&) = delete;

  // Levels entered on this thread.
  static int32_t depth() { return state_.depth; }
  // True when `levels` more levels of about `bytesPerLevel` stack each may be entered: for code
  // that would rather shorten its output than fail (the type printer).
  static bool roomFor(int32_t levels, size_t bytesPerLevel);

 private:
  // The lowest stack address the levels of an operation that starts at `sp` may reach.
  static uintptr_t outermostStackLimit(uintptr_t sp);

  // One thread-local object: the guard's hot path reaches it once.
  struct State {
    int32_t depth = 0;
    uintptr_t stackLimit = 0;
    uint64_t steps = 0;              // levels entered since the work budget began
    uint64_t stepLimit = UINT64_MAX; // no limit outside a budget
  };
  friend class TypeWorkBudget;
  static thread_local State state_;
};

// Bounds the type work of one request on this thread: every level a type operation enters
// counts, and past the limit the next one ends with TypeTooComplex (and so does every later one
// until the budget goes). The fallback for operations that follow the paths through declarations
// rather than the declarations (completing generics from bounds that name further generics):
// ordinary scripts take a few levels per byte. Budgets nest; the outer one is restored.
class TypeWorkBudget {
 public:
  // The limit for a script of this many bytes: 2^22 levels, and 64 more per byte.
  static uint64_t limitFor(size_t scriptBytes) { return (uint64_t{1} << 22) + 64 * uint64_t{scriptBytes}; }

  explicit TypeWorkBudget(uint64_t limit)
      : outerSteps_(TypeDepthGuard::state_.steps), outerLimit_(TypeDepthGuard::state_.stepLimit) {
    TypeDepthGuard::state_.steps = 0;
    TypeDepthGuard::state_.stepLimit = limit;
  }
  ~TypeWorkBudget() {
    TypeDepthGuard::state_.steps = outerSteps_;
    TypeDepthGuard::state_.stepLimit = outerLimit_;
  }
  TypeWorkBudget(const TypeWorkBudget&) = delete;
  TypeWorkBudget& operator=(const TypeWorkBudget&) = delete;

 private:
  uint64_t outerSteps_;
  uint64_t outerLimit_;
};

} // namespace korvane::ts

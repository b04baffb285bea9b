// Limits of the type operations. Types can nest as deeply as the script writes them, and every
// operation over types recurses over their structure, so each recursive operation enters one
// per-thread depth counter; past the limit the operation ends with TypeNestingTooDeep instead of
// running out of stack. Operations that can take more than linear work count their steps against
// a budget and end with TypeTooComplex. The compile driver turns both into failure results.
#pragma once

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

// One level of a recursive type operation. The limit leaves room for the deepest frames the type
// operations use on a 512 KiB thread (measured by the type limit tests).
class TypeDepthGuard {
 public:
  static constexpr int32_t MAX_DEPTH = 256;

  TypeDepthGuard() {
    if (++depth_ > MAX_DEPTH) {
      --depth_;
      throw TypeNestingTooDeep();
    }
  }
  ~TypeDepthGuard() { --depth_; }
  TypeDepthGuard(const TypeDepthGuard&) = delete;
  TypeDepthGuard& operator=(const TypeDepthGuard&) = delete;

  // Levels entered on this thread.
  static int32_t depth() { return depth_; }

 private:
  static thread_local int32_t depth_;
};

}  // namespace korvane::ts

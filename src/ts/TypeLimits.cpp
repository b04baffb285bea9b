#include "ts/TypeLimits.h"

#include "utils/ThreadStack.h"

namespace korvane::ts {

thread_local TypeDepthGuard::State TypeDepthGuard::state_;

uintptr_t TypeDepthGuard::outermostStackLimit(uintptr_t sp) {
  uintptr_t limit = 0;
  utils::usableStack(sp, STACK_RESERVE, nullptr, &limit);
  return limit;
}

bool TypeDepthGuard::roomFor(int32_t levels, size_t bytesPerLevel) {
  const State& state = state_;
  if (state.depth + levels >= MAX_DEPTH)
    return false;
  const uintptr_t sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // Outside any operation the limit is the one an operation starting here would note (the thread's
  // bounds are kept per thread, so this costs no system call after the first).
  const uintptr_t limit = state.depth == 0 ? outermostStackLimit(sp) : state.stackLimit;
  return sp > limit && sp - limit > static_cast<size_t>(levels) * bytesPerLevel;
}

utils::Text TypeLimitExceeded::text() const {
  return utils::ascii(what());
}

TypeInternalError::TypeInternalError(const utils::Text& text) : std::logic_error(utils::utf16ToUtf8(text)) {}

} // namespace korvane::ts

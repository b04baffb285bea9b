#include "utils/OnceFlag.h"

namespace korvane::utils {

void OnceFlag::runSlow(FunctionRef<void()> f) {
  uint32_t state = state_.load(std::memory_order_acquire);
  for (;;) {
    if (state == kDone)
      return;
    if (state == kIdle) {
      if (!state_.compare_exchange_weak(state, kRunning, std::memory_order_acquire,
                                        std::memory_order_acquire))
        continue;
      try {
        f();
      } catch (...) {
        // Back to idle so that another caller runs it; a sleeping thread wakes to try.
        if (state_.exchange(kIdle, std::memory_order_release) == kRunningWithWaiters)
          state_.notify_all();
        throw;
      }
      if (state_.exchange(kDone, std::memory_order_release) == kRunningWithWaiters)
        state_.notify_all();
      return;
    }
    // Another thread runs the function: say that someone waits, then sleep until the state moves.
    if (state == kRunning &&
        !state_.compare_exchange_weak(state, kRunningWithWaiters, std::memory_order_acquire,
                                      std::memory_order_acquire)) {
      continue;
    }
    state_.wait(kRunningWithWaiters, std::memory_order_acquire);
    state = state_.load(std::memory_order_acquire);
  }
}

} // namespace korvane::utils

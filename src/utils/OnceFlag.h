// Runs a function once per flag, for members computed on first use and then read by many threads
// without a lock (navigator indexes, line tables, scope-graph helpers).
//
// std::call_once is built on pthread_once, whose first run makes a futex wake system call every
// time; a request creates dozens of fresh flags, so that call shows in the latency of small
// requests and in the scaling of threads. Here the completed path is one acquire load, the first
// run takes one compare-and-swap and one exchange, and only a thread that finds another one
// running the function sleeps (C++20 atomic wait, woken by the runner).
//
// The function's effects happen before every return of callOnce on the same flag. When the
// function throws, the flag goes back to not run (the exception passes on) and the next caller,
// or a waiting thread, runs it again.
#pragma once

#include <atomic>
#include <cstdint>

#include "utils/FunctionRef.h"

namespace korvane::utils {

class OnceFlag {
 public:
  OnceFlag() = default;
  OnceFlag(const OnceFlag&) = delete;
  OnceFlag& operator=(const OnceFlag&) = delete;

  bool done() const { return state_.load(std::memory_order_acquire) == kDone; }
  // Makes the flag run its next callOnce again, for a member let go of. Only where no other thread
  // can reach the flag and no callOnce on it runs.
  void reset() { state_.store(kIdle, std::memory_order_release); }

 private:
  template <class F> friend void callOnce(OnceFlag& flag, F&& f);

  static constexpr uint32_t kIdle = 0;
  static constexpr uint32_t kRunning = 1;
  static constexpr uint32_t kRunningWithWaiters = 2;
  static constexpr uint32_t kDone = 3;

  void runSlow(FunctionRef<void()> f);

  std::atomic<uint32_t> state_{kIdle};
};

template <class F> inline void callOnce(OnceFlag& flag, F&& f) {
  if (flag.done()) [[likely]]
    return;
  flag.runSlow(FunctionRef<void()>(f));
}

} // namespace korvane::utils

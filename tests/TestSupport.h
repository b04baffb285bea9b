// Shared helpers of the test suite.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "utils/Text.h"
#include "utils/ThreadStack.h"

#ifdef KORVANE_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace korvane::test {
inline utils::Text u16(std::string_view utf8) {
  return utils::utf8ToUtf16(utf8);
}
inline std::string u8(utils::TextView text) {
  return utils::utf16ToUtf8(text);
}

// CPU time the calling thread has used: bounds on it hold on a loaded machine, where wall time
// depends on how many other processes share the cores.
inline std::chrono::nanoseconds threadCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Runs f on a new thread whose stack is `stackBytes` (by default the 512 KiB a host thread may give
// a compile) and waits for it.
inline void runOnSmallStack(const std::function<void()>& f, size_t stackBytes = 512 * 1024) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  const int rc = pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f));
  EXPECT_EQ(rc, 0);
  if (rc == 0)
    pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Runs f on a stack of `stackBytes` that is not the thread's own, as a coroutine or fiber of the
// host would (makecontext/swapcontext), and returns to the caller's stack. The fiber stack has an
// inaccessible page below it, so overflowing it faults instead of writing over other memory. Both
// switches are announced to AddressSanitizer, which otherwise takes the fiber's frames for overflows
// of the thread's stack.
inline void runOnFiberStack(const std::function<void()>& f, size_t stackBytes) {
  const size_t guard = 4096;
  void* region =
      mmap(nullptr, stackBytes + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  ASSERT_EQ(mprotect(region, guard, PROT_NONE), 0);
  static thread_local const std::function<void()>* current = nullptr;
  static thread_local ucontext_t caller;
  ucontext_t fiber;
  ASSERT_EQ(getcontext(&fiber), 0);
  fiber.uc_stack.ss_sp = static_cast<char*>(region) + guard;
  fiber.uc_stack.ss_size = stackBytes;
  fiber.uc_link = &caller;
  current = &f;
  makecontext(
      &fiber,
      [] {
#ifdef KORVANE_ADDRESS_SANITIZER
        const void* callerBottom = nullptr;
        size_t callerSize = 0;
        __sanitizer_finish_switch_fiber(nullptr, &callerBottom, &callerSize);
        (*current)();
        // The fiber ends here: no fake stack of its own to keep.
        __sanitizer_start_switch_fiber(nullptr, callerBottom, callerSize);
#else
        (*current)();
#endif
      },
      0);
#ifdef KORVANE_ADDRESS_SANITIZER
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, fiber.uc_stack.ss_sp, stackBytes);
#endif
  EXPECT_EQ(swapcontext(&caller, &fiber), 0);
#ifdef KORVANE_ADDRESS_SANITIZER
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
  current = nullptr;
  munmap(region, stackBytes + guard);
}
} // namespace korvane::test

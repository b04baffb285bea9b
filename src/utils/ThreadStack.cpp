#include "utils/ThreadStack.h"

#include <algorithm>

namespace korvane::utils {

namespace {

// The stack taken for granted below the current stack pointer when the system cannot describe the
// thread's stack (no /proc for the main thread, a stack the C library did not allocate) or the
// code runs on another stack than the described one, such as a host's coroutine or fiber. A host
// thread gives a compile at least 512 KiB, but a fiber stack may be as small as 64 KiB, part of
// which the host and the library's entry have used when the parse starts.
constexpr size_t kAssumedStackSize = 64 * 1024;

// The stack as `describe` reports it; low == high == 0 when it cannot.
StackBounds describedStack(StackDescriber describe) {
  StackBounds b;
  pthread_attr_t attr;
  if (describe(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
      b.low = reinterpret_cast<uintptr_t>(addr);
      b.high = b.low + size;
    }
    pthread_attr_destroy(&attr);
  }
  return b;
}

// The calling thread's own stack, asked once per thread (pthread_getattr_np reads /proc for the
// main thread); every parse and type operation asks for it.
thread_local StackBounds ownBounds;
thread_local bool ownBoundsKnown = false;

const StackBounds& ownStack() {
  if (!ownBoundsKnown) {
    ownBounds = describedStack(pthread_getattr_np);
    ownBoundsKnown = true;
  }
  return ownBounds;
}

} // namespace

StackBounds threadStackBounds(uintptr_t sp, StackDescriber describe) {
  const StackBounds b = describe == nullptr ? ownStack() : describedStack(describe);
  if (b.low != 0 && sp > b.low && sp <= b.high)
    return b;
  const uintptr_t low = sp > kAssumedStackSize ? sp - kAssumedStackSize : 0;
  return StackBounds{low, sp, true};
}

size_t usableStack(uintptr_t sp, size_t reserve, StackDescriber describe, uintptr_t* limit) {
  const StackBounds b = threadStackBounds(sp, describe);
  const uintptr_t lowest = b.low + std::min(reserve, static_cast<size_t>(b.high - b.low) / 4);
  if (limit != nullptr)
    *limit = lowest;
  return sp > lowest ? sp - lowest : 0;
}

} // namespace korvane::utils

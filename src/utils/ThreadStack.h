// Where the calling thread's stack ends, for the guards that keep deep input from overflowing it.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace korvane::utils {

// The sanitizers this translation unit is built with (GCC and clang spell the test differently).
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KORVANE_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(KORVANE_ADDRESS_SANITIZER)
#define KORVANE_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(KORVANE_THREAD_SANITIZER)
#define KORVANE_THREAD_SANITIZER 1
#endif
#endif

// Frames of unoptimised and sanitizer builds are several times larger than optimised ones.
#if defined(KORVANE_ADDRESS_SANITIZER) || defined(KORVANE_THREAD_SANITIZER) || !defined(__OPTIMIZE__)
#define KORVANE_LARGE_FRAMES 1
#endif

// The stack one level of nesting may take. The parser allows one level of its recursive entry
// rules per kStackPerNestingLevel bytes of the stack left to it; a finished tree may then be
// kTreeLevelsPerNesting levels deep per nesting level, so the walkers after the parser (scope
// builder, printer, translator) may take kStackPerNestingLevel / kTreeLevelsPerNesting bytes per
// tree level. With these figures every tree that nesting builds and the parser accepts also passes
// the depth check. docs/grammar.md ("Depth guard") has the measured figures.
#ifdef KORVANE_LARGE_FRAMES
inline constexpr size_t kStackPerNestingLevel = 12 * 1024;
#else
inline constexpr size_t kStackPerNestingLevel = 4 * 1024;
#endif
inline constexpr int32_t kTreeLevelsPerNesting = 4;

// Describes a thread's stack; pthread_getattr_np's signature.
using StackDescriber = int (*)(pthread_t, pthread_attr_t*);

struct StackBounds {
  uintptr_t low = 0;
  uintptr_t high = 0;
  bool assumed = false; // a small stack assumed below the stack pointer, not the system's word
};

inline uintptr_t stackPointer() {
#if defined(__x86_64__)
  uintptr_t sp;
  asm volatile("mov %%rsp, %0" : "=r"(sp));
  return sp;
#else
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// The stack the code at `sp` runs on, as `describe` reports the calling thread's stack; the assumed
// stack below `sp` when it cannot, or when `sp` lies outside what it reports. A null describer
// stands for pthread_getattr_np, whose answer is kept per thread.
StackBounds threadStackBounds(uintptr_t sp, StackDescriber describe = nullptr);

// The bytes of the calling thread's stack below `sp` that deep input may use: all but a reserve of
// `reserve` bytes (at most a quarter of the stack) at its end, which the code that reports a
// failure still needs. `limit` receives the lowest stack address the input may reach.
size_t usableStack(uintptr_t sp, size_t reserve, StackDescriber describe = nullptr,
                   uintptr_t* limit = nullptr);

} // namespace korvane::utils

/*
 * Checks that a lock which runs a function while held can be re-entered by its own thread, passes
 * the result through, is released on an exception and keeps other threads out.
 */
#include "utils/Lock.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"

namespace korvane::utils {
namespace {

TEST(LockTest, IsReentrantAndReturnsTheResult) {
  DefaultLock lock;
  EXPECT_EQ(lock.lock([&] { return lock.lock([] { return 7; }) + 1; }), 8);
}

TEST(LockTest, ReleasesWhenTheFunctionThrows) {
  DefaultLock lock;
  EXPECT_THROW(lock.lock([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
  bool ran = false;
  // Needs a second thread: the lock is reentrant, so this one could enter again even if it were
  // still held.
  std::thread other([&] { lock.lock([&] { ran = true; }); });
  other.join();
  EXPECT_TRUE(ran);
}

TEST(LockTest, ExcludesOtherThreads) {
  DefaultLock lock;
  int counter = 0; // unguarded except by the lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
        lock.lock([&] { ++counter; });
    });
  }
  for (auto& th : threads)
    th.join();
  // 4 threads times 2000 increments; a lost update would leave less.
  EXPECT_EQ(counter, 8000);
}

} // namespace
} // namespace korvane::utils

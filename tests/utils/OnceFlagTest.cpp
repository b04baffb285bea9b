#include "utils/OnceFlag.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace korvane::utils {
namespace {

constexpr int kThreads = 8;

// Starts every thread at once, so that the first calls really race.
template <class F> void race(F&& body) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      body(t);
    });
  }
  for (auto& th : threads)
    th.join();
}

TEST(OnceFlagTest, RunsOnceAndLaterCallsSkipTheFunction) {
  OnceFlag flag;
  int runs = 0;
  EXPECT_FALSE(flag.done());
  for (int i = 0; i < 3; ++i)
    callOnce(flag, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(flag.done());
}

// Every racing thread returns only after the one run, and reads what it wrote (a plain, unguarded
// value: ThreadSanitizer reports a race if the publication is wrong). The slow run makes the other
// threads block as waiters rather than find the flag done.
TEST(OnceFlagTest, RacingThreadsAllSeeTheSingleRunsResult) {
  for (int round = 0; round < 50; ++round) {
    OnceFlag flag;
    std::unique_ptr<std::vector<int>> value;
    std::atomic<int> runs{0};
    std::atomic<int> seen{0};
    race([&](int) {
      callOnce(flag, [&] {
        runs.fetch_add(1);
        if (round % 2 == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        value = std::make_unique<std::vector<int>>(std::vector<int>{1, 2, 3});
      });
      if (value != nullptr && value->size() == 3 && (*value)[2] == 3)
        seen.fetch_add(1);
    });
    ASSERT_EQ(runs.load(), 1) << "round " << round;
    ASSERT_EQ(seen.load(), kThreads) << "round " << round;
  }
}

TEST(OnceFlagTest, AThrowingRunLeavesTheFlagToTheNextCaller) {
  OnceFlag flag;
  EXPECT_THROW(callOnce(flag, [] { throw std::runtime_error("first"); }), std::runtime_error);
  EXPECT_FALSE(flag.done());
  int runs = 0;
  callOnce(flag, [&] { ++runs; });
  callOnce(flag, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(flag.done());
}

// The runs that throw hand the flag on to the threads that wait; exactly one run completes, and
// every thread either completed it, saw it completed, or threw.
TEST(OnceFlagTest, WaitersTakeOverAfterARunThrows) {
  for (int round = 0; round < 50; ++round) {
    OnceFlag flag;
    std::atomic<int> attempts{0};
    std::atomic<int> completed{0};
    std::atomic<int> threw{0};
    int value = 0;
    race([&](int) {
      try {
        callOnce(flag, [&] {
          // The first two runs fail after a pause that lets the others start waiting.
          if (attempts.fetch_add(1) < 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            throw std::runtime_error("not yet");
          }
          value = 42;
          completed.fetch_add(1);
        });
        if (value != 42)
          ADD_FAILURE() << "returned before the run completed";
      } catch (const std::runtime_error&) {
        threw.fetch_add(1);
      }
    });
    ASSERT_EQ(completed.load(), 1) << "round " << round;
    ASSERT_EQ(threw.load(), 2) << "round " << round;
    ASSERT_EQ(attempts.load(), 3) << "round " << round;
    ASSERT_TRUE(flag.done());
  }
}

} // namespace
} // namespace korvane::utils

// The re-entrant lock under which type reference resolvers fill their caches. It can tell whether
// the calling thread holds it, so that callers can check they never wait for another lock while
// holding it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace korvane::ts {

class TypeResolutionLock {
 public:
  void lock();
  void unlock();
  bool heldByThisThread() const;

 private:
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0; // written by the owner only
};

} // namespace korvane::ts

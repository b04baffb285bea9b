// A lock that runs a function while held. The module manager guards each of its caches with one.
#pragma once

#include <mutex>
#include <type_traits>

namespace korvane::utils {

class Lock {
 public:
  virtual ~Lock() = default;

  // Acquires the lock (waiting as long as needed), runs f and returns its result. The lock is
  // released in every case; whatever f throws passes on unchanged after the release.
  template <class F> std::invoke_result_t<F&> lock(F&& f) {
    acquire();
    struct Release {
      Lock* lock;
      ~Release() { lock->release(); }
    } release{this};
    return f();
  }

 protected:
  virtual void acquire() = 0;
  virtual void release() = 0;
};

// Reentrant: the thread that holds it may lock it again without blocking; it is free again when
// the outermost call returns. Waiting threads are not served in any guaranteed order.
class DefaultLock final : public Lock {
 protected:
  void acquire() override { mutex_.lock(); }
  void release() override { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

} // namespace korvane::utils

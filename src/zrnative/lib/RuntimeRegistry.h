// The runtime-context layer behind the C interface: the live runtime contexts and the threads
// attached to them. Handles given to the host are numbers that are never reused, not addresses, so
// a handle that was detached or torn down is recognised and refused instead of being read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "korvane.h"
#include "utils/Text.h"

namespace korvane::parser::phase {
class RuntimeContext;
}

namespace korvane::zrnative::lib {

struct IsolateState;

class RuntimeRegistry {
 public:
  // Created on first use (never by a static constructor at load time) and released when the
  // library is unloaded.
  static RuntimeRegistry& instance();
  ~RuntimeRegistry();

  int createIsolate(korvane_isolate_t** isolate, korvane_isolatethread_t** thread);
  int attachThread(korvane_isolate_t* isolate, korvane_isolatethread_t** thread);
  korvane_isolatethread_t* currentThread(korvane_isolate_t* isolate);
  korvane_isolate_t* isolateOf(korvane_isolatethread_t* thread);
  int detachThread(korvane_isolatethread_t* thread);
  // Without detachAll, every other thread must have detached first.
  int tearDown(korvane_isolatethread_t* thread, bool detachAll);

  // One call of the library on a thread handle: holds the handle's context for its lifetime, so
  // the context cannot be torn down under the call. A thread that calls again with the handle it
  // used last takes no lock: it checks its own remembered handle against the registry's
  // generation, which every detach and tear-down advances.
  class Call {
   public:
    Call(RuntimeRegistry& registry, korvane_isolatethread_t* thread);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call();
    // Null when the handle is refused; errorMessage() then says why.
    parser::phase::RuntimeContext* context() const;
    utils::Text errorMessage() const;

   private:
    RuntimeRegistry& registry_;
    IsolateState* isolate_ = nullptr;
    int status_ = KORVANE_OK;
  };

 private:
  struct ThreadState {
    IsolateState* isolate;
    uint64_t owner; // the owning thread's token
  };
  // The calling thread's token: a number no other thread ever had, so the handles of a thread that
  // ended belong to no thread, even one the system gave the same thread id.
  static uint64_t currentToken();

  RuntimeRegistry() = default;
  uint64_t newId() { return nextId_++; }
  IsolateState* findIsolate(korvane_isolate_t* handle);
  ThreadState* findThread(korvane_isolatethread_t* handle);
  korvane_isolatethread_t* attachLocked(IsolateState& isolate);

  // Takes a shell from retiredIsolates_ when there is one.
  std::unique_ptr<IsolateState> newIsolateState();

  std::mutex mutex_;
  uint64_t nextId_ = 1;
  // Advanced (under the lock) whenever a handle stops being valid.
  std::atomic<uint64_t> generation_{0};
  std::unordered_map<uint64_t, std::unique_ptr<IsolateState>> isolates_;
  std::unordered_map<uint64_t, ThreadState> threads_;
  // The states of torn-down contexts, without their contexts: a call on a stale remembered handle
  // may still count itself in one before it sees the new generation and backs off, so the memory
  // stays; a new context reuses it.
  std::vector<std::unique_ptr<IsolateState>> retiredIsolates_;
};

} // namespace korvane::zrnative::lib

#include "zrnative/lib/RuntimeRegistry.h"

#include <atomic>
#include <new>
#include <vector>

#include "parser/phase/RuntimeContext.h"

namespace korvane::zrnative::lib {

using parser::phase::RuntimeContext;

struct IsolateState {
  uint64_t id;
  std::unique_ptr<RuntimeContext> context;
  // The attached threads: a thread's token to its handle's id.
  std::unordered_map<uint64_t, uint64_t> threads;
  // Calls running in this context right now; tear-down waits for none and refuses instead.
  std::atomic<int> activeCalls{0};
};

namespace {

// A handle is an id shifted left, so that it looks like an aligned, non-null address.
constexpr unsigned kHandleShift = 4;

template <class Handle> Handle* toHandle(uint64_t id) {
  return reinterpret_cast<Handle*>(static_cast<uintptr_t>(id) << kHandleShift);
}

template <class Handle> uint64_t toId(Handle* handle) {
  const auto bits = reinterpret_cast<uintptr_t>(handle);
  if (bits == 0 || (bits & ((uintptr_t(1) << kHandleShift) - 1)) != 0)
    return 0;
  return bits >> kHandleShift;
}

std::atomic<uint64_t> nextToken{1};

// The thread handle the calling thread last called with and was served, its state, and the
// registry's generation when it was checked under the lock. Valid while the generation stays.
struct RememberedHandle {
  uint64_t id = 0;
  IsolateState* isolate = nullptr;
  uint64_t generation = 0;
};

RememberedHandle& rememberedHandle() {
  thread_local RememberedHandle remembered;
  return remembered;
}

} // namespace

uint64_t RuntimeRegistry::currentToken() {
  thread_local const uint64_t token = nextToken.fetch_add(1, std::memory_order_relaxed);
  return token;
}

RuntimeRegistry& RuntimeRegistry::instance() {
  static RuntimeRegistry registry;
  return registry;
}

RuntimeRegistry::~RuntimeRegistry() = default;

IsolateState* RuntimeRegistry::findIsolate(korvane_isolate_t* handle) {
  const auto found = isolates_.find(toId(handle));
  return found == isolates_.end() ? nullptr : found->second.get();
}

RuntimeRegistry::ThreadState* RuntimeRegistry::findThread(korvane_isolatethread_t* handle) {
  const auto found = threads_.find(toId(handle));
  return found == threads_.end() ? nullptr : &found->second;
}

std::unique_ptr<IsolateState> RuntimeRegistry::newIsolateState() {
  if (retiredIsolates_.empty())
    return std::make_unique<IsolateState>();
  std::unique_ptr<IsolateState> state = std::move(retiredIsolates_.back());
  retiredIsolates_.pop_back();
  return state;
}

korvane_isolatethread_t* RuntimeRegistry::attachLocked(IsolateState& isolate) {
  const uint64_t self = currentToken();
  const auto existing = isolate.threads.find(self);
  if (existing != isolate.threads.end())
    return toHandle<korvane_isolatethread_t>(existing->second);
  const uint64_t id = newId();
  threads_.emplace(id, ThreadState{&isolate, self});
  try {
    isolate.threads.emplace(self, id);
  } catch (...) {
    threads_.erase(id);
    throw;
  }
  return toHandle<korvane_isolatethread_t>(id);
}

int RuntimeRegistry::createIsolate(korvane_isolate_t** isolate, korvane_isolatethread_t** thread) {
  if (isolate == nullptr && thread == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  // Start-up (the module preload) runs outside the lock: other contexts keep working meanwhile.
  std::unique_ptr<RuntimeContext> context;
  try {
    context = std::make_unique<RuntimeContext>();
  } catch (const std::bad_alloc&) {
    return KORVANE_OUT_OF_MEMORY;
  } catch (...) {
    return KORVANE_CREATION_FAILED;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<IsolateState> state = newIsolateState();
  state->context = std::move(context);
  state->id = newId();
  IsolateState& registered = *state;
  isolates_.emplace(state->id, std::move(state));
  korvane_isolatethread_t* handle;
  try {
    handle = attachLocked(registered);
  } catch (...) {
    isolates_.erase(registered.id);
    throw;
  }
  if (isolate != nullptr)
    *isolate = toHandle<korvane_isolate_t>(registered.id);
  if (thread != nullptr)
    *thread = handle;
  return KORVANE_OK;
}

int RuntimeRegistry::attachThread(korvane_isolate_t* isolate, korvane_isolatethread_t** thread) {
  if (thread == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  std::lock_guard<std::mutex> lock(mutex_);
  IsolateState* state = findIsolate(isolate);
  if (state == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  *thread = attachLocked(*state);
  return KORVANE_OK;
}

korvane_isolatethread_t* RuntimeRegistry::currentThread(korvane_isolate_t* isolate) {
  std::lock_guard<std::mutex> lock(mutex_);
  IsolateState* state = findIsolate(isolate);
  if (state == nullptr)
    return nullptr;
  const auto found = state->threads.find(currentToken());
  return found == state->threads.end() ? nullptr : toHandle<korvane_isolatethread_t>(found->second);
}

korvane_isolate_t* RuntimeRegistry::isolateOf(korvane_isolatethread_t* thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  ThreadState* state = findThread(thread);
  return state == nullptr ? nullptr : toHandle<korvane_isolate_t>(state->isolate->id);
}

int RuntimeRegistry::detachThread(korvane_isolatethread_t* thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  ThreadState* state = findThread(thread);
  if (state == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  if (state->owner != currentToken())
    return KORVANE_WRONG_THREAD;
  generation_.fetch_add(1);
  state->isolate->threads.erase(state->owner);
  threads_.erase(toId(thread));
  return KORVANE_OK;
}

int RuntimeRegistry::tearDown(korvane_isolatethread_t* thread, bool detachAll) {
  std::unique_ptr<RuntimeContext> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ThreadState* state = findThread(thread);
    if (state == nullptr)
      return KORVANE_INVALID_ARGUMENT;
    if (state->owner != currentToken())
      return KORVANE_WRONG_THREAD;
    IsolateState* isolate = state->isolate;
    // The generation goes first: a lock-free call that counted itself after the check below sees
    // the new generation and backs off; one that counted itself before is seen by the check.
    generation_.fetch_add(1);
    if (isolate->activeCalls.load() != 0)
      return KORVANE_CONTEXT_BUSY;
    if (!detachAll && isolate->threads.size() != 1)
      return KORVANE_CONTEXT_BUSY;
    retiredIsolates_.reserve(retiredIsolates_.size() + 1);
    for (const auto& [owner, id] : isolate->threads)
      threads_.erase(id);
    const auto found = isolates_.find(isolate->id);
    std::unique_ptr<IsolateState> retired = std::move(found->second);
    isolates_.erase(found);
    released = std::move(retired->context);
    std::unordered_map<uint64_t, uint64_t>().swap(retired->threads);
    retiredIsolates_.push_back(std::move(retired));
  }
  // The context, with every module it cached, goes outside the lock.
  released.reset();
  return KORVANE_OK;
}

RuntimeRegistry::Call::Call(RuntimeRegistry& registry, korvane_isolatethread_t* thread)
    : registry_(registry) {
  RememberedHandle& remembered = rememberedHandle();
  const uint64_t id = toId(thread);
  if (id != 0 && remembered.id == id && remembered.generation == registry_.generation_.load()) {
    // Count the call first, then look at the generation again: a tear-down either sees the count
    // or has already advanced the generation (the state stays allocated either way).
    IsolateState* isolate = remembered.isolate;
    isolate->activeCalls.fetch_add(1);
    if (registry_.generation_.load() == remembered.generation) {
      isolate_ = isolate;
      return;
    }
    isolate->activeCalls.fetch_sub(1);
  }
  std::lock_guard<std::mutex> lock(registry_.mutex_);
  ThreadState* state = registry_.findThread(thread);
  if (state == nullptr) {
    status_ = KORVANE_INVALID_ARGUMENT;
  } else if (state->owner != currentToken()) {
    status_ = KORVANE_WRONG_THREAD;
  } else {
    isolate_ = state->isolate;
    isolate_->activeCalls.fetch_add(1);
    remembered = RememberedHandle{id, isolate_, registry_.generation_.load()};
  }
}

RuntimeRegistry::Call::~Call() {
  if (isolate_ != nullptr)
    isolate_->activeCalls.fetch_sub(1);
}

RuntimeContext* RuntimeRegistry::Call::context() const {
  return isolate_ == nullptr ? nullptr : isolate_->context.get();
}

utils::Text RuntimeRegistry::Call::errorMessage() const {
  if (status_ == KORVANE_WRONG_THREAD)
    return u"The thread handle belongs to another thread than the calling one.";
  return u"The thread handle is not attached to a runtime context.";
}

} // namespace korvane::zrnative::lib

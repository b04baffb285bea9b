// Bump allocator with two owners in the library: a request (released when the call returns) and
// the runtime context (released at tear-down). Objects are never freed one by one; destructors of
// non-trivial objects are recorded and run in reverse order when the arena goes.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace korvane::utils {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  void* allocate(size_t size, size_t align);

  template <class T, class... Args>
  T* make(Args&&... args) {
    void* mem = allocate(sizeof(T), alignof(T));
    T* obj = new (mem) T(std::forward<Args>(args)...);
    if constexpr (!std::is_trivially_destructible_v<T>) {
      registerDestructor(obj, [](void* p) { static_cast<T*>(p)->~T(); });
    }
    return obj;
  }

  // Bytes handed out so far (for measurements).
  size_t bytesAllocated() const { return used_; }

 private:
  struct Block {
    Block* next;
    size_t size;
  };
  struct Finalizer {
    void (*fn)(void*);
    void* obj;
    Finalizer* next;
  };
  void registerDestructor(void* obj, void (*fn)(void*));
  void grow(size_t minSize);

  Block* blocks_ = nullptr;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  size_t nextBlockSize_ = 4096;
  size_t used_ = 0;
  Finalizer* finalizers_ = nullptr;
};

}  // namespace korvane::utils

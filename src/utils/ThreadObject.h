// One object per thread, made on the thread's first use and deleted when the thread ends.
//
// A thread_local with a constructor or destructor is reached through a wrapper that tests its
// guard on every access. This keeps only a trivial pointer and a flag thread-local: an access is
// a test of the pointer, and the closer that deletes the object at thread exit is built by the
// first use alone. Once the thread has deleted its object (a request made by another thread-local's
// destructor while the thread ends), get() gives null and the caller works on an object of its own.
#pragma once

namespace korvane::utils {

template <class T> class ThreadObject {
 public:
  // The thread's object, or null once the thread has deleted it.
  static T* get() {
    T* object = object_;
    if (object != nullptr || released_)
      return object;
    return make();
  }

 private:
  struct Closer {
    Closer() = default;
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer() {
      delete object_;
      object_ = nullptr;
      released_ = true;
    }
  };

  [[gnu::noinline]] static T* make() {
    thread_local Closer closer;
    static_cast<void>(&closer);
    object_ = new T();
    return object_;
  }

  static inline thread_local T* object_ = nullptr;
  static inline thread_local bool released_ = false;
};

} // namespace korvane::utils

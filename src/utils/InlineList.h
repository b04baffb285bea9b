// A list of plain values that keeps its first N values in itself: for the work lists of one walk
// or one decision (steps, pending records, contexts), which stay short for the small scripts that
// make up most requests, so those ask the allocator for nothing. Its append, where it has room, is
// a compare and a store in the caller's code (the walks append a few values per node of a tree;
// the compiler's budget for a large unit may leave a library append out of line): only the growth
// is a call. Not copyable, not synchronised.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

namespace korvane::utils {

template <class T, size_t N> class InlineList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "an inline list holds plain values");
  static_assert(N > 0);

 public:
  InlineList() = default;
  InlineList(std::initializer_list<T> values) {
    for (const T& value : values)
      push_back(value);
  }
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;

  [[gnu::always_inline]] void push_back(const T& value) {
    if (top_ == end_) [[unlikely]]
      grow(size() + 1);
    new (top_++) T(value);
  }
  T& front() { return base_[0]; }
  const T& front() const { return base_[0]; }
  T& back() { return top_[-1]; }
  const T& back() const { return top_[-1]; }
  void pop_back() { --top_; }
  bool empty() const { return top_ == base_; }
  size_t size() const { return static_cast<size_t>(top_ - base_); }
  T& operator[](size_t i) { return base_[i]; }
  const T& operator[](size_t i) const { return base_[i]; }
  T* begin() { return base_; }
  T* end() { return top_; }
  const T* begin() const { return base_; }
  const T* end() const { return top_; }
  void clear() { top_ = base_; }
  // Grows or shrinks to `count` values; the new ones are `fill`.
  void resize(size_t count, const T& fill) {
    if (count > capacity())
      grow(count);
    for (T* p = top_; p < base_ + count; ++p)
      new (p) T(fill);
    top_ = base_ + count;
  }

 private:
  size_t capacity() const { return static_cast<size_t>(end_ - base_); }

  [[gnu::noinline]] void grow(size_t atLeast) {
    const size_t used = size();
    std::vector<T> larger(std::max(atLeast, 2 * capacity()));
    std::copy(base_, top_, larger.data());
    heap_.swap(larger);
    base_ = heap_.data();
    top_ = base_ + used;
    end_ = base_ + heap_.size();
  }

  // Raw room: the values are made as they are appended.
  alignas(T) unsigned char inline_[N * sizeof(T)];
  std::vector<T> heap_;
  T* base_ = reinterpret_cast<T*>(inline_);
  T* top_ = base_;
  T* end_ = base_ + N;
};

} // namespace korvane::utils

// A last-in-first-out stack of small, trivially copyable values that keeps its first N elements
// inline: the stacks of the recursion guards hold the handful of computations under way at one
// moment, so they rarely allocate. Not synchronised.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace korvane::utils {

template <class T, size_t N> class SmallStack {
  static_assert(std::is_trivially_copyable_v<T>, "a small stack holds plain values");

 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void push(const T& value) {
    if (size_ < N) {
      inline_[size_] = value;
    } else {
      overflow_.push_back(value);
    }
    ++size_;
  }
  // The stack must not be empty.
  void pop() {
    --size_;
    if (size_ >= N)
      overflow_.pop_back();
  }
  const T& top() const { return (*this)[size_ - 1]; }
  // Counted from the bottom.
  const T& operator[](size_t i) const { return i < N ? inline_[i] : overflow_[i - N]; }

  // True when pred holds for some element (searched from the top).
  template <class P> bool any(P&& pred) const {
    for (size_t i = size_; i-- > 0;)
      if (pred((*this)[i]))
        return true;
    return false;
  }

 private:
  std::array<T, N> inline_{};
  std::vector<T> overflow_;
  size_t size_ = 0;
};

} // namespace korvane::utils

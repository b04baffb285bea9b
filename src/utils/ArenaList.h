// A growable list of trivially copyable values whose storage lives in an arena: nothing to free,
// so an object holding one stays trivially destructible. Grown storage is left in the arena.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "utils/Arena.h"

namespace korvane::utils {

template <class T>
class ArenaList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  using value_type = T;
  using size_type = size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  ArenaList() = default;
  explicit ArenaList(Arena& arena) : arena_(&arena) {}
  // The storage is owned by the arena and shared by nothing else: a list is not copied.
  ArenaList(const ArenaList&) = delete;
  ArenaList& operator=(const ArenaList&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void push_back(T value) {
    if (size_ == capacity_) grow();
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }

  Arena* arena() const { return arena_; }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const ArenaList& a, const ArenaList& b) { return equal(a.data_, a.size_, b.data(), b.size()); }
  friend bool operator==(const ArenaList& a, const std::vector<T>& b) { return equal(a.data_, a.size_, b.data(), b.size()); }

 private:
  static bool equal(const T* a, size_t n, const T* b, size_t m) {
    if (n != m) return false;
    for (size_t i = 0; i < n; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }
  void grow() {
    assert(arena_ != nullptr);
    const uint32_t capacity = capacity_ == 0 ? 2 : capacity_ * 2;
    T* data = static_cast<T*>(arena_->allocate(sizeof(T) * capacity, alignof(T)));
    if (size_ > 0) std::memcpy(static_cast<void*>(data), data_, sizeof(T) * size_);
    data_ = data;
    capacity_ = capacity;
  }

  Arena* arena_ = nullptr;
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace korvane::utils

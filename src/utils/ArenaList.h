// A growable list of trivially copyable values whose storage lives in an arena: nothing to free,
// so an object holding one stays trivially destructible. Grown storage is left in the arena, unless
// the list was the last thing the arena handed out, in which case it grows where it stands.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "utils/Arena.h"

namespace korvane::utils {

template <class T> class ArenaList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Storage kept in an arena: Arena::make asks the caller to choose between taking it over and
  // copying it where a class could do either.
  using HeldInAnArena = void;
  using value_type = T;
  using size_type = size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  ArenaList() = default;
  explicit ArenaList(Arena& arena) : arena_(&arena) {}
  // A list of exactly the given values, copied into `arena` (values of a derived pointer type
  // convert to T).
  template <class U> ArenaList(Arena& arena, const U* values, size_t count) : arena_(&arena) {
    copyFrom(values, count);
  }
  template <class U>
  ArenaList(Arena& arena, const std::vector<U>& values) : ArenaList(arena, values.data(), values.size()) {}
  ArenaList(Arena& arena, std::initializer_list<T> values)
      : ArenaList(arena, values.begin(), values.size()) {}
  ArenaList(Arena& arena, std::span<const T> values) : ArenaList(arena, values.data(), values.size()) {}
  // Takes over another list's storage (lists are returned and kept in optional fields by value).
  ArenaList(ArenaList&& other) noexcept
      : arena_(other.arena_), data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  ArenaList& operator=(ArenaList&& other) noexcept {
    if (this != &other) {
      if (other.arena_ != nullptr)
        arena_ = other.arena_;
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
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
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
  T& at(size_t i) {
    if (i >= size_)
      throw std::out_of_range("ArenaList::at");
    return data_[i];
  }
  const T& at(size_t i) const {
    if (i >= size_)
      throw std::out_of_range("ArenaList::at");
    return data_[i];
  }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void push_back(T value) {
    if (size_ == capacity_)
      grow();
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }
  // Room for `capacity` values in all, taken at once (a list about to grow by a known number).
  void reserve(size_t capacity) {
    if (capacity <= capacity_)
      return;
    assert(arena_ != nullptr);
    T* data = static_cast<T*>(arena_->allocate(sizeof(T) * capacity, alignof(T)));
    if (size_ > 0)
      std::memcpy(static_cast<void*>(data), data_, sizeof(T) * size_);
    data_ = data;
    capacity_ = static_cast<uint32_t>(capacity);
  }
  void pop_back() { --size_; }
  // Replaces the values with a copy of `values` in the list's arena (exactly their number).
  template <class U> void assign(const U* values, size_t count) {
    assert(arena_ != nullptr || count == 0);
    copyFrom(values, count);
  }
  template <class It> void assign(It first, It last) {
    std::vector<T> values(first, last);
    assign(values.data(), values.size());
  }
  template <class U> ArenaList& operator=(const std::vector<U>& values) {
    assign(values.data(), values.size());
    return *this;
  }
  ArenaList& operator=(std::span<const T> values) {
    assign(values.data(), values.size());
    return *this;
  }
  ArenaList& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.size());
    return *this;
  }
  iterator insert(const_iterator pos, T value) {
    const size_t at = static_cast<size_t>(pos - data_);
    if (size_ == capacity_)
      grow();
    std::memmove(static_cast<void*>(data_ + at + 1), data_ + at, sizeof(T) * (size_ - at));
    data_[at] = value;
    ++size_;
    return data_ + at;
  }
  iterator erase(const_iterator pos) {
    const size_t at = static_cast<size_t>(pos - data_);
    std::memmove(static_cast<void*>(data_ + at), data_ + at + 1, sizeof(T) * (size_ - at - 1));
    --size_;
    return data_ + at;
  }

  Arena* arena() const { return arena_; }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const ArenaList& a, const ArenaList& b) {
    return equal(a.data_, a.size_, b.data(), b.size());
  }
  friend bool operator==(const ArenaList& a, const std::vector<T>& b) {
    return equal(a.data_, a.size_, b.data(), b.size());
  }

 private:
  static bool equal(const T* a, size_t n, const T* b, size_t m) {
    if (n != m)
      return false;
    for (size_t i = 0; i < n; ++i)
      if (!(a[i] == b[i]))
        return false;
    return true;
  }
  template <class U> void copyFrom(const U* values, size_t count) {
    if (count == 0) {
      data_ = nullptr;
      size_ = capacity_ = 0;
      return;
    }
    T* data = static_cast<T*>(arena_->allocate(sizeof(T) * count, alignof(T)));
    for (size_t i = 0; i < count; ++i)
      data[i] = values[i];
    data_ = data;
    size_ = capacity_ = static_cast<uint32_t>(count);
  }
  void grow() {
    assert(arena_ != nullptr);
    const uint32_t capacity = capacity_ == 0 ? 2 : capacity_ * 2;
    // Grown where it stands when nothing was made after it.
    if (data_ != nullptr && arena_->extend(data_, sizeof(T) * capacity_, sizeof(T) * capacity)) {
      capacity_ = capacity;
      return;
    }
    T* data = static_cast<T*>(arena_->allocate(sizeof(T) * capacity, alignof(T)));
    if (size_ > 0)
      std::memcpy(static_cast<void*>(data), data_, sizeof(T) * size_);
    data_ = data;
    capacity_ = capacity;
  }

  Arena* arena_ = nullptr;
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

} // namespace korvane::utils

// Arrays of plain values for the length of one operation, in blocks the thread keeps: an
// operation that needs a table on every call (an index over a property list, the grouping of a
// constraint set) neither asks malloc for it each time nor lets the heap hand its pages back to
// the system in between, for the next call to fault them in again. Nested operations each hold
// blocks of their own. A block above KEEP_BYTES goes back to the heap when it is given back, and
// the thread keeps at most KEPT_BLOCKS blocks (the larger ones). Not shared between threads.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

namespace korvane::utils {

namespace scratch {

inline constexpr size_t KEEP_BYTES = size_t{4} << 20;
inline constexpr size_t KEPT_BLOCKS = 16;

struct Block {
  void* data = nullptr;
  size_t bytes = 0;
};

// A block of at least `bytes` bytes, aligned for any scalar type: a kept one when one is large
// enough, else a new one.
Block take(size_t bytes);
// The block back to the thread's blocks (or to the heap).
void giveBack(Block block);
// The blocks the calling thread keeps, and their bytes (for tests).
size_t keptBlocks();
size_t keptBytes();

} // namespace scratch

template <class T> class ScratchArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "a scratch array holds plain values");

 public:
  // `size` elements, each `fill`.
  ScratchArray(size_t size, const T& fill)
      : block_(scratch::take(size * sizeof(T))), data_(static_cast<T*>(block_.data)), size_(size) {
    std::uninitialized_fill_n(data_, size, fill);
  }
  ~ScratchArray() { scratch::giveBack(block_); }
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::span<T> span() { return {data_, size_}; }
  std::span<const T> span() const { return {data_, size_}; }

 private:
  scratch::Block block_;
  T* data_;
  size_t size_;
};

} // namespace korvane::utils

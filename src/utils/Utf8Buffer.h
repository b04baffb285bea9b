// A growing block of UTF-8 bytes from malloc, for large texts the library writes once and hands to
// the host as they are (the host releases them with free()). Text of the library (UTF-16) is
// appended encoded, runs of ASCII four code units at a time; a lone surrogate is written as "?",
// as utf16ToUtf8 does. Growth goes through realloc, which moves a large block by remapping its
// pages instead of copying it, so the old and the new block are not both resident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "utils/Text.h"

namespace korvane::utils {

class Utf8Buffer {
 public:
  Utf8Buffer() = default;
  explicit Utf8Buffer(std::string_view bytes);
  Utf8Buffer(const Utf8Buffer& other);
  Utf8Buffer(Utf8Buffer&& other) noexcept;
  Utf8Buffer& operator=(const Utf8Buffer& other);
  Utf8Buffer& operator=(Utf8Buffer&& other) noexcept;
  ~Utf8Buffer();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* data() { return data_; }
  const char* data() const { return data_; }
  std::string_view view() const { return {data_, size_}; }

  // Room for `capacity` bytes in all; throws std::bad_alloc when memory runs out.
  void reserve(size_t capacity) {
    if (capacity > capacity_) grow(capacity);
  }
  // The same as a hint: false, with the block unchanged, when that much memory is not to be had.
  bool tryReserve(size_t capacity) noexcept;

  void push(char c) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = c;
  }
  // Bytes taken as they are (ASCII or UTF-8 already).
  void append(std::string_view bytes) {
    if (capacity_ - size_ < bytes.size()) grow(size_ + bytes.size());
    if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // Room for `count` more bytes, for a writer that puts them in place itself: it writes from the
  // returned pointer, then hands the end of what it wrote (at most `count` bytes) to commit().
  char* tail(size_t count) {
    if (capacity_ - size_ < count) grow(size_ + count);
    return data_ + size_;
  }
  void commit(const char* end) { size_ = static_cast<size_t>(end - data_); }
  // Library text, encoded.
  void appendUtf16(TextView text);
  // Decimal digits, with a leading '-' for a negative value.
  void appendDecimal(int64_t value);

  // Hands the block over: NUL-terminated, trimmed close to its length, to be released with free().
  // The buffer is empty afterwards. Null when memory runs out (the buffer then keeps its bytes).
  char* release() noexcept;

 private:
  // Makes room for at least `needed` bytes, at least doubling the block.
  void grow(size_t needed);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace korvane::utils

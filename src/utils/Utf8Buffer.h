// A growing block of UTF-8 bytes from malloc, for large texts the library writes once and hands to
// the host as they are (the host releases them with free()). Text of the library (UTF-16) is
// appended encoded, runs of ASCII four code units at a time; a lone surrogate is written as "?",
// as utf16ToUtf8 does. Growth goes through realloc, which moves a large block by remapping its
// pages instead of copying it, so the old and the new block are not both resident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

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
    if (capacity > capacity_)
      grow(capacity);
  }
  // The same as a hint: false, with the block unchanged, when that much memory is not to be had.
  bool tryReserve(size_t capacity) noexcept;

  void push(char c) {
    if (size_ == capacity_)
      grow(size_ + 1);
    data_[size_++] = c;
  }
  // Bytes taken as they are (ASCII or UTF-8 already).
  void append(std::string_view bytes) {
    if (capacity_ - size_ < bytes.size())
      grow(size_ + bytes.size());
    if (!bytes.empty())
      std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // Room for `count` more bytes, for a writer that puts them in place itself: it writes from the
  // returned pointer, then hands the end of what it wrote (at most `count` bytes) to commit().
  char* tail(size_t count) {
    if (capacity_ - size_ < count)
      grow(size_ + count);
    return data_ + size_;
  }
  void commit(const char* end) { size_ = static_cast<size_t>(end - data_); }
  // Library text, encoded.
  void appendUtf16(TextView text);
  // Decimal digits, with a leading '-' for a negative value.
  void appendDecimal(int64_t value) {
    size_ = static_cast<size_t>(putDecimal(tail(decimalRoom<int64_t>()), value) - data_);
  }

  // Writes the decimal digits of `value` at `at`, a '-' first when it is negative, and returns their
  // end; at most decimalRoom<Int>() bytes. A value of up to 32 bits is split into groups of four
  // digits and each group written two digits a step, with no scratch and no digit count beforehand;
  // a wider one is made two digits a step from the end of a scratch array, then copied in one block
  // of fixed size (cheaper than counting them first), so up to decimalRoom<Int>() bytes at `at` may
  // be written, past the end it returns.
  template <class Int> static constexpr size_t decimalRoom() {
    return 1 + std::numeric_limits<std::make_unsigned_t<Int>>::digits10 + 1;
  }
  template <class Int> static char* putDecimal(char* at, Int value) {
    using Magnitude = std::make_unsigned_t<Int>;
    if (value < 0)
      *at++ = '-';
    Magnitude magnitude =
        value < 0 ? Magnitude(0) - static_cast<Magnitude>(value) : static_cast<Magnitude>(value);
    if constexpr (sizeof(Magnitude) <= sizeof(uint32_t)) {
      return putUnsigned(at, static_cast<uint32_t>(magnitude));
    } else {
      constexpr size_t kMaxDigits = decimalRoom<Int>() - 1;
      char scratch[2 * kMaxDigits]; // the digits end at kMaxDigits; the copy may read past them
      char* first = scratch + kMaxDigits;
      while (magnitude >= 100) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
      }
      if (magnitude >= 10) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * magnitude, 2);
      } else {
        *--first = static_cast<char>('0' + magnitude);
      }
      std::memcpy(at, first, kMaxDigits);
      return at + (scratch + kMaxDigits - first);
    }
  }

  // Hands the block over: NUL-terminated, trimmed close to its length, to be released with free().
  // The buffer is empty afterwards. Null when memory runs out (the buffer then keeps its bytes).
  char* release() noexcept;

 private:
  // Makes room for at least `needed` bytes, at least doubling the block.
  void grow(size_t needed);

  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The digits of a value below 100 (one or two), below 10,000 (one to four), and exactly four
  // digits of a value below 10,000.
  static char* putBelow100(char* at, uint32_t value) {
    if (value < 10) {
      *at = static_cast<char>('0' + value);
      return at + 1;
    }
    std::memcpy(at, kPairs + 2 * value, 2);
    return at + 2;
  }
  static char* putBelow10000(char* at, uint32_t value) {
    if (value < 100)
      return putBelow100(at, value);
    const uint32_t high = value / 100;
    at = putBelow100(at, high);
    std::memcpy(at, kPairs + 2 * (value - high * 100), 2);
    return at + 2;
  }
  static char* putFour(char* at, uint32_t value) {
    const uint32_t high = value / 100;
    std::memcpy(at, kPairs + 2 * high, 2);
    std::memcpy(at + 2, kPairs + 2 * (value - high * 100), 2);
    return at + 4;
  }
  static char* putUnsigned(char* at, uint32_t value) {
    if (value < 10000)
      return putBelow10000(at, value);
    if (value < 100000000) {
      const uint32_t high = value / 10000;
      return putFour(putBelow10000(at, high), value - high * 10000);
    }
    const uint32_t high = value / 100000000;
    const uint32_t low = value - high * 100000000;
    const uint32_t middle = low / 10000;
    return putFour(putFour(putBelow100(at, high), middle), low - middle * 10000);
  }

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

} // namespace korvane::utils

#include "utils/Utf8Buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace korvane::utils {

namespace {

// A block is trimmed on release only when it would give back at least this much.
constexpr size_t kTrimSlack = 4096;
constexpr size_t kFirstBlock = 256;

}  // namespace

Utf8Buffer::Utf8Buffer(std::string_view bytes) { append(bytes); }

Utf8Buffer::Utf8Buffer(const Utf8Buffer& other) { append(other.view()); }

Utf8Buffer::Utf8Buffer(Utf8Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Utf8Buffer& Utf8Buffer::operator=(const Utf8Buffer& other) {
  if (this != &other) {
    Utf8Buffer copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Utf8Buffer& Utf8Buffer::operator=(Utf8Buffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

Utf8Buffer::~Utf8Buffer() { std::free(data_); }

void Utf8Buffer::grow(size_t needed) {
  size_t capacity = capacity_ < kFirstBlock ? kFirstBlock : capacity_;
  while (capacity < needed) {
    if (capacity > SIZE_MAX / 2) {
      capacity = needed;
      break;
    }
    capacity *= 2;
  }
  void* block = std::realloc(data_, capacity);
  if (block == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  capacity_ = capacity;
}

bool Utf8Buffer::tryReserve(size_t capacity) noexcept {
  if (capacity <= capacity_) return true;
  void* block = std::realloc(data_, capacity);
  if (block == nullptr) return false;
  data_ = static_cast<char*>(block);
  capacity_ = capacity;
  return true;
}

void Utf8Buffer::appendUtf16(TextView text) {
  // A code unit takes at most three bytes (a surrogate pair four for its two units): with that
  // much room the encoding is written at once, else its exact length is counted first.
  const size_t room = capacity_ - size_;
  if (text.size() > room / 3) {
    const size_t length = utf8Length(text);
    if (length > room) grow(size_ + length);
  }
  size_ = static_cast<size_t>(writeUtf8(text, data_ + size_) - data_);
}

void Utf8Buffer::appendDecimal(int64_t value) {
  // Two digits a step from the end of a scratch array, then one copy of fixed size (cheaper than
  // counting the digits first): offsets in the output are mostly a few digits.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  constexpr size_t kMaxDigits = 20;
  if (capacity_ - size_ < kMaxDigits + 1) grow(size_ + kMaxDigits + 1);  // a sign and the copy
  if (value < 0) data_[size_++] = '-';
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char scratch[2 * kMaxDigits];  // the digits end at kMaxDigits; the copy may read past them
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
  std::memcpy(data_ + size_, first, kMaxDigits);
  size_ += static_cast<size_t>(scratch + kMaxDigits - first);
}

char* Utf8Buffer::release() noexcept {
  if (size_ == capacity_) {
    void* block = std::realloc(data_, size_ + 1);
    if (block == nullptr) return nullptr;
    data_ = static_cast<char*>(block);
    capacity_ = size_ + 1;
  } else if (capacity_ - size_ > kTrimSlack) {
    // The tail is given back; should realloc refuse, the block is handed over whole.
    if (void* block = std::realloc(data_, size_ + 1)) data_ = static_cast<char*>(block);
  }
  data_[size_] = '\0';
  char* block = data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  return block;
}

}  // namespace korvane::utils

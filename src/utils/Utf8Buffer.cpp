#include "utils/Utf8Buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "utils/LargePages.h"

namespace korvane::utils {

namespace {

// A block is trimmed on release only when it would give back at least this much.
constexpr size_t kTrimSlack = 4096;
constexpr size_t kFirstBlock = 256;
// Every block has a byte past its capacity for the NUL that release() writes, so that a block
// filled to the last byte is handed over where it is, not grown (and perhaps copied) by one byte.
constexpr size_t kTerminator = 1;

} // namespace

Utf8Buffer::Utf8Buffer(std::string_view bytes) {
  append(bytes);
}

Utf8Buffer::Utf8Buffer(const Utf8Buffer& other) {
  append(other.view());
}

Utf8Buffer::Utf8Buffer(Utf8Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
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

Utf8Buffer::~Utf8Buffer() {
  std::free(data_);
}

void Utf8Buffer::grow(size_t needed) {
  size_t capacity = capacity_ < kFirstBlock ? kFirstBlock : capacity_;
  while (capacity < needed) {
    if (capacity > SIZE_MAX / 2) {
      capacity = needed;
      break;
    }
    capacity *= 2;
  }
  if (capacity > SIZE_MAX - kTerminator)
    throw std::bad_alloc();
  void* block = std::realloc(data_, capacity + kTerminator);
  if (block == nullptr)
    throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  adviseLargePagesOfGrowingBlock(data_, capacity);
  capacity_ = capacity;
}

bool Utf8Buffer::tryReserve(size_t capacity) noexcept {
  if (capacity <= capacity_)
    return true;
  if (capacity > SIZE_MAX - kTerminator)
    return false;
  void* block = std::realloc(data_, capacity + kTerminator);
  if (block == nullptr)
    return false;
  data_ = static_cast<char*>(block);
  adviseLargePagesOfGrowingBlock(data_, capacity);
  capacity_ = capacity;
  return true;
}

void Utf8Buffer::appendUtf16(TextView text) {
  // A code unit takes at most three bytes (a surrogate pair four for its two units): with that
  // much room the encoding is written at once, else its exact length is counted first.
  const size_t room = capacity_ - size_;
  if (text.size() > room / 3) {
    const size_t length = utf8Length(text);
    if (length > room)
      grow(size_ + length);
  }
  size_ = static_cast<size_t>(writeUtf8(text, data_ + size_) - data_);
}

char* Utf8Buffer::release() noexcept {
  if (data_ == nullptr) {
    data_ = static_cast<char*>(std::malloc(kTerminator));
    if (data_ == nullptr)
      return nullptr;
  } else if (capacity_ - size_ > kTrimSlack) {
    // The tail is given back; should realloc refuse, the block is handed over whole.
    if (void* block = std::realloc(data_, size_ + 1))
      data_ = static_cast<char*>(block);
  }
  data_[size_] = '\0';
  char* block = data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  return block;
}

} // namespace korvane::utils

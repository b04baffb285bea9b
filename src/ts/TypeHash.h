// The hash scheme of type values and type records: 32-bit unsigned arithmetic, read as signed at
// the end. A record without fields hashes as the 31-polynomial hash of its kind name; a record
// with fields mixes each field's hash with the MurmurHash3 block step, starting from 0xCAFEBABE,
// and finishes with the MurmurHash3 finalisation over the field count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "utils/Text.h"

namespace korvane::ts::hashing {

inline uint32_t textHash(utils::TextView text) {
  uint32_t h = 0;
  for (char16_t c : text)
    h = 31u * h + static_cast<uint32_t>(c);
  return h;
}
inline uint32_t optionalTextHash(const std::optional<utils::Text>& text) {
  return text ? textHash(*text) : 0u;
}
inline uint32_t boolHash(bool b) {
  return b ? 1231u : 1237u;
}
// A hash of another family (nodes, names, locations) folded to 32 bits.
inline uint32_t fold(size_t h) {
  return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
}
// The hash of an object compared by identity: its address folded to 32 bits, 0 for none.
inline uint32_t identityHash(const void* p) {
  return fold(reinterpret_cast<uintptr_t>(p));
}

class ProductHasher {
 public:
  ProductHasher& add(uint32_t fieldHash) {
    uint32_t k = fieldHash * 0xcc9e2d51u;
    k = rotl(k, 15) * 0x1b873593u;
    h_ ^= k;
    h_ = rotl(h_, 13) * 5u + 0xe6546b64u;
    ++count_;
    return *this;
  }
  int32_t finish() const {
    uint32_t h = h_ ^ count_;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return static_cast<int32_t>(h);
  }

 private:
  static uint32_t rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
  uint32_t h_ = 0xCAFEBABEu;
  uint32_t count_ = 0;
};

// A list hashes as a product of its elements.
template <class List, class ElementHash> uint32_t listHash(const List& list, ElementHash&& elementHash) {
  ProductHasher h;
  for (const auto& e : list)
    h.add(static_cast<uint32_t>(elementHash(e)));
  return static_cast<uint32_t>(h.finish());
}

} // namespace korvane::ts::hashing

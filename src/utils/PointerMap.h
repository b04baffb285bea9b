// A flat map from object pointers (compared by identity) to small values, for the per-request
// tables over a whole tree: open addressing with linear probing over one power-of-two array, so
// an insertion allocates nothing once the table has room and a look-up is one probe sequence.
// No removal and no iteration order: use IdentityHashMap where either matters. Not synchronised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvane::utils {

template <class K, class V> class PointerMap {
  static_assert(std::is_pointer_v<K>, "keys of a pointer map are object pointers");

  struct Slot {
    K key = nullptr; // null: empty
    V value{};
  };

 public:
  PointerMap() = default;
  // Room for `expected` keys before the first growth.
  explicit PointerMap(size_t expected) { reserve(expected); }

  size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  bool contains(K key) const { return find(key) != nullptr; }

  void reserve(size_t expected) {
    size_t capacity = 16;
    while (capacity < 2 * expected)
      capacity *= 2;
    if (capacity > slots_.size())
      rehash(capacity);
  }

  const V* find(K key) const {
    if (used_ == 0 || key == nullptr)
      return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = indexOf(key, mask);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.key == key)
        return &slot.value;
      if (slot.key == nullptr)
        return nullptr;
    }
  }
  V* find(K key) { return const_cast<V*>(std::as_const(*this).find(key)); }

  // Inserts or replaces; true when the key is new. Null keys are ignored.
  bool insertOrAssign(K key, V value) {
    if (key == nullptr)
      return false;
    if (2 * (used_ + 1) > slots_.size())
      rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const size_t mask = slots_.size() - 1;
    for (size_t i = indexOf(key, mask);; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.key == key) {
        slot.value = std::move(value);
        return false;
      }
      if (slot.key == nullptr) {
        slot.key = key;
        slot.value = std::move(value);
        ++used_;
        return true;
      }
    }
  }

 private:
  static size_t indexOf(K key, size_t mask) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & mask;
  }
  void rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    used_ = 0;
    for (Slot& slot : old)
      if (slot.key != nullptr)
        insertOrAssign(slot.key, std::move(slot.value));
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

} // namespace korvane::utils

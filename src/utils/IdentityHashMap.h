// A map whose keys are objects compared by identity (their address), never by structural
// equality: two equal but distinct nodes are two keys. Used for the tables that belong to
// particular nodes, scopes and types. Iteration follows insertion order, so nothing observable
// depends on addresses; replacing a value keeps the key's place. Not synchronised. Pointers and
// references to values stay valid until the next insertion or removal.
//
// The entries lie in one list in insertion order; the keys find their entry through one flat
// index (open addressing with linear probing over a power-of-two array, at most half full, made at
// the first insertion), so a look-up is one probe sequence and an insertion allocates only when a
// list or the index grows. A removal empties the entry in place and takes the key out of the index
// by shifting back the keys probed after it; the list drops its empty entries once they are the
// majority. The null key has its entry's position beside the index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvane::utils {

template <class K, class V> class IdentityHashMap {
  static_assert(std::is_pointer_v<K>, "keys of an identity map are object pointers");

  struct Slot {
    K key;
    std::optional<V> value; // empty once the key is removed
  };

 public:
  using value_type = std::pair<K, V>;

  IdentityHashMap() = default;
  // The pairs inserted in order; a later pair with the same key replaces the earlier value.
  IdentityHashMap(std::initializer_list<value_type> pairs) { insertAll(pairs); }
  template <class Pairs> static IdentityHashMap fromPairs(const Pairs& pairs) {
    IdentityHashMap map;
    map.insertAll(pairs);
    return map;
  }

  size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  bool contains(K key) const { return positionOf(key) != NONE; }

  V* find(K key) {
    const size_t at = positionOf(key);
    return at == NONE ? nullptr : &*slots_[at].value;
  }
  const V* find(K key) const { return const_cast<IdentityHashMap*>(this)->find(key); }
  std::optional<V> get(K key) const {
    const V* v = find(key);
    return v != nullptr ? std::optional<V>(*v) : std::nullopt;
  }

  // Inserts or replaces; true when the key is new.
  bool insertOrAssign(K key, V value) {
    if (const size_t at = positionOf(key); at != NONE) {
      slots_[at].value = std::move(value);
      return false;
    }
    append(key, std::move(value));
    return true;
  }

  // The value of the key, inserting make() first when the key is absent.
  template <class F> V& getOrInsert(K key, F&& make) {
    if (const size_t at = positionOf(key); at != NONE)
      return *slots_[at].value;
    // make() may itself use the map (even insert this key), so the slot is placed after it returns.
    V value = make();
    if (const size_t at = positionOf(key); at != NONE) {
      slots_[at].value = std::move(value);
      return *slots_[at].value;
    }
    append(key, std::move(value));
    return *slots_.back().value;
  }

  // True when the key was present.
  bool erase(K key) {
    size_t at;
    if (key == nullptr) {
      at = nullAt_;
      if (at == NONE)
        return false;
      nullAt_ = NONE;
    } else {
      const size_t probe = probeOf(key);
      if (probe == NONE)
        return false;
      at = index_[probe].at;
      unindex(probe);
    }
    slots_[at].value.reset();
    --used_;
    if (slots_.size() > 16 && used_ < slots_.size() / 2)
      compact();
    return true;
  }

  void clear() {
    slots_.clear();
    index_.clear();
    used_ = 0;
    nullAt_ = NONE;
  }

  // A new map with the same keys, each value replaced by f(value).
  template <class F>
  auto mapValues(F&& f) const -> IdentityHashMap<K, std::decay_t<std::invoke_result_t<F&, const V&>>> {
    IdentityHashMap<K, std::decay_t<std::invoke_result_t<F&, const V&>>> out;
    for (const Slot& s : slots_)
      if (s.value)
        out.insertOrAssign(s.key, f(*s.value));
    return out;
  }

  // A copy of this map with the pairs inserted in order (they win over existing entries).
  template <class Pairs> IdentityHashMap concat(const Pairs& pairs) const {
    IdentityHashMap out = *this;
    out.insertAll(pairs);
    return out;
  }
  IdentityHashMap with(K key, V value) const {
    IdentityHashMap out = *this;
    out.insertOrAssign(key, std::move(value));
    return out;
  }
  IdentityHashMap without(K key) const {
    IdentityHashMap out = *this;
    out.erase(key);
    return out;
  }
  // The entries for which pred(key, value) is false.
  template <class P> IdentityHashMap filterNot(P&& pred) const {
    IdentityHashMap out;
    for (const Slot& s : slots_)
      if (s.value && !pred(s.key, *s.value))
        out.insertOrAssign(s.key, *s.value);
    return out;
  }
  std::vector<value_type> toVector() const {
    std::vector<value_type> out;
    out.reserve(size());
    for (const Slot& s : slots_)
      if (s.value)
        out.emplace_back(s.key, *s.value);
    return out;
  }

  // Iteration in insertion order; *it is a pair of the key and a reference to the value.
  template <bool Const> class Iterator {
    using SlotPtr = std::conditional_t<Const, const Slot*, Slot*>;
    using Ref = std::conditional_t<Const, const V&, V&>;

   public:
    Iterator(SlotPtr at, SlotPtr end) : at_(at), end_(end) { skip(); }
    std::pair<K, Ref> operator*() const { return {at_->key, *at_->value}; }
    Iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }

   private:
    void skip() {
      while (at_ != end_ && !at_->value)
        ++at_;
    }
    SlotPtr at_;
    SlotPtr end_;
  };
  Iterator<false> begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
  Iterator<false> end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
  Iterator<true> begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
  Iterator<true> end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

 private:
  template <class Pairs> void insertAll(const Pairs& pairs) {
    for (const auto& [k, v] : pairs)
      insertOrAssign(k, v);
  }

  static constexpr size_t NONE = SIZE_MAX;

  // A key of the index and the position of its entry in the list.
  struct IndexSlot {
    K key = nullptr; // null: empty
    size_t at = 0;
  };

  static size_t hashOf(K key) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
  }

  // The index slot of a key other than null, NONE when it is absent.
  size_t probeOf(K key) const {
    if (index_.empty())
      return NONE;
    const size_t mask = index_.size() - 1;
    for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
      if (index_[i].key == key)
        return i;
      if (index_[i].key == nullptr)
        return NONE;
    }
  }

  // The position of the key's entry in the list, NONE when it is absent.
  size_t positionOf(K key) const {
    if (key == nullptr)
      return nullAt_;
    const size_t probe = probeOf(key);
    return probe == NONE ? NONE : index_[probe].at;
  }

  // Places an absent key in the index (which has room).
  void index(K key, size_t at) {
    const size_t mask = index_.size() - 1;
    size_t i = hashOf(key) & mask;
    while (index_[i].key != nullptr)
      i = (i + 1) & mask;
    index_[i] = IndexSlot{key, at};
  }

  // Takes the key at index slot `hole` out: each key probed past it that may move back does.
  void unindex(size_t hole) {
    const size_t mask = index_.size() - 1;
    for (size_t next = (hole + 1) & mask; index_[next].key != nullptr; next = (next + 1) & mask) {
      const size_t home = hashOf(index_[next].key) & mask;
      // The key stays where its home lies cyclically in (hole, next].
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays)
        continue;
      index_[hole] = index_[next];
      hole = next;
    }
    index_[hole] = IndexSlot{};
  }

  // Builds the index over the list's present entries, with room for `keys` keys.
  void reindex(size_t keys) {
    size_t capacity = 16;
    while (capacity < 2 * keys)
      capacity *= 2;
    index_.assign(capacity, IndexSlot{});
    for (size_t at = 0; at < slots_.size(); ++at)
      if (slots_[at].value && slots_[at].key != nullptr)
        index(slots_[at].key, at);
  }

  // A new key's entry at the end of the list.
  void append(K key, V value) {
    if (key == nullptr) {
      nullAt_ = slots_.size();
    } else {
      const size_t keys = used_ + 1 - (nullAt_ != NONE ? 1 : 0);
      if (2 * keys > index_.size())
        reindex(keys);
      index(key, slots_.size());
    }
    slots_.push_back(Slot{key, std::move(value)});
    ++used_;
  }

  // Drops the slots of removed keys, keeping the order of the others.
  void compact() {
    std::vector<Slot> kept;
    kept.reserve(used_);
    for (Slot& s : slots_) {
      if (!s.value)
        continue;
      if (s.key == nullptr)
        nullAt_ = kept.size();
      kept.push_back(std::move(s));
    }
    slots_ = std::move(kept);
    reindex(used_);
  }

  std::vector<Slot> slots_;
  std::vector<IndexSlot> index_;
  size_t used_ = 0;
  size_t nullAt_ = NONE; // the null key's entry
};

} // namespace korvane::utils

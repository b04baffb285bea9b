// A map whose keys are objects compared by identity (their address), never by structural
// equality: two equal but distinct nodes are two keys. Used for the tables that belong to
// particular nodes, scopes and types. Iteration follows insertion order, so nothing observable
// depends on addresses; replacing a value keeps the key's place. Not synchronised. Pointers and
// references to values stay valid until the next insertion or removal.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <unordered_map>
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

  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  bool contains(K key) const { return index_.count(key) != 0; }

  V* find(K key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &*slots_[it->second].value;
  }
  const V* find(K key) const { return const_cast<IdentityHashMap*>(this)->find(key); }
  std::optional<V> get(K key) const {
    const V* v = find(key);
    return v != nullptr ? std::optional<V>(*v) : std::nullopt;
  }

  // Inserts or replaces; true when the key is new.
  bool insertOrAssign(K key, V value) {
    auto [it, added] = index_.try_emplace(key, slots_.size());
    if (added) {
      slots_.push_back(Slot{key, std::move(value)});
    } else {
      slots_[it->second].value = std::move(value);
    }
    return added;
  }

  // The value of the key, inserting make() first when the key is absent.
  template <class F> V& getOrInsert(K key, F&& make) {
    auto it = index_.find(key);
    if (it != index_.end())
      return *slots_[it->second].value;
    // make() may itself use the map (even insert this key), so the slot is placed after it returns.
    V value = make();
    auto [placed, added] = index_.try_emplace(key, slots_.size());
    if (added) {
      slots_.push_back(Slot{key, std::move(value)});
    } else {
      slots_[placed->second].value = std::move(value);
    }
    return *slots_[placed->second].value;
  }

  // True when the key was present.
  bool erase(K key) {
    auto it = index_.find(key);
    if (it == index_.end())
      return false;
    slots_[it->second].value.reset();
    index_.erase(it);
    if (slots_.size() > 16 && index_.size() < slots_.size() / 2)
      compact();
    return true;
  }

  void clear() {
    slots_.clear();
    index_.clear();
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

  // Drops the slots of removed keys, keeping the order of the others.
  void compact() {
    std::vector<Slot> kept;
    kept.reserve(index_.size());
    for (Slot& s : slots_) {
      if (!s.value)
        continue;
      index_[s.key] = kept.size();
      kept.push_back(std::move(s));
    }
    slots_ = std::move(kept);
  }

  std::vector<Slot> slots_;
  std::unordered_map<K, size_t> index_;
};

} // namespace korvane::utils

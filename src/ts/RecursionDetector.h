// The guards that make every walk over recursive types terminate.
//
// A cycle among types always runs through a reference (a named type or a type-level selection),
// and a reference answers the very same target object every time it is asked. So a walk over one
// type asks its RecursionDetector at every reference it meets; the guard resolves the reference
// and answers the result already computed for that target, or, when the target is being computed
// further up the same walk, the short-circuit value the walk chose for a cycle. Operations over
// two types do the same with pairs of targets (DoubleRecursionDetector).
//
// A guard is made by one operation, passed by reference to everything that operation calls, and
// dropped with it; it belongs to one thread. Keys are identities (the target objects), never
// structural equality. Results are only added. The short-circuit function receives a deferred
// result: a function that reads the result stored for the key at the moment it is called, so a
// rebuilding walk can close its cycle through a placeholder that reaches the finished result
// later. Deferred results share the result map, so they may outlive the guard; once the operation
// has finished the map is only read. A placeholder reference instead registers itself as a slot
// (DeferredResult::fillWhenComputed) that the guard fills when the key's computation ends, so it
// keeps nothing of the guard alive.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ts/TarnelType.h"
#include "ts/TarnelTypePair.h"
#include "ts/TypeLimits.h"
#include "utils/IdentityHashMap.h"
#include "utils/SmallStack.h"

namespace korvane::ts {

// A place that receives the result of a key when its computation ends: a placeholder reference
// that closes a cycle of a rebuilt type is one. The guard writes it when the key leaves the stack
// with a result, so the slot needs nothing of the guard afterwards.
template <class R> class ResultSlot {
 public:
  virtual void fill(const R& result) = 0;

 protected:
  ~ResultSlot() = default;
};

namespace recursion {
// Where a deferred result registers slots: the guard that handed it out.
template <class R> class SlotRegistry {
 public:
  virtual void fillWhenComputed(const TarnelTypePair& key, ResultSlot<R>* slot) = 0;

 protected:
  ~SlotRegistry() = default;
};
} // namespace recursion

// A result that is read when it is called, not when it is made. It also names its key (a pair
// whose right side is null for a guard over one type) and can hand a slot to the guard, to be
// filled when the key's computation ends; that is possible only while the short-circuit that
// received it runs.
template <class R> class DeferredResult : public std::function<R()> {
 public:
  DeferredResult() = default;
  DeferredResult(std::function<R()> read, recursion::SlotRegistry<R>* registry, TarnelTypePair key)
      : std::function<R()>(std::move(read)), registry_(registry), key_(key) {}

  const TarnelTypePair& key() const { return key_; }
  void fillWhenComputed(ResultSlot<R>* slot) const { registry_->fillWhenComputed(key_, slot); }

 private:
  recursion::SlotRegistry<R>* registry_ = nullptr;
  TarnelTypePair key_;
};

namespace recursion {

// Pushes a key for the duration of one computation. The key also leaves the stack when the
// computation fails, so the guard stays consistent; nothing is stored for it then.
template <class Stack, class Key> class Frame {
 public:
  Frame(Stack& stack, const Key& key) : stack_(stack) { stack_.push(key); }
  ~Frame() { stack_.pop(); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  Stack& stack_;
};

// The failure of a result asked for before it is stored: "Unable to find result for : " and the
// key's text.
[[noreturn]] void throwMissingResult(const utils::Text& keyText);

inline constexpr size_t INLINE_DEPTH = 8;

// The slots waiting for keys under computation. Empty (and never allocating) unless a
// short-circuit asked for a slot.
template <class R> class PendingSlots final : public SlotRegistry<R> {
 public:
  void fillWhenComputed(const TarnelTypePair& key, ResultSlot<R>* slot) override {
    slots_[key].push_back(slot);
  }
  void fill(const TarnelTypePair& key, const R& result) {
    if (slots_.empty())
      return;
    auto it = slots_.find(key);
    if (it == slots_.end())
      return;
    for (ResultSlot<R>* slot : it->second)
      slot->fill(result);
    slots_.erase(it);
  }
  void clear() { slots_.clear(); }
  bool empty() const { return slots_.empty(); }

 private:
  std::unordered_map<TarnelTypePair, std::vector<ResultSlot<R>*>, TarnelTypePairHash> slots_;
};

} // namespace recursion

template <class R> class RecursionDetector {
  using Results = utils::IdentityHashMap<const TarnelType*, R>;

 public:
  using Deferred = DeferredResult<R>;
  // Given the name of the reference met again and the deferred result of its target; answers the
  // value the walk uses in place of the result that is still being computed.
  using ShortCircuit = std::function<R(const parser::ast::NameIdentifier* name, Deferred deferred)>;

  explicit RecursionDetector(ShortCircuit recursionShortCircuit)
      : recursionShortCircuit_(std::move(recursionShortCircuit)) {}
  RecursionDetector(const RecursionDetector&) = delete;
  RecursionDetector& operator=(const RecursionDetector&) = delete;

  // f(target) computes the result for the reference's target (f receives the target, never the
  // reference). A target computed before answers its stored result without calling f; a target
  // under computation answers the short-circuit value, and nothing is stored for that visit.
  template <class F> R resolve(const ReferenceType* reference, F&& f) {
    TypeDepthGuard depth;
    TarnelType* target = reference->resolveType();
    if (const R* stored = storedResult(target))
      return *stored;
    if (alreadyInStack(target))
      return recursionShortCircuit_(reference->nameIdentifier(), deferredFor(target));
    R result = runFrame(target, f);
    results().insertOrAssign(target, result);
    pending_.fill(TarnelTypePair(target, nullptr), result);
    return result;
  }

  // True when the very object is under computation.
  bool alreadyInStack(const TarnelType* type) const {
    return stack_.any([type](const TarnelType* t) { return t == type; });
  }

  // The result stored for the target, if any.
  const R* storedResult(const TarnelType* target) const {
    return references_ != nullptr ? references_->find(target) : nullptr;
  }

 private:
  template <class F> R runFrame(TarnelType* target, F& f) {
    recursion::Frame<decltype(stack_), const TarnelType*> frame(stack_, target);
    return f(target);
  }

  // Made on first use: a walk that meets no reference allocates nothing.
  Results& results() {
    if (references_ == nullptr)
      references_ = std::make_shared<Results>();
    return *references_;
  }

  Deferred deferredFor(TarnelType* target) {
    results();
    return Deferred(
        [results = std::shared_ptr<const Results>(references_), target]() -> R {
          if (const R* stored = results->find(target))
            return *stored;
          recursion::throwMissingResult(target->toString());
        },
        &pending_, TarnelTypePair(target, nullptr));
  }

  ShortCircuit recursionShortCircuit_;
  utils::SmallStack<const TarnelType*, recursion::INLINE_DEPTH> stack_;
  std::shared_ptr<Results> references_;
  recursion::PendingSlots<R> pending_;
};

template <class R> class DoubleRecursionDetector {
  using Results = std::unordered_map<TarnelTypePair, R, TarnelTypePairHash>;

 public:
  using Deferred = DeferredResult<R>;
  // Given the operands exactly as passed (references unresolved) and the deferred result of the
  // pair of their targets.
  using ShortCircuit = std::function<R(const TarnelTypePair& operands, Deferred deferred)>;

  DoubleRecursionDetector(ShortCircuit recursionShortCircuit, bool storeResults)
      : recursionShortCircuit_(std::move(recursionShortCircuit)), storeResults_(storeResults) {}
  DoubleRecursionDetector(const DoubleRecursionDetector&) = delete;
  DoubleRecursionDetector& operator=(const DoubleRecursionDetector&) = delete;

  // Both operands present. A reference on either side is replaced by its target; f receives the
  // pair of those members.
  template <class F> R resolve(TarnelType* left, TarnelType* right, F&& f) {
    TypeDepthGuard depth;
    const TarnelTypePair key(targetOf(left), targetOf(right));
    if (resultForReference_ != nullptr && resultForReference_->count(key) != 0)
      return getResult(key);
    if (stack_.any([&key](const TarnelTypePair& p) { return p == key; }))
      return recursionShortCircuit_(TarnelTypePair(left, right), deferredFor(key));
    R result = runFrame(key, f);
    if (storeResults_)
      results().insert_or_assign(key, result);
    pending_.fill(key, result);
    return result;
  }

  // Forgets every stored result and pending slot, for reuse by another comparison; deferred
  // results handed out earlier keep reading the results they were made over. Only between
  // resolutions (nothing in progress).
  void clear() {
    if (resultForReference_.use_count() > 1) {
      resultForReference_ = nullptr;
    } else if (resultForReference_ != nullptr && !resultForReference_->empty()) {
      resultForReference_->clear();
    }
    pending_.clear();
  }

  // True while the guard holds nothing: no stored result, no pair under computation, no waiting
  // slot. A comparison started now answers what it would answer under a fresh guard.
  bool pristine() const {
    return stack_.empty() && (resultForReference_ == nullptr || resultForReference_->empty()) &&
           pending_.empty();
  }

  // The result stored for the pair; a TypeInternalError "Unable to find result for : " and the
  // pair's text when there is none.
  R getResult(const TarnelTypePair& pair) const {
    if (resultForReference_ == nullptr)
      recursion::throwMissingResult(pair.toString());
    return find(*resultForReference_, pair);
  }

 private:
  static TarnelType* targetOf(TarnelType* t) {
    const auto* reference = dyn_cast<ReferenceType>(t);
    return reference != nullptr ? reference->resolveType() : t;
  }

  static R find(const Results& results, const TarnelTypePair& pair) {
    auto it = results.find(pair);
    if (it == results.end())
      recursion::throwMissingResult(pair.toString());
    return it->second;
  }

  template <class F> R runFrame(const TarnelTypePair& key, F& f) {
    recursion::Frame<decltype(stack_), TarnelTypePair> frame(stack_, key);
    return f(key);
  }

  // Made on first use: a comparison that meets no reference allocates nothing.
  Results& results() {
    if (resultForReference_ == nullptr)
      resultForReference_ = std::make_shared<Results>();
    return *resultForReference_;
  }

  Deferred deferredFor(const TarnelTypePair& key) {
    results();
    return Deferred([results = std::shared_ptr<const Results>(resultForReference_),
                     key]() -> R { return find(*results, key); },
                    &pending_, key);
  }

  ShortCircuit recursionShortCircuit_;
  const bool storeResults_;
  std::shared_ptr<Results> resultForReference_;
  utils::SmallStack<TarnelTypePair, recursion::INLINE_DEPTH> stack_;
  recursion::PendingSlots<R> pending_;
};

} // namespace korvane::ts

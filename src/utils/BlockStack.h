// A last-in-first-out stack of plain values kept in blocks that never move: the first block is
// inline, the others come from the heap, BlockCount elements each. Growing adds a block and copies
// nothing, so a deep stack holds each element once (a doubling vector holds its old and its new
// array at once while it copies, one and a half times the elements at its peak). Blocks stay when
// the stack shrinks, for the next growth, and go with the stack. Not synchronised.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace korvane::utils {

template <class T, size_t InlineCount, size_t BlockCount> class BlockStack {
  static_assert(std::is_trivially_copyable_v<T>, "a block stack holds plain values");
  static_assert(InlineCount > 0 && BlockCount > 0);

 public:
  BlockStack() = default;
  BlockStack(const BlockStack&) = delete;
  BlockStack& operator=(const BlockStack&) = delete;

  bool empty() const { return used_ == 0; }
  size_t size() const { return used_ + (block_ == 0 ? 0 : InlineCount + (block_ - 1) * BlockCount); }

  void push(const T& value) {
    if (used_ == capacity())
      enterNext();
    base_[used_++] = value;
  }
  // The stack must not be empty. The reference stays valid until the element is popped.
  T& top() { return base_[used_ - 1]; }
  const T& top() const { return base_[used_ - 1]; }
  // The stack must not be empty.
  void pop() {
    if (--used_ == 0 && block_ > 0)
      enterPrevious();
  }

 private:
  size_t capacity() const { return block_ == 0 ? InlineCount : BlockCount; }

  void enterNext() {
    if (block_ == heap_.size())
      heap_.push_back(std::make_unique_for_overwrite<T[]>(BlockCount));
    base_ = heap_[block_].get();
    ++block_;
    used_ = 0;
  }
  // Only the top block is ever partly filled: the one below is full.
  void enterPrevious() {
    --block_;
    base_ = block_ == 0 ? inline_ : heap_[block_ - 1].get();
    used_ = capacity();
  }

  T inline_[InlineCount];
  T* base_ = inline_; // the block holding the top
  size_t block_ = 0;  // 0: the inline block; k: heap_[k - 1]
  size_t used_ = 0;   // elements in the top block; 0 only when the stack is empty
  std::vector<std::unique_ptr<T[]>> heap_;
};

} // namespace korvane::utils

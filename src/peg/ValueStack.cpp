/*
 * Backs the inline operations of the value stack by growing its two arrays, undoing pops and
 * copying out a range. buffer_ points at inline_ or at the array heap_ owns, so the two change
 * together. The journal stays in recording order, which replayJournal needs and prune keeps.
 */
#include "peg/ValueStack.h"

#include <algorithm>
#include <stdexcept>

namespace korvane::peg {

ValueStack::ValueStack(int32_t initialSize, int32_t maxSize)
    : buffer_(inline_), capacity_(std::max(initialSize, 1)), maxSize_(maxSize) {
  if (capacity_ > kInlineValues) {
    heap_.reset(new Value[static_cast<size_t>(capacity_)]);
    buffer_ = heap_.get();
  }
}

void ValueStack::grow(int32_t required) {
  if (required <= capacity_)
    return;
  if (required > maxSize_)
    throw ValueStackOverflowException();
  // Doubled in 64 bits, as twice an int32_t may overflow. Capacity 16, required 17 and maximum 20
  // give 32, then 20.
  int64_t next = std::max<int64_t>(int64_t(capacity_) * 2, required);
  next = std::min<int64_t>(next, maxSize_);
  std::unique_ptr<Value[]> fresh(new Value[static_cast<size_t>(next)]);
  std::copy(buffer_, buffer_ + size_, fresh.get());
  heap_ = std::move(fresh);
  buffer_ = heap_.get();
  capacity_ = static_cast<int32_t>(next);
}

void ValueStack::growJournal() {
  const uint32_t next = journalCapacity_ == 0 ? 16 : journalCapacity_ * 2;
  std::unique_ptr<Popped[]> fresh(new Popped[next]);
  std::copy(journal_.get(), journal_.get() + journalSize_, fresh.get());
  journal_ = std::move(fresh);
  journalCapacity_ = next;
}

void ValueStack::replayJournal(uint32_t journalPos) {
  // Slot 3 popped as A, refilled with B and popped again is journaled as A, B; going backwards
  // writes B, then A.
  for (uint32_t i = journalSize_; i > journalPos; --i)
    buffer_[journal_[i - 1].index] = journal_[i - 1].value;
  journalSize_ = journalPos;
}

void ValueStack::prune(uint32_t from, int32_t keepBelow) {
  uint32_t out = from;
  // out never passes i, so compacting in place overwrites no unread entry.
  for (uint32_t i = from; i < journalSize_; ++i)
    if (journal_[i].index < keepBelow)
      journal_[out++] = journal_[i];
  journalSize_ = out;
}

std::vector<Value> ValueStack::toList(int32_t start, int32_t end) const {
  if (start < 0 || start > end) {
    throw std::invalid_argument("requirement failed: `start` must be >= 0 and <= `end`");
  }
  if (end > size_)
    throw ValueStackUnderflowException();
  return std::vector<Value>(buffer_ + start, buffer_ + end);
}

} // namespace korvane::peg

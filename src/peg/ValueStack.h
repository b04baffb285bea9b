// The parser's value stack: what rules produce waits here until the rules that use it pop it.
//
// Backtracking restores a saved size. Values that a failing alternative popped come back too: a
// pop of an entry that a live backtracking mark protects is written to a journal, and restoring
// the mark replays the journal backwards, so a slot that was popped and then overwritten by a push
// gets its old value again. When a mark ends, the entries no enclosing mark needs are dropped, so
// the journal stays short.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "peg/Value.h"

namespace korvane::peg {

// More values than the stack's maximum size: ends the parse as a failure (deeply nested input).
class ValueStackOverflowException : public std::exception {
 public:
  const char* what() const noexcept override { return "value stack overflow"; }
};

// A pop or peek on an empty stack: a fault in the grammar.
class ValueStackUnderflowException : public std::exception {
 public:
  const char* what() const noexcept override { return "value stack underflow"; }
};

class ValueStack {
 public:
  ValueStack(int32_t initialSize, int32_t maxSize);
  // The buffer may be the object's own: not copyable, not movable.
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  int32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool nonEmpty() const { return size_ != 0; }
  int32_t maxSize() const { return maxSize_; }
  int32_t capacity() const { return capacity_; }

  // Empties the stack (start of a run); the buffer keeps its capacity.
  void clear() {
    size_ = 0;
    journalSize_ = 0;
    protected_ = 0;
    lowWater_ = 0;
  }
  // push and pop stay inline in every rule that calls them (the compiler would make them calls in
  // the larger rules): they are the stack's operations on every path.
  [[gnu::always_inline]] void push(Value v) {
    if (size_ == capacity_)
      grow(size_ + 1);
    buffer_[size_++] = v;
  }
  void pushAll(std::span<const Value> values) {
    for (const Value& v : values)
      push(v);
  }
  [[gnu::always_inline]] Value pop() {
    if (size_ == 0)
      throw ValueStackUnderflowException();
    Value v = buffer_[--size_];
    if (size_ < protected_)
      journal(size_, v);
    if (size_ < lowWater_)
      lowWater_ = size_;
    return v;
  }
  // The top entry (down = 0) or the entry `down` places below it.
  const Value& peek(int32_t down = 0) const {
    if (down < 0 || down >= size_)
      throw ValueStackUnderflowException();
    return buffer_[size_ - 1 - down];
  }
  const Value& operator[](int32_t i) const { return buffer_[i]; }
  // Replaces the top entry in place (a pop and a push that cannot fail).
  void replaceTop(Value v) {
    if (size_ == 0)
      throw ValueStackUnderflowException();
    if (size_ - 1 < protected_)
      journal(size_ - 1, buffer_[size_ - 1]);
    buffer_[size_ - 1] = v;
  }

  // The entries from start up to (not including) end, bottom first. Requires 0 <= start <= end
  // <= size; otherwise std::invalid_argument with the text of the requirement.
  std::vector<Value> toList(int32_t start, int32_t end) const;

  // --- backtracking support (used by MarkScope; marks nest strictly) ---
  // A mark protects the entries below the size it was taken at: popping one of them writes it to
  // the journal. beginMark returns the journal position of the new mark and saves the protection
  // of the enclosing marks in `outer`.
  uint32_t beginMark(int32_t& outer) {
    outer = protected_;
    if (size_ > protected_)
      protected_ = size_;
    return journalSize_;
  }
  // Moves a live innermost mark to the present state (a repetition after a successful iteration).
  uint32_t retakeMark(int32_t outer, uint32_t journalPos) {
    if (journalSize_ > journalPos)
      prune(journalPos, outer);
    protected_ = size_ > outer ? size_ : outer;
    return journalSize_;
  }
  void endMark(int32_t outer, uint32_t journalPos) {
    if (journalSize_ > journalPos)
      prune(journalPos, outer);
    protected_ = outer;
  }
  uint32_t journalSize() const { return journalSize_; }
  // Puts back every slot popped since the journal had `journalPos` entries, then sets the size.
  [[gnu::always_inline]] void restore(int32_t size, uint32_t journalPos) {
    if (journalPos < journalSize_) [[unlikely]]
      replayJournal(journalPos);
    size_ = size;
  }
  // The smallest size since the last resetLowWater (memoisation: did a rule pop values it did not
  // push?).
  int32_t lowWater() const { return lowWater_; }
  void resetLowWater(int32_t to) { lowWater_ = to; }

 private:
  struct Popped {
    int32_t index;
    Value value;
  };
  void grow(int32_t required);
  // Writes a popped entry to the journal (a plain array with its count: the checks on the hot
  // paths compare two counts).
  void journal(int32_t index, Value value) {
    if (journalSize_ == journalCapacity_) [[unlikely]]
      growJournal();
    journal_[journalSize_++] = Popped{index, value};
  }
  void growJournal();
  // Puts back the slots of the journal entries from `journalPos` on, latest first, and drops them.
  void replayJournal(uint32_t journalPos);
  // Drops the journal entries from `from` on that no enclosing mark needs (index >= keepBelow).
  void prune(uint32_t from, int32_t keepBelow);

  // A stack of at most kInlineValues starts in the stack object itself (the grammar's does), so a
  // short parse asks the allocator for none; a larger one lives in `heap_`.
  static constexpr int32_t kInlineValues = 16;
  Value* buffer_;
  std::unique_ptr<Value[]> heap_;
  Value inline_[kInlineValues];
  int32_t capacity_;
  int32_t maxSize_;
  int32_t size_ = 0;
  int32_t lowWater_ = 0;
  int32_t protected_ = 0;
  std::unique_ptr<Popped[]> journal_;
  uint32_t journalSize_ = 0;
  uint32_t journalCapacity_ = 0;
};

} // namespace korvane::peg

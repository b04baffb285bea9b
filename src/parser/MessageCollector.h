// The diagnostics of one compilation, one imported module or one side trial: two lists of
// (location, message) pairs, errors and warnings, each in recording order. Recording a pair that
// the list already holds (equal message, equal location) does nothing.
//
// The duplicate test goes through a hash index, since module messages are merged into every
// request's collector: open addressing over the pairs' positions in the list, 4 bytes a slot. A collector has
// no lock: one thread records; a cached module's collector is only read afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "parser/Message.h"

namespace korvane::parser {

class MessageCollector {
 public:
  MessageCollector() = default;
  MessageCollector(const MessageCollector&) = delete;
  MessageCollector& operator=(const MessageCollector&) = delete;

  MessageCollector& error(const Message* message, const location::TarnelLocation& location) {
    errors_.record(location, message);
    return *this;
  }
  MessageCollector& warning(const Message* message, const location::TarnelLocation& location) {
    warnings_.record(location, message);
    return *this;
  }

  // Makes room for `count` more errors at once (a check about to record one per item of a long list).
  void reserveErrors(size_t count) { errors_.reserveMore(count); }

  // Records the other collector's errors, then its warnings, in their order; pairs already held are
  // skipped, so merging twice (or into itself) adds nothing. The other collector is not changed.
  MessageCollector& mergeWith(const MessageCollector& other);

  const std::vector<MessageEntry>& errorMessages() const { return errors_.entries; }
  const std::vector<MessageEntry>& warningMessages() const { return warnings_.entries; }
  bool hasErrors() const { return !errors_.entries.empty(); }

  // Calls the function with the message of each error, in recording order.
  MessageCollector& foreachErrorMessage(const std::function<void(const Message&)>& fn);

  static utils::Text toMessageString(const MessageEntry& entry) {
    return Message::toMessageString(entry.first, *entry.second);
  }
  // Every error rendered with its location, joined by "\n"; empty without errors.
  utils::Text errorMessageString() const;

 private:
  // One severity: the pairs in order and an index of them by (message, location).
  struct Entries {
    Entries() = default;
    Entries(const Entries&) = delete;
    void record(const location::TarnelLocation& location, const Message* message);
    void reserveMore(size_t count);

    std::vector<MessageEntry> entries;
    // A power of two of slots (none before the first pair), at most half of them used: the
    // position of a pair in `entries` plus one, 0 for a free slot.
    std::vector<uint32_t> slots;

   private:
    void rehash(size_t slotCount);
  };

  Entries errors_;
  Entries warnings_;
};

} // namespace korvane::parser

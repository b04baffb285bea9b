/*
 * Records diagnostics in order while dropping duplicates. Errors and warnings have separate lists,
 * each with its own hash index; record probes that index, compares candidates in full and appends
 * a pair on reaching a free slot. Merging sends the other collector's pairs down the same path.
 */
#include "parser/MessageCollector.h"

#include <algorithm>

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser {

namespace {
// A hash that agrees with location equality but stays cheap: a position's own hash reads the whole
// source text, which would make every recording cost as much as the script is long.
size_t locationKey(const location::TarnelLocation& l) {
  size_t h = utils::hashCombine(static_cast<size_t>(l.startPosition.index()),
                                static_cast<size_t>(l.endPosition.index()));
  return utils::hashCombine(h, utils::hashText(l.resourceName->name));
}

size_t entryHash(const location::TarnelLocation& location, const Message& message) {
  return utils::hashCombine(message.hash(), locationKey(location));
}
} // namespace

// The slot count must be a power of two, since the mask stands in for a modulo. The held pairs are
// known to differ, so probing needs no comparison.
void MessageCollector::Entries::rehash(size_t slotCount) {
  slots.assign(slotCount, 0);
  const size_t mask = slotCount - 1;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    size_t at = entryHash(entries[i].first, *entries[i].second) & mask;
    while (slots[at] != 0)
      at = (at + 1) & mask;
    slots[at] = i + 1;
  }
}

void MessageCollector::Entries::reserveMore(size_t count) {
  const size_t needed = entries.size() + count;
  // Growing at least twofold keeps repeated small requests from copying the list each time: with
  // 100 pairs in a capacity of 100, one more reserves 200.
  if (needed > entries.capacity())
    entries.reserve(std::max(needed, 2 * entries.capacity()));
}

void MessageCollector::Entries::record(const location::TarnelLocation& location, const Message* message) {
  // Keeps at least half the slots free, so the probe below ends. With 16 slots eight pairs fit;
  // the ninth gives 2 * 9 = 18 > 16 and doubles them to 32.
  if (2 * (entries.size() + 1) > slots.size())
    rehash(std::max<size_t>(16, 2 * slots.size()));
  const size_t mask = slots.size() - 1;
  for (size_t at = entryHash(location, *message) & mask;; at = (at + 1) & mask) {
    const uint32_t slot = slots[at];
    if (slot == 0) {
      entries.emplace_back(location, message);
      slots[at] = static_cast<uint32_t>(entries.size());
      return;
    }
    const MessageEntry& held = entries[slot - 1];
    if (held.second->equals(*message) && held.first == location)
      return;
  }
}

MessageCollector& MessageCollector::mergeWith(const MessageCollector& other) {
  if (&other == this)
    return *this;
  for (const MessageEntry& e : other.errors_.entries)
    error(e.second, e.first);
  for (const MessageEntry& e : other.warnings_.entries)
    warning(e.second, e.first);
  return *this;
}

// The function must not record errors here: growth of the list would invalidate the running
// iteration.
MessageCollector& MessageCollector::foreachErrorMessage(const std::function<void(const Message&)>& fn) {
  for (const MessageEntry& e : errors_.entries)
    fn(*e.second);
  return *this;
}

utils::Text MessageCollector::errorMessageString() const {
  utils::Text out;
  for (size_t i = 0; i < errors_.entries.size(); ++i) {
    if (i > 0)
      out += u"\n";
    out += toMessageString(errors_.entries[i]);
  }
  return out;
}

} // namespace korvane::parser

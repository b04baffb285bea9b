#include "parser/MessageCollector.h"

#include "parser/ast/NameIdentifier.h"

namespace korvane::parser {

namespace {
// A hash that agrees with location equality but stays cheap: a position's own hash reads the whole
// source text, which would make every recording cost as much as the script is long.
size_t locationKey(const location::TarnelLocation& l) {
  size_t h = utils::hashCombine(static_cast<size_t>(l.startPosition.index()), static_cast<size_t>(l.endPosition.index()));
  return utils::hashCombine(h, utils::hashText(l.resourceName->name));
}
}  // namespace

// The index starts without a bucket array of its own (most collectors never record a message).
MessageCollector::Entries::Entries() : index(0, ByHash{this}, ByValue{this}) {}

bool MessageCollector::Entries::ByValue::operator()(uint32_t a, uint32_t b) const {
  const MessageEntry& x = owner->entries[a];
  const MessageEntry& y = owner->entries[b];
  return x.second->equals(*y.second) && x.first == y.first;
}

void MessageCollector::Entries::record(const location::TarnelLocation& location, const Message* message) {
  // The pair is appended first so that the index can look at it; it is taken back when an equal
  // pair is already recorded.
  entries.emplace_back(location, message);
  hashes.push_back(utils::hashCombine(message->hash(), locationKey(location)));
  if (!index.insert(static_cast<uint32_t>(entries.size() - 1)).second) {
    entries.pop_back();
    hashes.pop_back();
  }
}

MessageCollector& MessageCollector::mergeWith(const MessageCollector& other) {
  if (&other == this) return *this;
  for (const MessageEntry& e : other.errors_.entries) error(e.second, e.first);
  for (const MessageEntry& e : other.warnings_.entries) warning(e.second, e.first);
  return *this;
}

MessageCollector& MessageCollector::foreachErrorMessage(const std::function<void(const Message&)>& fn) {
  for (const MessageEntry& e : errors_.entries) fn(*e.second);
  return *this;
}

utils::Text MessageCollector::errorMessageString() const {
  utils::Text out;
  for (size_t i = 0; i < errors_.entries.size(); ++i) {
    if (i > 0) out += u"\n";
    out += toMessageString(errors_.entries[i]);
  }
  return out;
}

}  // namespace korvane::parser

/*
 * Places each reported message inside its node and keeps it in one of two per-node maps, errors or
 * warnings. Every report goes through record, which settles the location by getCorrectLocation and
 * compares addresses to decide whether it must be copied. Listings flatten a map and sort it on
 * demand, and their entries still point at locations held by the collector or the syntax tree.
 */
#include "ts/NodeBaseMessageCollector.h"

#include <algorithm>

#include "parser/ast/AstNode.h"
#include "parser/location/TarnelLocation.h"
#include "ts/TypeNode.h"

namespace korvane::ts {

using parser::location::TarnelLocation;

namespace {
const TarnelLocation& nodeLocation(const TypeNode& node) {
  return node.astNode() != nullptr ? node.astNode()->location() : TarnelLocation::unknown();
}
} // namespace

// For a node spanning offsets 10 to 20, a location from 12 to 15 is kept, while one from 15 to 25
// is replaced by the node's whole span, not clipped. The result is a reference to one of the two
// originals, which record relies on.
const TarnelLocation& NodeBaseMessageCollector::getCorrectLocation(const TypeNode& node,
                                                                   const TarnelLocation& location) {
  const TarnelLocation& own = nodeLocation(node);
  if (location.isUnknownSingleton())
    return own;
  return own.contains(location) ? location : own;
}

void NodeBaseMessageCollector::record(NodeMap& map, const parser::Message* message, const TypeNode& node,
                                      const TarnelLocation& location) {
  const TarnelLocation* at = &getCorrectLocation(node, location);
  // The node's own location, or the unknown object, is stored uncopied so that its identity
  // survives. Growing the deque at its end leaves earlier entries' pointers valid.
  if (at == &location && at != &nodeLocation(node))
    at = &locations_.emplace_back(location);
  map.getOrInsert(node.astNode(), [] { return EntryList(); }).push_back(Entry{at, message});
}

void NodeBaseMessageCollector::error(const parser::Message* message, const TypeNode& node) {
  record(errors_, message, node, nodeLocation(node));
}
void NodeBaseMessageCollector::error(const parser::Message* message, const TypeNode& node,
                                     const TarnelLocation& location) {
  record(errors_, message, node, location);
}
void NodeBaseMessageCollector::warning(const parser::Message* message, const TypeNode& node) {
  record(warnings_, message, node, nodeLocation(node));
}
void NodeBaseMessageCollector::warning(const parser::Message* message, const TypeNode& node,
                                       const TarnelLocation& location) {
  record(warnings_, message, node, location);
}

NodeBaseMessageCollector::EntryList NodeBaseMessageCollector::listing(const NodeMap& map) {
  EntryList all;
  for (const auto& [node, entries] : map)
    all.insert(all.end(), entries.begin(), entries.end());
  // Offsets 7, 3, 7 become 3, 7, 7, with both sevens in gathered order.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return a.location->startPosition.index() < b.location->startPosition.index();
  });
  return all;
}

namespace {
// Sums list lengths, not nodes: two nodes with 2 and 1 entries give 3.
size_t countEntries(
    const utils::IdentityHashMap<const parser::ast::AstNode*, NodeBaseMessageCollector::EntryList>& map) {
  size_t count = 0;
  for (const auto& [node, entries] : map)
    count += entries.size();
  return count;
}
} // namespace

utils::Text NodeBaseMessageCollector::toString() const {
  return u"NodeBaseMessageCollector(" + utils::toText(static_cast<int64_t>(countEntries(errors_))) +
         u" errors," + utils::toText(static_cast<int64_t>(countEntries(warnings_))) + u" warnings)";
}

} // namespace korvane::ts

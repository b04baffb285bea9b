// The errors and warnings found while the types of a type graph are resolved, kept per syntax-tree
// node. Each message is placed inside the node it is reported for; the listings give all nodes'
// messages together in source order.
//
// Unlike the compilation's MessageCollector, an equal message reported twice is kept twice. Keys
// are the syntax-tree nodes behind the reporting type-graph nodes, by identity: two graph nodes
// over one syntax-tree node share a list, two equal syntax-tree nodes at different places do not.
// One thread uses a collector at a time (the one resolving its graph); no locks.
#pragma once

#include <deque>
#include <vector>

#include "utils/IdentityHashMap.h"
#include "utils/Text.h"

namespace korvane::parser {
class Message;
}
namespace korvane::parser::ast {
class AstNode;
}
namespace korvane::parser::location {
class TarnelLocation;
}

namespace korvane::ts {

class TypeNode;

class NodeBaseMessageCollector {
 public:
  NodeBaseMessageCollector() = default;
  // Entries point into the collector's own copies of locations, which a move keeps in place.
  NodeBaseMessageCollector(const NodeBaseMessageCollector&) = delete;
  NodeBaseMessageCollector& operator=(const NodeBaseMessageCollector&) = delete;
  NodeBaseMessageCollector(NodeBaseMessageCollector&&) = default;
  NodeBaseMessageCollector& operator=(NodeBaseMessageCollector&&) = default;

  // Where and what. The location is the unknown location's very object when the node has none.
  struct Entry {
    const parser::location::TarnelLocation* location;
    const parser::Message* message;
  };
  using EntryList = std::vector<Entry>;

  // At the location of the node's syntax-tree node.
  void error(const parser::Message* message, const TypeNode& node);
  // At getCorrectLocation(node, location).
  void error(const parser::Message* message, const TypeNode& node,
             const parser::location::TarnelLocation& location);
  void warning(const parser::Message* message, const TypeNode& node);
  void warning(const parser::Message* message, const TypeNode& node,
               const parser::location::TarnelLocation& location);

  // The location itself when it lies within the node's location (both ends, bounds included) and
  // is not the unknown location's object; else the node's location.
  static const parser::location::TarnelLocation&
  getCorrectLocation(const TypeNode& node, const parser::location::TarnelLocation& location);

  // Every node's entries, stably sorted by start offset (the unknown location counts as 0): one
  // node's entries at one offset stay in report order; nodes are gathered in the order of their
  // first report.
  EntryList nodeErrors() const { return listing(errors_); }
  EntryList nodeWarnings() const { return listing(warnings_); }

  // "NodeBaseMessageCollector(" number of errors " errors," number of warnings " warnings)".
  utils::Text toString() const;

 private:
  using NodeMap = utils::IdentityHashMap<const parser::ast::AstNode*, EntryList>;
  void record(NodeMap& map, const parser::Message* message, const TypeNode& node,
              const parser::location::TarnelLocation& location);
  static EntryList listing(const NodeMap& map);

  NodeMap errors_;
  NodeMap warnings_;
  // Copies of the locations given with reports that are not their node's own: a caller's location
  // may live no longer than the call (a trial collector's entry).
  std::deque<parser::location::TarnelLocation> locations_;
};

} // namespace korvane::ts

// A type graph: the type nodes of one syntax tree (or of one function body typed for one call),
// an optional parent graph and the graphs built below it.
//
// A graph made below a parent enters the parent's sub-graph list when it is made. Tree nodes are
// found through an index built on the first lookup (once, under utils::callOnce) from the node
// list as it is then, so the list must be complete before the first lookup; when two nodes share a
// tree node the later one wins. Lookups fall back to the parent graphs and never look into
// sub-graphs. Graphs compare by identity and belong to one run on one thread; only the index is
// safe to build from several threads.
#pragma once

#include <memory>
#include <span>

#include "parser/ast/NodeTable.h"
#include "utils/ArenaList.h"
#include "utils/OnceFlag.h"
#include "utils/Text.h"

namespace korvane::ts {

class TypeNode;

class TypeGraph {
 public:
  using TakesItsArena = void;
  // Sets every node's parent graph to the new graph; enters it in the parent's sub-graphs.
  TypeGraph(utils::Arena& arena, std::span<TypeNode* const> nodes, TypeGraph* parentGraph = nullptr);
  TypeGraph(const TypeGraph&) = delete;
  TypeGraph& operator=(const TypeGraph&) = delete;
  ~TypeGraph();

  const utils::ArenaList<TypeNode*>& nodes() const { return nodes_; }
  TypeGraph* parentGraph() const { return parentGraph_; }
  const utils::ArenaList<TypeGraph*>& subGraphs() const { return subGraphs_; }

  // The node of the tree node (by identity) in this graph, else in the parent graphs, nearest
  // first; null when no graph on the chain has one.
  TypeNode* findLocalNode(const parser::ast::AstNode* astNode) const;

  // "TypeGraph(" number of nodes " nodes," number of sub-graphs " sub-graphs)".
  utils::Text toString() const;

 private:
  using Index = parser::ast::NodeTable<TypeNode*>;
  const Index& index() const;

  utils::ArenaList<TypeNode*> nodes_;
  TypeGraph* parentGraph_;
  utils::ArenaList<TypeGraph*> subGraphs_;
  mutable utils::OnceFlag indexOnce_;
  mutable std::unique_ptr<Index> index_;
};

} // namespace korvane::ts

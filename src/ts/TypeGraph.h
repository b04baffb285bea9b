// A type graph: the type nodes of one syntax tree (or of one function body typed for one call),
// an optional parent graph and the graphs built below it.
//
// A graph made below a parent enters the parent's sub-graph list when it is made (a graph built
// later: when its nodes are handed over). Tree nodes are found through an index built on the first
// lookup (once, under utils::callOnce) from the node list as it is then, so the list must be
// complete before the first lookup; when two nodes share a tree node the later one wins. A graph
// built later below a parent (a function body typed for one call) holds a few nodes of a large
// tree: its index is a list of its tree nodes sorted by address, made in its arena when its nodes
// are handed over, searched by halving. Lookups fall back to
// the parent graphs and never look into sub-graphs. Graphs compare by identity and belong to one run on one
// thread; only the index is safe to build from several threads.
#pragma once

#include <cstdint>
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
  // A graph whose nodes are made after it, naming it as they are made, and handed over when the
  // last is made (TypeGraphBuilder): no walk over the nodes to set what they already hold. Without
  // nodes and outside the parent's sub-graphs until then.
  struct BuiltLater {};
  TypeGraph(utils::Arena& arena, TypeGraph* parentGraph, BuiltLater);
  TypeGraph(const TypeGraph&) = delete;
  TypeGraph& operator=(const TypeGraph&) = delete;
  ~TypeGraph();

  const utils::ArenaList<TypeNode*>& nodes() const { return nodes_; }
  TypeGraph* parentGraph() const { return parentGraph_; }
  const utils::ArenaList<TypeGraph*>& subGraphs() const { return subGraphs_; }
  // The tree node a builder built the graph from: a document, a module, or the function literal
  // whose body a sub-graph types; null for a graph made from a list of nodes.
  const parser::ast::AstNode* root() const { return root_; }

  // The node of the tree node (by identity) in this graph, else in the parent graphs, nearest
  // first; null when no graph on the chain has one.
  TypeNode* findLocalNode(const parser::ast::AstNode* astNode) const;

  // "TypeGraph(" number of nodes " nodes," number of sub-graphs " sub-graphs)".
  utils::Text toString() const;

  // ---- the start list ----
  // A graph a builder made keeps, one bit per node by position in nodes(), the nodes that may be
  // due when a run begins: every node but those known to wait (one that has an incoming edge
  // without a type, no fixed type and no incoming edge from another graph). A node's bit is set
  // again whenever it may have stopped waiting (an edge typed or removed, an edge from another
  // graph, a change of graph), so the bits are a superset of the nodes a first scheduling would
  // take, and that scheduling reads a few words instead of every node. A graph made from a list of
  // nodes, or whose nodes were not all entered as they were made, keeps none.
  bool keepsStartList() const { return startKept_; }
  // Calls `f` with each node whose bit is set, in position order; a bit set or cleared by `f`
  // at a later position counts.
  template <class F> void forEachStartCandidate(F&& f) const {
    for (uint32_t w = 0; w * 64 < startEntered_; ++w) {
      uint64_t bits = startWords_[w];
      while (bits != 0) {
        const auto bit = static_cast<uint32_t>(__builtin_ctzll(bits));
        f(nodes_[w * 64 + bit]);
        bits = bit == 63 ? 0 : startWords_[w] & (~uint64_t{0} << (bit + 1));
      }
    }
  }

 private:
  friend class TypeGraphBuilder;
  friend class TypeNode;
  friend class TarnelTypePropagator;
  using Index = parser::ast::NodeTable<TypeNode*>;
  struct LocalNode {
    const parser::ast::AstNode* astNode;
    TypeNode* node;
  };
  // The nodes of a graph built later, in order, the first `named` of them made before the graph
  // (their parent graph is set here; the others hold it already); enters the parent's sub-graphs.
  void adoptNodes(std::span<TypeNode* const> nodes, size_t named, const parser::ast::AstNode* root);
  const Index& index() const;
  // The position of a node made for this graph (its bit set); a node made before the graph keeps
  // none, and the graph then keeps no start list (adoptNodes).
  uint32_t enterNode() {
    const uint32_t position = startEntered_++;
    if (position == startWordCapacity_ * 64) [[unlikely]]
      growStartList();
    setStart(position);
    return position;
  }
  void growStartList();
  void setStart(uint32_t position) { startWords_[position >> 6] |= uint64_t{1} << (position & 63); }
  void clearStart(uint32_t position) { startWords_[position >> 6] &= ~(uint64_t{1} << (position & 63)); }
  // The node left the graph (it changed graph): the positions no longer tell the nodes apart.
  void dropStartList() { startKept_ = false; }
  // The node of the tree node in this graph alone; null without one.
  TypeNode* ownNode(const parser::ast::AstNode* astNode) const;

  utils::ArenaList<TypeNode*> nodes_;
  TypeGraph* parentGraph_;
  const parser::ast::AstNode* root_ = nullptr;
  utils::ArenaList<TypeGraph*> subGraphs_;
  mutable utils::OnceFlag indexOnce_;
  mutable std::unique_ptr<Index> index_;
  // The sorted index of a graph built later below a parent; the table above is not used then.
  const LocalNode* local_ = nullptr;
  uint32_t localCount_ = 0;
  bool hasLocal_ = false;
  bool startKept_ = false;
  uint32_t startEntered_ = 0;
  uint32_t startWordCapacity_ = 0;
  uint64_t* startWords_ = nullptr;
};

} // namespace korvane::ts

// Types reach a fixed point on a type graph by a work list. A node that runs asks its resolver for
// its result, keeps it and sends it along its outgoing edges; every edge that receives a type
// schedules its target on the current executor, so a change flows downstream until no node is
// due. A node runs at most TypeNode::MAX_ATTEMPTS times.
//
// The work list is the propagator's own list of the nodes in the order they were scheduled; a node
// holds its list and its place there, so scheduling and moving a node to the end are O(1) and
// write the node and the end of the list alone. An entry the node has left (scheduled again
// later, or in another run) stays in the list and is passed over when it is reached. A node is due
// in one run at a time: scheduling it in a nested run moves it there.
//
// The loop takes nodes from the end, as from a stack: the targets of a node that has just run run
// next, while what it read and wrote is still in the caches. A node that is not ready when taken
// is dropped (the edge that brings its missing input schedules it again). A node that has already
// run MAX_ATTEMPTS times is dropped and reports MaxTypeGraphExecution("forward", 15) as an error on
// that node, so every run ends and a run that hit the cap never looks clean. The node whose new
// result scheduled that refused run reports too when the result came from its own last allowed
// run: it is part of the same loop that does not settle (in a loop of two, both report). A node
// reports at most once, and a node that settles on its last allowed run (sends nothing new) never
// reports. A failure thrown by a resolver (a type limit) ends the run and passes on; the nodes
// still due are released.
#pragma once

#include <cstddef>
#include <span>
#include <unordered_set>
#include <vector>

#include "ts/BaseTarnelTypePropagator.h"
#include "utils/InlineList.h"
#include "utils/Text.h"

namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::ts {

class Edge;
class NodeBaseMessageCollector;
class TarnelTypeResolutionContext;
class TypeGraph;
class TypeHelperProvider;
class TypeNode;

class TarnelTypePropagator final : public BaseTarnelTypePropagator {
 public:
  // The text of the run mode in MaxTypeGraphExecution.
  static constexpr char16_t EXECUTION_MODE[] = u"forward";

  explicit TarnelTypePropagator(TarnelTypeResolutionContext& ctx) : ctx_(ctx) {}
  ~TarnelTypePropagator();
  TarnelTypePropagator(const TarnelTypePropagator&) = delete;
  TarnelTypePropagator& operator=(const TarnelTypePropagator&) = delete;

  // The node at the end of the list; a node already in it moves there.
  void scheduleNode(TypeNode& node) override;
  // The first scheduling of a run, node by node in order: a ready node is scheduled; a node that is
  // not ready but has incoming edges from another graph pulls the work that will feed each such
  // edge (scheduleDependencies, a new search path per edge); any other node waits for its edges.
  void scheduleNodes(std::span<TypeNode* const> nodes);
  // The same over a graph's nodes; through its start list when it keeps one (the nodes known to
  // wait are not read).
  void scheduleNodes(const TypeGraph& graph);
  // Finds and schedules the work that gives the edge a type (an explicit stack, so a long chain
  // costs no native stack). Nodes on the search path count as visited by TypeNode equality, so two
  // equal-looking nodes count as one.
  void scheduleDependencies(Edge& edge);

  // Runs the due nodes until none is left; needs a frame on the context (TypeInternalError
  // without one).
  void runScheduled();
  // A whole run of a graph: a frame naming this propagator with the graph, the navigator, the
  // parsing context and the collector is pushed, the graph's nodes are scheduled, the loop runs and
  // the frame is popped.
  void run(const TypeGraph& graph, const scope::ScopesNavigator* navigator,
           TypeHelperProvider* parsingContext, NodeBaseMessageCollector& collector);

  // The due nodes, head first.
  std::vector<TypeNode*> scheduledNodes() const;
  size_t scheduledCount() const { return count_; }

  // "TarnelTypePropagator(" number of due nodes " scheduled)".
  utils::Text toString() const override;

 private:
  // Records MaxTypeGraphExecution on the node, once per node.
  void reportCap(TypeNode& node);
  // One node of the first scheduling.
  void scheduleFirst(TypeNode& node);
  // The entry at `at` is the node's place in this list (not one it has left).
  bool holds(const TypeNode& node, size_t at) const;
  TypeNode* takeTail();

  TarnelTypeResolutionContext& ctx_;
  // A sub-graph's run schedules a few nodes: those fit in the list itself.
  utils::InlineList<TypeNode*, 32> list_;
  size_t count_ = 0;
};

} // namespace korvane::ts

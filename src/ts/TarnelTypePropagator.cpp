#include "ts/TarnelTypePropagator.h"

#include <cassert>
#include <unordered_set>
#include <utility>

#include "parser/TypeMessages.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeGraph.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"

namespace korvane::ts {

namespace {

// How far below the end of the work list taking asks for a node, and for its resolver and edges.
constexpr size_t kNodesAhead = 8;
constexpr size_t kEdgesAhead = 4;

// The source nodes on the current search path, found by TypeNode equality. A multiset, so that a
// node equal to one already on the path still leaves it only when its own entry is popped.
struct NodeValueHash {
  size_t operator()(const TypeNode* node) const { return node->hash(); }
};
struct NodeValueEqual {
  bool operator()(const TypeNode* a, const TypeNode* b) const { return a->equals(*b); }
};
using SearchPath = std::unordered_multiset<const TypeNode*, NodeValueHash, NodeValueEqual>;

void leave(SearchPath& path, const TypeNode* node) {
  auto [first, last] = path.equal_range(node);
  for (auto it = first; it != last; ++it) {
    if (*it == node) {
      path.erase(it);
      return;
    }
  }
}

} // namespace

TarnelTypePropagator::~TarnelTypePropagator() {
  while (takeTail() != nullptr) {
  }
}

bool TarnelTypePropagator::holds(const TypeNode& node, size_t at) const {
  return node.scheduledIn_ == this && node.scheduledAt_ == at;
}

TypeNode* TarnelTypePropagator::takeTail() {
  while (!list_.empty()) {
    TypeNode* node = list_.back();
    list_.pop_back();
    // The nodes below the end run once the work the taken node starts is done. In a graph larger
    // than the caches they were written long before (the build, or a node's send to many targets),
    // so they are asked for ahead: the node a few places down, and, one that was asked for earlier,
    // its resolver and first edges.
    const size_t left = list_.size();
    if (left >= kNodesAhead) {
      const TypeNode* ahead = list_[left - kNodesAhead];
      __builtin_prefetch(ahead);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
    }
    if (left >= kEdgesAhead) {
      const TypeNode* ahead = list_[left - kEdgesAhead];
      __builtin_prefetch(ahead->typeResolver_);
      if (!ahead->outgoing_.empty())
        __builtin_prefetch(ahead->outgoing_.front());
      if (!ahead->incoming_.empty())
        __builtin_prefetch(ahead->incoming_.front());
    }
    if (!holds(*node, list_.size()))
      continue;
    node->scheduledIn_ = nullptr;
    --count_;
    return node;
  }
  return nullptr;
}

void TarnelTypePropagator::scheduleNode(TypeNode& node) {
  if (holds(node, list_.size() - 1))
    return;
  // The place the node leaves stays in its list, passed over there.
  if (node.scheduledIn_ != nullptr)
    --node.scheduledIn_->count_;
  node.scheduledIn_ = this;
  node.scheduledAt_ = static_cast<uint32_t>(list_.size());
  list_.push_back(&node);
  ++count_;
}

void TarnelTypePropagator::scheduleFirst(TypeNode& node) {
  if (node.allDependenciesResolved()) {
    scheduleNode(node);
    return;
  }
  assert(node.hasIncomingFromOtherGraphs() == (node.countForeignIncoming() != 0));
  if (!node.hasIncomingFromOtherGraphs())
    return;
  // By position: pulling one edge's inputs adds no edge, but the list is not ours to hold on to.
  const EdgeList& incoming = node.incomingEdges();
  for (size_t i = 0; i < incoming.size(); ++i) {
    Edge* edge = incoming[i];
    if (edge->source()->parentGraph() != node.parentGraph())
      scheduleDependencies(*edge);
  }
}

void TarnelTypePropagator::scheduleNodes(std::span<TypeNode* const> nodes) {
  for (TypeNode* node : nodes)
    scheduleFirst(*node);
}

void TarnelTypePropagator::scheduleNodes(const TypeGraph& graph) {
  if (!graph.keepsStartList()) {
    scheduleNodes(std::span<TypeNode* const>(graph.nodes().data(), graph.nodes().size()));
    return;
  }
#ifndef NDEBUG
  // Every node the whole scan would take is in the list.
  for (const TypeNode* node : graph.nodes())
    assert(!(node->allDependenciesResolved() || node->hasIncomingFromOtherGraphs()) ||
           (graph.startWords_[node->startPosition_ >> 6] >> (node->startPosition_ & 63) & 1) != 0);
#endif
  graph.forEachStartCandidate([this](TypeNode* node) { scheduleFirst(*node); });
}

void TarnelTypePropagator::scheduleDependencies(Edge& first) {
  struct Frame {
    Edge* edge;
    size_t next; // the next incoming edge of edge->source() to look at
  };
  std::vector<Frame> frames;
  SearchPath path;
  auto enter = [&](Edge& edge) {
    TypeNode& source = *edge.source();
    if (edge.hasIncomingType()) {
      ctx_.currentExecutor()->scheduleNode(*edge.target());
    } else if (source.incomingType() != nullptr) {
      edge.propagateType(source.incomingType(), ctx_);
    } else if (source.incomingEdges().empty()) {
      scheduleNode(source);
    } else if (path.find(&source) == path.end()) {
      path.insert(&source);
      frames.push_back({&edge, 0});
    }
  };
  enter(first);
  while (!frames.empty()) {
    Edge* edge = frames.back().edge;
    const EdgeList& incoming = edge->source()->incomingEdges();
    const size_t i = frames.back().next;
    if (i >= incoming.size()) {
      leave(path, edge->source());
      frames.pop_back();
      continue;
    }
    frames.back().next = i + 1;
    Edge* next = incoming[i];
    // The edge straight back to the node this search came from closes a cycle of two.
    if (next->source()->equals(*edge->target()))
      continue;
    enter(*next);
  }
}

void TarnelTypePropagator::reportCap(TypeNode& node) {
  if (node.capReported_)
    return;
  node.capReported_ = true;
  const parser::Message* message = TypeStoreScope::currentStore().withArena([](utils::Arena& arena) {
    return arena.make<parser::MaxTypeGraphExecution>(utils::Text(EXECUTION_MODE), TypeNode::MAX_ATTEMPTS);
  });
  ctx_.error(message, node);
}

void TarnelTypePropagator::runScheduled() {
  (void)ctx_.currentFrame(); // a run needs a frame: TypeInternalError without one
  // The last node scheduled runs first: the targets a run has just sent its result to run while
  // that result, the node and its edges are still in the caches. Taken from the head, each level
  // of the graph would be one pass over all of it, and once the graph outgrows the caches every
  // pass would read each node, its edges and their types from memory again.
  while (TypeNode* node = takeTail()) {
    TypeNode* cappedSender = std::exchange(node->cappedSender_, nullptr);
    if (node->executionCount() >= TypeNode::MAX_ATTEMPTS) {
      reportCap(*node);
      if (cappedSender != nullptr)
        reportCap(*cappedSender);
      continue;
    }
    if (!node->allDependenciesResolved())
      continue;
    node->resolve(ctx_);
  }
}

void TarnelTypePropagator::run(const TypeGraph& graph, const scope::ScopesNavigator* navigator,
                               TypeHelperProvider* parsingContext, NodeBaseMessageCollector& collector) {
  TarnelTypeResolutionContext::ExecutorFrame frame(ctx_,
                                                   {&graph, this, navigator, parsingContext, &collector});
  scheduleNodes(graph);
  runScheduled();
}

std::vector<TypeNode*> TarnelTypePropagator::scheduledNodes() const {
  std::vector<TypeNode*> out;
  out.reserve(count_);
  for (size_t i = 0; i < list_.size(); ++i)
    if (holds(*list_[i], i))
      out.push_back(list_[i]);
  return out;
}

utils::Text TarnelTypePropagator::toString() const {
  return u"TarnelTypePropagator(" + utils::toText(static_cast<int64_t>(count_)) + u" scheduled)";
}

} // namespace korvane::ts

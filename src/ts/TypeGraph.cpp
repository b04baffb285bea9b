#include "ts/TypeGraph.h"

#include <algorithm>
#include <functional>

#include "ts/TypeNode.h"

namespace korvane::ts {

TypeGraph::TypeGraph(utils::Arena& arena, std::span<TypeNode* const> nodes, TypeGraph* parentGraph)
    : nodes_(arena, nodes), parentGraph_(parentGraph), subGraphs_(arena) {
  for (TypeNode* node : nodes_)
    node->setParentGraph(this);
  if (parentGraph_ != nullptr)
    parentGraph_->subGraphs_.push_back(this);
}

TypeGraph::TypeGraph(utils::Arena& arena, TypeGraph* parentGraph, BuiltLater)
    : nodes_(arena), parentGraph_(parentGraph), subGraphs_(arena), startKept_(true) {}

void TypeGraph::growStartList() {
  const uint32_t capacity = startWordCapacity_ == 0 ? 4 : startWordCapacity_ * 2;
  auto* words =
      static_cast<uint64_t*>(nodes_.arena()->allocate(sizeof(uint64_t) * capacity, alignof(uint64_t)));
  std::copy(startWords_, startWords_ + startWordCapacity_, words);
  std::fill(words + startWordCapacity_, words + capacity, uint64_t{0});
  startWords_ = words;
  startWordCapacity_ = capacity;
}

void TypeGraph::adoptNodes(std::span<TypeNode* const> nodes, size_t named, const parser::ast::AstNode* root) {
  nodes_.assign(nodes.data(), nodes.size());
  root_ = root;
  // The positions count from the first node made for this graph.
  if (named != 0 || startEntered_ != nodes.size())
    startKept_ = false;
  for (size_t i = 0; i < named && i < nodes.size(); ++i)
    nodes[i]->setParentGraph(this);
  if (parentGraph_ == nullptr)
    return;
  parentGraph_->subGraphs_.push_back(this);
  // Sorted by tree node, a tree node's later nodes first (node numbers grow as nodes are made), so
  // that the first of each run of equal tree nodes is the one a lookup answers.
  hasLocal_ = true;
  if (nodes.empty())
    return;
  auto* local =
      static_cast<LocalNode*>(nodes_.arena()->allocate(sizeof(LocalNode) * nodes.size(), alignof(LocalNode)));
  for (size_t i = 0; i < nodes.size(); ++i)
    local[i] = {nodes[i]->astNode(), nodes[i]};
  std::sort(local, local + nodes.size(), [](const LocalNode& a, const LocalNode& b) {
    return a.astNode != b.astNode ? std::less<>()(a.astNode, b.astNode) : a.node->number() > b.node->number();
  });
  size_t kept = 0;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (kept == 0 || local[kept - 1].astNode != local[i].astNode)
      local[kept++] = local[i];
  local_ = local;
  localCount_ = static_cast<uint32_t>(kept);
}

TypeGraph::~TypeGraph() = default;

const TypeGraph::Index& TypeGraph::index() const {
  utils::callOnce(indexOnce_, [this] {
    // A sub-graph holds the nodes of one function body: a table by node number would cost the size
    // of the whole tree for each sub-graph, so its few nodes go into the table's map.
    const parser::ast::AstNode* root =
        nodes_.empty() || parentGraph_ != nullptr ? nullptr : nodes_.front()->astNode();
    auto index = std::make_unique<Index>(root);
    for (TypeNode* node : nodes_)
      index->insertOrAssign(node->astNode(), node);
    index_ = std::move(index);
  });
  return *index_;
}

TypeNode* TypeGraph::ownNode(const parser::ast::AstNode* astNode) const {
  if (!hasLocal_)
    return index().get(astNode);
  const LocalNode* end = local_ + localCount_;
  const LocalNode* at =
      std::lower_bound(local_, end, astNode, [](const LocalNode& entry, const parser::ast::AstNode* key) {
        return std::less<>()(entry.astNode, key);
      });
  return at != end && at->astNode == astNode ? at->node : nullptr;
}

TypeNode* TypeGraph::findLocalNode(const parser::ast::AstNode* astNode) const {
  if (astNode == nullptr)
    return nullptr;
  for (const TypeGraph* graph = this; graph != nullptr; graph = graph->parentGraph_)
    if (TypeNode* found = graph->ownNode(astNode))
      return found;
  return nullptr;
}

utils::Text TypeGraph::toString() const {
  return u"TypeGraph(" + utils::toText(static_cast<int64_t>(nodes_.size())) + u" nodes," +
         utils::toText(static_cast<int64_t>(subGraphs_.size())) + u" sub-graphs)";
}

// The type node's members that keep its graph's start list up to date: they live beside the graph,
// which the node's own source does not include.

void TypeNode::addIncomingEdge(utils::Arena& arena, Edge* edge) {
  incoming_.push_back(arena, edge);
  if (!edge->hasIncomingType())
    ++untypedIncoming_;
  if (edge->source()->parentGraph_ != parentGraph_)
    ++foreignIncoming_;
  if (startPosition_ == kNoPosition)
    return;
  if (foreignIncoming_ != 0 || fixedType_ || untypedIncoming_ == 0)
    parentGraph_->setStart(startPosition_);
  else
    parentGraph_->clearStart(startPosition_);
}

void TypeNode::markStart() {
  if (startPosition_ != kNoPosition)
    parentGraph_->setStart(startPosition_);
}

void TypeNode::setParentGraph(TypeGraph* graph) {
  if (graph == parentGraph_)
    return;
  TypeGraph* previous = parentGraph_;
  if (startPosition_ != kNoPosition) {
    previous->dropStartList();
    startPosition_ = kNoPosition;
  }
  // An edge from this node to itself stays within one graph.
  for (const Edge* edge : incoming_) {
    const TypeGraph* from = edge->source()->parentGraph_;
    if (edge->source() != this)
      foreignIncoming_ += static_cast<int32_t>(from != graph) - static_cast<int32_t>(from != previous);
  }
  for (const Edge* edge : outgoing_) {
    TypeNode* target = edge->target();
    if (target != this && edge->listedAtTarget_) {
      target->foreignIncoming_ += static_cast<int32_t>(target->parentGraph_ != graph) -
                                  static_cast<int32_t>(target->parentGraph_ != previous);
      target->markStart();
    }
  }
  parentGraph_ = graph;
}

} // namespace korvane::ts

#include "ts/TypeGraph.h"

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
    : nodes_(arena), parentGraph_(parentGraph), subGraphs_(arena) {}

void TypeGraph::adoptNodes(std::span<TypeNode* const> nodes, size_t named) {
  nodes_.assign(nodes.data(), nodes.size());
  for (size_t i = 0; i < named && i < nodes.size(); ++i)
    nodes[i]->setParentGraph(this);
  if (parentGraph_ != nullptr)
    parentGraph_->subGraphs_.push_back(this);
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

TypeNode* TypeGraph::findLocalNode(const parser::ast::AstNode* astNode) const {
  for (const TypeGraph* graph = this; graph != nullptr; graph = graph->parentGraph_)
    if (TypeNode* found = graph->index().get(astNode))
      return found;
  return nullptr;
}

utils::Text TypeGraph::toString() const {
  return u"TypeGraph(" + utils::toText(static_cast<int64_t>(nodes_.size())) + u" nodes," +
         utils::toText(static_cast<int64_t>(subGraphs_.size())) + u" sub-graphs)";
}

} // namespace korvane::ts

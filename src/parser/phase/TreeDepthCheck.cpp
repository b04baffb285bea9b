#include "parser/phase/TreeDepthCheck.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NodeTable.h"
#include "scope/AstNavigator.h"
#include "utils/Arena.h"
#include "utils/InlineList.h"

namespace korvane::parser::phase {

namespace {

TreeTooDeep failureAt(const std::vector<const ast::AstNode*>& path) {
  const location::TarnelLocation* where = &location::TarnelLocation::unknown();
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const location::TarnelLocation& own = (*it)->location();
    if (!own.isUnknownSingleton()) {
      where = &own;
      break;
    }
  }
  return TreeTooDeep{path.back(), where};
}

// One depth-first walk that carries each node's depth, with the current path from the root kept
// beside it and no table: a tree is walked once. A node reached through several parents is walked
// once per path, so past `budget` visits the walk gives up (`exhausted`) and leaves the tree to the
// walk that records depths.
std::optional<TreeTooDeep> walkEveryPath(const ast::AstNode* root, int32_t maxDepth, size_t budget,
                                         bool& exhausted, utils::Arena* numbering) {
  ast::AstNodeHelper::ScratchNodes scratch;
  ast::NodeList& nodes = scratch.nodes();
  std::vector<int32_t> depths;
  std::vector<const ast::AstNode*> path;
  nodes.push_back(const_cast<ast::AstNode*>(root));
  depths.push_back(1);
  while (!nodes.empty()) {
    const ast::AstNode* node = nodes.back();
    const int32_t depth = depths.back();
    nodes.pop_back();
    depths.pop_back();
    if (numbering != nullptr)
      const_cast<ast::AstNode*>(node)->takeNumber(*numbering);
    path.resize(static_cast<size_t>(depth - 1));
    path.push_back(node);
    if (depth > maxDepth)
      return failureAt(path);
    if (budget-- == 0) {
      exhausted = true;
      return std::nullopt;
    }
    // The children land on the stack, reversed there so the first is walked first.
    const size_t first = nodes.size();
    node->appendChildren(nodes);
    std::reverse(nodes.begin() + static_cast<std::ptrdiff_t>(first), nodes.end());
    nodes.erase(std::remove(nodes.begin() + static_cast<std::ptrdiff_t>(first), nodes.end(), nullptr),
                nodes.end());
    depths.resize(nodes.size(), depth + 1);
  }
  return std::nullopt;
}

// The same walk with the depth each node's subtree was last walked at. A node reached again is
// walked again only when it now stands deeper than the last time, so shared nodes cost at most one
// walk per depth they stand at (never more than maxDepth) and usually one in all. Frames it skips
// hold no failure the walk above would find first, so both give the same answer.
std::optional<TreeTooDeep> walkRecordingDepths(const ast::AstNode* root, int32_t maxDepth,
                                               utils::Arena* numbering) {
  struct Frame {
    const ast::AstNode* node;
    int32_t depth;
  };
  // By node number (the depth a node's subtree was last walked at; 0: not yet).
  ast::NodeTable<int32_t> walkedAt(root);
  std::vector<Frame> stack{{root, 1}};
  std::vector<const ast::AstNode*> path;
  ast::NodeList children;
  while (!stack.empty()) {
    const Frame frame = stack.back();
    stack.pop_back();
    if (numbering != nullptr)
      const_cast<ast::AstNode*>(frame.node)->takeNumber(*numbering);
    path.resize(static_cast<size_t>(frame.depth - 1));
    path.push_back(frame.node);
    if (frame.depth > maxDepth)
      return failureAt(path);
    if (int32_t* walked = walkedAt.find(frame.node)) {
      if (*walked >= frame.depth)
        continue;
      *walked = frame.depth;
    } else {
      walkedAt.insertOrAssign(frame.node, frame.depth);
    }
    children.clear();
    frame.node->appendChildren(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (*it != nullptr)
        stack.push_back({*it, frame.depth + 1});
  }
  return std::nullopt;
}

// Whether every path of the tree stays within `maxDepth` and the visits within `budget`: the walks
// above in any order, with neither a path nor an order kept. Both facts hold or fail whatever the
// order, since every order makes the same visits; only where one fails does the order tell which
// failure is the first.
// With `listed`, the walk also keeps the nodes of the listed kinds as it pushes them: the kind
// index's own walk (scope::AstNavigator) pops and pushes in the same order and keeps them so.
bool withinDepthAndBudget(const ast::AstNode* root, int32_t maxDepth, size_t budget, utils::Arena* numbering,
                          ast::NodeList* listed) {
  ast::AstNodeHelper::ScratchNodes scratch;
  ast::NodeList& nodes = scratch.nodes();
  // The depth of a place on the stack is the number of levels that start at or below it: the root's
  // level starts at 0, a node's children make a level starting where they land, and the levels
  // above a popped place are closed as it is popped. A depth per place would cost a write per
  // child; a level costs one per node with children. A small tree's levels stay in the list itself
  // (utils/InlineList.h).
  utils::InlineList<uint32_t, 64> levels{0};
  nodes.push_back(const_cast<ast::AstNode*>(root));
  // Room for a small script's few at the first, instead of a copy per doubling.
  constexpr size_t kListedAtFirst = 32;
  const auto keep = [listed](ast::AstNode* node) {
    if (listed->capacity() == 0)
      listed->reserve(kListedAtFirst);
    listed->push_back(node);
  };
  if (listed != nullptr && scope::AstNavigator::isListedKind(root->kind()))
    keep(const_cast<ast::AstNode*>(root));
  while (!nodes.empty()) {
    const ast::AstNode* node = nodes.back();
    nodes.pop_back();
    const auto place = static_cast<uint32_t>(nodes.size());
    while (levels.back() > place)
      levels.pop_back();
    if (node == nullptr)
      continue;
    if (numbering != nullptr)
      const_cast<ast::AstNode*>(node)->takeNumber(*numbering);
    const auto depth = static_cast<int32_t>(levels.size());
    if (depth > maxDepth || budget-- == 0)
      return false;
    node->appendChildren(nodes);
    if (nodes.size() == place)
      continue;
    levels.push_back(place);
    if (listed != nullptr) {
      // Through pointers taken once: an append to the listed nodes cannot move these.
      ast::AstNode* const* const end = nodes.data() + nodes.size();
      for (ast::AstNode* const* child = nodes.data() + place; child != end; ++child)
        if (*child != nullptr && scope::AstNavigator::isListedKind((*child)->kind())) [[unlikely]]
          keep(*child);
    }
  }
  return true;
}

} // namespace

std::optional<TreeTooDeep> checkTreeDepth(const ast::AstNode* root, int32_t maxDepth, ListedNodes* listed) {
  if (listed != nullptr) {
    listed->nodes.clear();
    listed->complete = false;
  }
  if (root == nullptr)
    return std::nullopt;
  // A tree has at most the nodes its arena made, plus the few shared ones from elsewhere (names,
  // a module's nodes); more visits than twice that mean nodes reached through several parents.
  utils::Arena* arena = root->arena();
  const size_t made = arena != nullptr ? size_t{arena->nodesNumbered()} + arena->nodesUnnumbered() : 0;
  const size_t budget = 2 * made + 4096;
  if (withinDepthAndBudget(root, maxDepth, budget, arena, listed != nullptr ? &listed->nodes : nullptr)) {
    if (listed != nullptr)
      listed->complete = true;
    return std::nullopt;
  }
  // Past the limit or the budget: the walks below list nothing.
  if (listed != nullptr) {
    listed->nodes.clear();
    listed->nodes.shrink_to_fit();
  }
  bool exhausted = false;
  std::optional<TreeTooDeep> tooDeep = walkEveryPath(root, maxDepth, budget, exhausted, arena);
  if (!exhausted)
    return tooDeep;
  return walkRecordingDepths(root, maxDepth, arena);
}

} // namespace korvane::parser::phase

#include "parser/phase/TreeDepthCheck.h"

#include <algorithm>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/NodeTable.h"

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

}  // namespace

// One depth-first walk that carries each node's depth, with the current path from the root kept
// beside it. A node reached again is walked again only when it now stands deeper than the last
// time its subtree was walked, so shared nodes cost at most one walk per depth they stand at
// (never more than maxDepth) and usually one in all.
std::optional<TreeTooDeep> checkTreeDepth(const ast::AstNode* root, int32_t maxDepth) {
  if (root == nullptr) return std::nullopt;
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
    path.resize(static_cast<size_t>(frame.depth - 1));
    path.push_back(frame.node);
    if (frame.depth > maxDepth) return failureAt(path);
    if (int32_t* walked = walkedAt.find(frame.node)) {
      if (*walked >= frame.depth) continue;
      *walked = frame.depth;
    } else {
      walkedAt.insertOrAssign(frame.node, frame.depth);
    }
    children.clear();
    frame.node->appendChildren(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (*it != nullptr) stack.push_back({*it, frame.depth + 1});
  }
  return std::nullopt;
}

}  // namespace korvane::parser::phase

#include "parser/phase/TreeDepthCheck.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::phase {

namespace {

using Heights = std::unordered_map<const ast::AstNode*, int32_t>;

int32_t heightOf(const Heights& heights, const ast::AstNode* node) {
  auto found = heights.find(node);
  return found != heights.end() ? found->second : 1;
}

// From a measured node at `depth` whose subtree reaches past maxDepth: follows the tallest child
// down to the first node past the limit, appending the nodes passed to `path`.
void descendTallest(const ast::AstNode* node, int32_t depth, int32_t maxDepth, const Heights& heights,
                    std::vector<const ast::AstNode*>& path) {
  ast::NodeList children;
  while (depth <= maxDepth) {
    children.clear();
    node->appendChildren(children);
    const ast::AstNode* tallest = nullptr;
    for (const ast::AstNode* child : children)
      if (child != nullptr && (tallest == nullptr || heightOf(heights, child) > heightOf(heights, tallest)))
        tallest = child;
    if (tallest == nullptr) return;  // not reached: the heights say the subtree goes deeper
    node = tallest;
    path.push_back(node);
    ++depth;
  }
}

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

std::optional<TreeTooDeep> checkTreeDepth(const ast::AstNode* root, int32_t maxDepth) {
  if (root == nullptr) return std::nullopt;
  struct Frame {
    const ast::AstNode* node;
    int32_t depth;
    bool expanded;  // its children are on the stack above it: it is an ancestor of what follows
  };
  // The heights of the subtrees measured so far, so that a node reached again is not walked again.
  Heights heights;
  std::vector<Frame> stack{{root, 1, false}};
  ast::NodeList children;
  auto pathTo = [&stack]() {
    std::vector<const ast::AstNode*> path;
    for (const Frame& f : stack)
      if (f.expanded) path.push_back(f.node);
    path.push_back(stack.back().node);
    return path;
  };
  while (!stack.empty()) {
    const Frame frame = stack.back();
    children.clear();
    frame.node->appendChildren(children);
    if (!frame.expanded) {
      if (frame.depth > maxDepth) return failureAt(pathTo());
      if (auto known = heights.find(frame.node); known != heights.end()) {
        if (frame.depth + known->second - 1 > maxDepth) {
          std::vector<const ast::AstNode*> path = pathTo();
          descendTallest(frame.node, frame.depth, maxDepth, heights, path);
          return failureAt(path);
        }
        stack.pop_back();
        continue;
      }
      stack.back().expanded = true;
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it != nullptr) stack.push_back({*it, frame.depth + 1, false});
    } else {
      int32_t height = 1;
      for (const ast::AstNode* child : children)
        if (child != nullptr) height = std::max(height, heightOf(heights, child) + 1);
      heights[frame.node] = height;
      stack.pop_back();
    }
  }
  return std::nullopt;
}

}  // namespace korvane::parser::phase

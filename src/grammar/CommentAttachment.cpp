// Attachment of the comments recorded during a parse to the finished tree. A documentation comment
// goes to the first node of the next line holding code (the declaration it documents); a line or
// block comment to the code beside it on its line, else to the first node of a later line; a
// comment with no code around it to the innermost node that contains it, at worst the root.
//
// The tree is indexed once by line: for each line the nodes that start on it in pre-order and the
// nodes that end on it in post-order. Container nodes (headers, parameter lists, ...) are not
// indexed, so a comment never lands on one of them through a line lookup. The walks use explicit
// stacks: deeply nested trees cost no machine stack.
#include <map>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/CommentNode.h"
#include "parser/location/TarnelLocation.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using parser::ast::AstNode;
using parser::ast::CommentNode;
using parser::ast::CommentType;
using parser::ast::ContainerAstNode;
using parser::location::TarnelLocation;

namespace {

class LineToNodeCache {
 public:
  explicit LineToNodeCache(AstNode* root) { doProcess(root); }

  // The first node that starts on the nearest line after `line` that has one.
  AstNode* lookFirstOnNextLine(int32_t line) const {
    auto it = start_.upper_bound(line);
    return it == start_.end() ? nullptr : it->second.front();
  }

  // The first node (in pre-order) that starts on `line` after `offset`.
  AstNode* lookNextOnSameLine(int32_t line, int32_t offset) const {
    auto it = start_.find(line);
    if (it == start_.end()) return nullptr;
    for (AstNode* node : it->second)
      if (node->location().startPosition.index() > offset) return node;
    return nullptr;
  }

  // The last node (in post-order) that ends on `line` before `offset`.
  AstNode* lookPreviousOnSameLine(int32_t line, int32_t offset) const {
    auto it = end_.find(line);
    if (it == end_.end()) return nullptr;
    for (auto node = it->second.rbegin(); node != it->second.rend(); ++node)
      if ((*node)->location().endPosition.index() < offset) return *node;
    return nullptr;
  }

 private:
  void doProcess(AstNode* root) {
    struct Frame {
      AstNode* node;
      parser::ast::NodeList children;
      size_t next;
    };
    std::vector<Frame> stack;
    auto enter = [&](AstNode* node) {
      if (!isa<ContainerAstNode>(node)) start_[node->location().startPosition.line()].push_back(node);
      stack.push_back(Frame{node, node->children(), 0});
    };
    enter(root);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.children.size()) {
        AstNode* child = top.children[top.next++];
        if (child != nullptr) enter(child);
        continue;
      }
      AstNode* node = top.node;
      stack.pop_back();
      if (!isa<ContainerAstNode>(node)) end_[node->location().endPosition.line()].push_back(node);
    }
  }

  std::map<int32_t, std::vector<AstNode*>> start_;
  std::map<int32_t, std::vector<AstNode*>> end_;
};

// The location lies within the node's.
bool contains(const TarnelLocation& location, const AstNode* node) {
  const TarnelLocation& own = node->location();
  return own.startPosition.index() <= location.startPosition.index() &&
         location.endPosition.index() <= own.endPosition.index();
}

// The innermost node under `parent` that contains the location, following the first child that
// does at each level.
AstNode* refineParent(AstNode* parent, const TarnelLocation& location) {
  while (true) {
    AstNode* next = nullptr;
    for (AstNode* child : parent->children()) {
      if (child != nullptr && contains(location, child)) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return parent;
    parent = next;
  }
}

}  // namespace

AstNode* Grammar::assignCommentNodes(AstNode* root) {
  if (_comments.empty()) return root;
  const LineToNodeCache cache(root);
  for (const auto& [offset, comment] : _comments) {
    const TarnelLocation& where = comment->location();
    const int32_t startLine = where.startPosition.line();
    const int32_t endLine = where.endPosition.line();
    AstNode* target = nullptr;
    if (where.startPosition.index() == 0) {
      target = root;
    } else if (comment->commentType == CommentType::DocComment) {
      target = cache.lookFirstOnNextLine(endLine);
    } else {
      target = cache.lookNextOnSameLine(endLine, where.endPosition.index());
      if (target == nullptr) target = cache.lookPreviousOnSameLine(startLine, where.startPosition.index());
      if (target == nullptr) target = cache.lookFirstOnNextLine(endLine);
    }
    if (target == nullptr) target = refineParent(root, where);
    target->addComment(comment);
  }
  _comments.clear();
  return root;
}

}  // namespace korvane::grammar

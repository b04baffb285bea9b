// Attachment of the comments recorded during a parse to the finished tree. A documentation comment
// goes to the first node of the next line holding code (the declaration it documents); a line or
// block comment to the code beside it on its line, else to the first node of a later line; a
// comment with no code around it to the innermost node that contains it, at worst the root.
//
// The tree is walked once (explicit stack: deeply nested trees cost no machine stack) and indexed
// by line: the nodes sorted by (start line, start offset) with, for each entry, the first node in
// pre-order among the entries after it on its line; and the nodes sorted by (end line, end offset)
// with, for each entry, the last node in post-order among the entries before it on its line. Each
// lookup is then one binary search. Container nodes (headers, parameter lists, ...) are not indexed,
// so a comment never lands on one of them through a line lookup. Comments come in offset order and
// never overlap, so the descent to the innermost containing node keeps, for each node it passes, the
// children that can still contain a later comment: every child is taken in and dropped once.
#include <algorithm>
#include <cstdint>
#include <queue>
#include <unordered_map>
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
  explicit LineToNodeCache(AstNode* root) {
    doProcess(root);
    index(starts_, [](uint32_t best, uint32_t candidate) { return candidate < best; }, true);
    index(ends_, [](uint32_t best, uint32_t candidate) { return candidate > best; }, false);
  }

  // The first node (in pre-order) that starts on the nearest line after `line` that has one.
  AstNode* lookFirstOnNextLine(int32_t line) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), Key{line, INT32_MAX}, Before{});
    return it == starts_.end() ? nullptr : it->best;
  }

  // The first node (in pre-order) that starts on `line` after `offset`.
  AstNode* lookNextOnSameLine(int32_t line, int32_t offset) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), Key{line, offset}, Before{});
    return it == starts_.end() || it->line != line ? nullptr : it->best;
  }

  // The last node (in post-order) that ends on `line` before `offset`.
  AstNode* lookPreviousOnSameLine(int32_t line, int32_t offset) const {
    auto it = std::lower_bound(ends_.begin(), ends_.end(), Key{line, offset}, Before{});
    if (it == ends_.begin()) return nullptr;
    --it;
    return it->line != line ? nullptr : it->best;
  }

 private:
  struct Key {
    int32_t line;
    int32_t offset;
  };
  struct Entry {
    int32_t line;
    int32_t offset;
    uint32_t order;  // pre-order number for starts, post-order number for ends
    AstNode* node;
    AstNode* best;   // see the index functions
  };

  // Orders entries and keys by (line, offset).
  struct Before {
    bool operator()(const auto& a, const auto& b) const {
      return a.line != b.line ? a.line < b.line : a.offset < b.offset;
    }
  };

  // Sorts the entries by (line, offset, order) and fills `best` on each line: scanning backwards
  // (`backwards`) it is the preferred entry among this one and those after it, else among this one
  // and those before it.
  template <class Prefer>
  static void index(std::vector<Entry>& entries, Prefer prefer, bool backwards) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.line != b.line) return a.line < b.line;
      return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });
    const size_t n = entries.size();
    const Entry* best = nullptr;
    for (size_t k = 0; k < n; ++k) {
      Entry& e = entries[backwards ? n - 1 - k : k];
      if (best == nullptr || best->line != e.line || prefer(best->order, e.order)) best = &e;
      e.best = best->node;
    }
  }

  void doProcess(AstNode* root) {
    struct Frame {
      AstNode* node;
      parser::ast::NodeList children;
      size_t next;
    };
    std::vector<Frame> stack;
    uint32_t pre = 0;
    uint32_t post = 0;
    auto enter = [&](AstNode* node) {
      if (!isa<ContainerAstNode>(node)) {
        TarnelLocation scratch;
        const auto& start = node->peekLocation(scratch).startPosition;
        starts_.push_back(Entry{start.line(), start.index(), pre++, node, nullptr});
      }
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
      if (!isa<ContainerAstNode>(node)) {
        TarnelLocation scratch;
        const auto& end = node->peekLocation(scratch).endPosition;
        ends_.push_back(Entry{end.line(), end.index(), post++, node, nullptr});
      }
    }
  }

  std::vector<Entry> starts_;
  std::vector<Entry> ends_;
};

// The innermost node under the root that contains a location, following at each level the first
// child (in the class's order) that does. Asked with locations in increasing, non-overlapping order.
class ContainingNodeFinder {
 public:
  explicit ContainingNodeFinder(AstNode* root) : root_(root) {}

  AstNode* find(const TarnelLocation& location) {
    const int32_t start = location.startPosition.index();
    const int32_t end = location.endPosition.index();
    AstNode* parent = root_;
    while (true) {
      AstNode* next = children(parent).firstContaining(start, end);
      if (next == nullptr) return parent;
      parent = next;
    }
  }

 private:
  struct Child {
    int32_t start;
    int32_t end;
    uint32_t position;  // in the class's order
    AstNode* node;
  };
  struct LaterPosition {
    bool operator()(const Child& a, const Child& b) const { return a.position > b.position; }
  };
  // The children of one node by start offset; those whose start is at or before the last location
  // asked for wait in a queue by position, and leave it once they end before a location.
  struct Children {
    std::vector<Child> byStart;
    size_t taken = 0;
    std::priority_queue<Child, std::vector<Child>, LaterPosition> open;

    AstNode* firstContaining(int32_t start, int32_t end) {
      while (taken < byStart.size() && byStart[taken].start <= start) open.push(byStart[taken++]);
      while (!open.empty() && open.top().end < end) open.pop();
      return open.empty() ? nullptr : open.top().node;
    }
  };

  Children& children(AstNode* node) {
    auto [it, added] = children_.try_emplace(node);
    if (added) {
      uint32_t position = 0;
      for (AstNode* child : node->children()) {
        if (child == nullptr) continue;
        TarnelLocation scratch;
        const TarnelLocation& own = child->peekLocation(scratch);
        it->second.byStart.push_back(
            Child{own.startPosition.index(), own.endPosition.index(), position++, child});
      }
      std::stable_sort(it->second.byStart.begin(), it->second.byStart.end(),
                       [](const Child& a, const Child& b) { return a.start < b.start; });
    }
    return it->second;
  }

  AstNode* root_;
  // Only the nodes a descent passed through; a descent is as deep as the tree, which the parser's
  // nesting guard bounds.
  std::unordered_map<AstNode*, Children> children_;
};

}  // namespace

AstNode* Grammar::assignCommentNodes(AstNode* root) {
  if (_comments.empty()) return root;
  const LineToNodeCache cache(root);
  ContainingNodeFinder containing(root);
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
    if (target == nullptr) target = containing.find(where);
    target->addComment(comment);
  }
  _comments.clear();
  return root;
}

}  // namespace korvane::grammar

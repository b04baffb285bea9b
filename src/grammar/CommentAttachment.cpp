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
#include "parser/ast/AstNodeHelper.h"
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
  // `expectedNodes` is a bound on the nodes to index (the room is taken at once, so the entries
  // are never copied into a larger block).
  LineToNodeCache(AstNode* root, size_t expectedNodes) {
    nodes_.reserve(expectedNodes);
    starts_.reserve(expectedNodes);
    ends_.reserve(expectedNodes);
    doProcess(root);
    index(
        starts_, [](uint32_t best, uint32_t candidate) { return candidate < best; }, true);
    index(
        ends_, [](uint32_t best, uint32_t candidate) { return candidate > best; }, false);
  }

  // The lookups are asked with keys in increasing order (the comments' order), so each keeps a
  // cursor where its last answer was and moves it forward: all the answers of one kind cost one
  // pass over the entries. A key before the last one is searched for from scratch.

  // The first node (in pre-order) that starts on the nearest line after `line` that has one.
  AstNode* lookFirstOnNextLine(int32_t line) {
    const size_t k = firstAfter(afterLine_, Key{line, INT32_MAX});
    return k == starts_.size() ? nullptr : nodes_[starts_[k].best];
  }

  // The first node (in pre-order) that starts on `line` after `offset`.
  AstNode* lookNextOnSameLine(int32_t line, int32_t offset) {
    const size_t k = firstAfter(afterOffset_, Key{line, offset});
    return k == starts_.size() || starts_[k].line != line ? nullptr : nodes_[starts_[k].best];
  }

  // The last node (in post-order) that ends on `line` before `offset`.
  AstNode* lookPreviousOnSameLine(int32_t line, int32_t offset) {
    const Key key{line, offset};
    size_t& k = endsBefore_;
    if (k > 0 && !Before{}(ends_[k - 1], key))
      k = static_cast<size_t>(std::lower_bound(ends_.begin(), ends_.end(), key, Before{}) - ends_.begin());
    while (k < ends_.size() && Before{}(ends_[k], key))
      ++k;
    if (k == 0)
      return nullptr;
    const Entry& e = ends_[k - 1];
    return e.line != line ? nullptr : nodes_[e.best];
  }

 private:
  struct Key {
    int32_t line;
    int32_t offset;
  };
  struct Entry {
    int32_t line;
    int32_t offset;
    uint32_t order; // pre-order number for starts, post-order number for ends
    // Until indexed, the entry's own node (its pre-order number, the place in `nodes_`); then the
    // node of the preferred entry (see index).
    uint32_t best;
  };

  // Orders entries and keys by (line, offset).
  struct Before {
    bool operator()(const auto& a, const auto& b) const {
      return a.line != b.line ? a.line < b.line : a.offset < b.offset;
    }
  };

  // Sorts the entries by (line, offset, order) and fills `best` on each line: scanning backwards
  // (`backwards`) it is the preferred entry among this one and those after it, else among this one
  // and those before it. The preferred entry's own `best` still names its own node when it is
  // read: it was preferred from the moment it was written.
  template <class Prefer> static void index(std::vector<Entry>& entries, Prefer prefer, bool backwards) {
    // The walk's order is nearly this order in most trees: all but a few entries at the end (the
    // root, whose location is none, closes the walk's order of ends), which are sorted alone and
    // merged in.
    const auto inOrder = [](const Entry& a, const Entry& b) {
      if (a.line != b.line)
        return a.line < b.line;
      return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    };
    const auto sortedUntil = std::is_sorted_until(entries.begin(), entries.end(), inOrder);
    if (entries.end() - sortedUntil <= 64) {
      std::sort(sortedUntil, entries.end(), inOrder);
      std::inplace_merge(entries.begin(), sortedUntil, entries.end(), inOrder);
    } else {
      std::sort(entries.begin(), entries.end(), inOrder);
    }
    const size_t n = entries.size();
    const Entry* best = nullptr;
    for (size_t k = 0; k < n; ++k) {
      Entry& e = entries[backwards ? n - 1 - k : k];
      if (best == nullptr || best->line != e.line || prefer(best->order, e.order))
        best = &e;
      e.best = best->best;
    }
  }

  // One walk in pre-order on an explicit stack: a node's children land on the stack above a null
  // that stands for leaving the node, whose end waits on a stack as deep as the tree.
  void doProcess(AstNode* root) {
    struct Open {
      uint32_t number; // place in `nodes_`
      int32_t endLine;
      int32_t endOffset;
    };
    std::vector<Open> open;
    parser::ast::AstNodeHelper::ScratchNodes scratch;
    parser::ast::NodeList& stack = scratch.nodes();
    uint32_t post = 0;
    stack.push_back(root);
    while (!stack.empty()) {
      AstNode* node = stack.back();
      stack.pop_back();
      if (node == nullptr) {
        const Open& left = open.back();
        ends_.push_back(Entry{left.endLine, left.endOffset, post++, left.number});
        open.pop_back();
        continue;
      }
      if (!isa<ContainerAstNode>(node)) {
        TarnelLocation scratchLocation;
        const TarnelLocation& where = node->peekLocation(scratchLocation);
        const auto number = static_cast<uint32_t>(nodes_.size());
        starts_.push_back(Entry{where.startPosition.line(), where.startPosition.index(), number, number});
        nodes_.push_back(node);
        open.push_back(Open{number, where.endPosition.line(), where.endPosition.index()});
        stack.push_back(nullptr);
      }
      const size_t first = stack.size();
      node->appendChildren(stack);
      stack.erase(std::remove(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end(), nullptr),
                  stack.end());
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    }
  }

  // The place of the first start after `key`, moving `cursor` there.
  size_t firstAfter(size_t& cursor, const Key& key) {
    size_t& k = cursor;
    if (k > 0 && Before{}(key, starts_[k - 1]))
      k = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), key, Before{}) -
                              starts_.begin());
    while (k < starts_.size() && !Before{}(key, starts_[k]))
      ++k;
    return k;
  }

  std::vector<AstNode*> nodes_; // the indexed nodes in pre-order
  std::vector<Entry> starts_;
  std::vector<Entry> ends_;
  size_t afterLine_ = 0;
  size_t afterOffset_ = 0;
  size_t endsBefore_ = 0;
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
      if (next == nullptr)
        return parent;
      parent = next;
    }
  }

 private:
  struct Child {
    int32_t start;
    int32_t end;
    uint32_t position; // in the class's order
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
      while (taken < byStart.size() && byStart[taken].start <= start)
        open.push(byStart[taken++]);
      while (!open.empty() && open.top().end < end)
        open.pop();
      return open.empty() ? nullptr : open.top().node;
    }
  };

  Children& children(AstNode* node) {
    auto [it, added] = children_.try_emplace(node);
    if (added) {
      uint32_t position = 0;
      for (AstNode* child : node->children()) {
        if (child == nullptr)
          continue;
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

} // namespace

// The targets are all found first and the indexes dropped before the comments are attached, so
// the memory the attachment takes in the nodes' arena does not come on top of the indexes'.
AstNode* Grammar::assignCommentNodes(AstNode* root) {
  if (_comments.empty())
    return root;
  // The repetitions' scratch space is no longer needed once the document's rule is this far.
  if (collectScratch().empty())
    CollectScratch().swap(collectScratch());
  std::vector<AstNode*> targets;
  targets.reserve(_comments.size());
  {
    // The tree's nodes are among those the arena made during the parse (the comments too).
    const utils::Arena& made = arena();
    const size_t madeNodes = size_t{made.nodesNumbered()} + made.nodesUnnumbered();
    LineToNodeCache cache(root, madeNodes > _comments.size() ? madeNodes - _comments.size() : 0);
    ContainingNodeFinder containing(root);
    for (const auto& [offset, comment] : _comments) {
      TarnelLocation scratch;
      const TarnelLocation& where = comment->peekLocation(scratch);
      const int32_t startLine = where.startPosition.line();
      const int32_t endLine = where.endPosition.line();
      AstNode* target = nullptr;
      if (where.startPosition.index() == 0) {
        target = root;
      } else if (comment->commentType == CommentType::DocComment) {
        target = cache.lookFirstOnNextLine(endLine);
      } else {
        target = cache.lookNextOnSameLine(endLine, where.endPosition.index());
        if (target == nullptr)
          target = cache.lookPreviousOnSameLine(startLine, where.startPosition.index());
        if (target == nullptr)
          target = cache.lookFirstOnNextLine(endLine);
      }
      if (target == nullptr)
        target = containing.find(where);
      targets.push_back(target);
    }
  }
  size_t next = 0;
  for (const auto& [offset, comment] : _comments)
    targets[next++]->addComment(comment);
  _comments.clear();
  return root;
}

} // namespace korvane::grammar

// The guard that keeps deep trees away from the recursive walkers (scope builder, printer,
// translator, type phases): a finished tree deeper than its limit is refused right after parsing.
// The parser bounds the nesting of its own rules, but a left-associative chain such as
// 1 + 2 + ... + n builds a tree as deep as it is long without deep parsing, so the tree itself is
// measured too.
//
// The limit follows the stack, as the parser's nesting limit does: utils::kTreeLevelsPerNesting
// tree levels per nesting level the parser allowed (see utils/ThreadStack.h), so a tree that the
// parser built by nesting always passes. MAX_TREE_DEPTH is the limit for a document parser whose
// nesting does not follow the stack: 500 levels leave the walkers about 1 KiB of stack per level on
// a host thread with a 512 KiB stack.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::parser::ast {
class AstNode;
}
namespace korvane::parser::location {
class TarnelLocation;
}

namespace korvane::parser::phase {

inline constexpr int32_t MAX_TREE_DEPTH = 500;

struct TreeTooDeep {
  // The first node (in a depth-first walk) past the limit.
  const ast::AstNode* node;
  // Where to report it: the location of that node or, when it has none, of its nearest ancestor
  // that has one (the unknown location when none has).
  const location::TarnelLocation* location;
};

// Measures the tree of `root` (which counts as level 1); none when it is at most `maxDepth` levels
// deep. Iterative; a node reached through several parents is walked again only when it stands
// deeper than before (a tree costs one visit per node). On the way it numbers the nodes of the
// root's arena that have no number yet (those a parse made while numbers were held back), in the
// order it first reaches them, so that only the nodes of the final tree take numbers.
// The nodes of the kinds a tree navigator's first kind index lists, in that index's order
// (scope::AstNavigator::adoptListedKinds), as the depth check's walk met them; `complete` when
// that walk listed the whole tree (its first walk, which has the index's order, reached the end).
struct ListedNodes {
  std::vector<ast::AstNode*> nodes;
  bool complete = false;
};

// With `listed`, the walk fills it on the way.
std::optional<TreeTooDeep> checkTreeDepth(const ast::AstNode* root, int32_t maxDepth = MAX_TREE_DEPTH,
                                          ListedNodes* listed = nullptr);

} // namespace korvane::parser::phase

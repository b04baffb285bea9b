// A per-tree table of one value per node, for the facts a walk records over a whole tree (the
// parent of a node, the scope it belongs to, the depth it was walked at).
//
// The nodes an arena makes carry dense numbers of that arena; the table keeps the values of the
// tree arena's nodes in a vector indexed by the number (no hashing, 8 bytes or less per node, no
// rehash as the tree grows). A node of another arena (a module's tree, a shared name) or one made
// outside an arena has no number the table can use and goes to a flat map beside the vector.
//
// The value V{} means "absent": tables whose values are pointers or positive counts need no
// separate presence flag. Not synchronised: built by one thread, then only read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parser/ast/AstNode.h"
#include "utils/LargePages.h"
#include "utils/PointerMap.h"

namespace korvane::parser::ast {

template <class V>
class NodeTable {
 public:
  // Dense for the nodes numbered by the arena of `root` (the tree's own nodes); sized for the
  // nodes the arena has numbered so far (a parsed tree's nodes are numbered when its parse ends;
  // nodes numbered later grow the vector).
  explicit NodeTable(const AstNode* root) : arena_(root != nullptr ? root->arena() : nullptr) {
    if (arena_ != nullptr && root->nodeNumber() != 0) dense_.resize(size_t{arena_->nodesNumbered()} + 1);
  }

  // The number of nodes with a value.
  size_t size() const { return denseUsed_ + others_.size(); }

  const V* find(const AstNode* node) const {
    if (node == nullptr) return nullptr;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && node->arena() == arena_) {
      if (number >= dense_.size() || dense_[number] == V{}) return nullptr;
      return &dense_[number];
    }
    return others_.find(node);
  }
  V* find(const AstNode* node) { return const_cast<V*>(static_cast<const NodeTable&>(*this).find(node)); }

  // The value of the node, V{} when none is recorded.
  V get(const AstNode* node) const {
    const V* found = find(node);
    return found != nullptr ? *found : V{};
  }

  // Records a value (never V{}) for the node.
  void insertOrAssign(const AstNode* node, V value) {
    if (node == nullptr) return;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && node->arena() == arena_) {
      if (number >= dense_.size()) grow(number);
      V& slot = dense_[number];
      if (slot == V{}) ++denseUsed_;
      slot = value;
      return;
    }
    others_.insertOrAssign(node, value);
  }

  // The slots of the dense part (for measurements): one per node number the table has room for.
  size_t denseSlots() const { return dense_.capacity(); }

 private:
  // Room for `number` and every other node the arena has made so far (a phase that adds nodes
  // after the tree was sized adds a few, and they are all there now), and at least a sixteenth
  // more, so that nodes made and recorded one at a time still resize the table a bounded number
  // of times per doubling. Reserved exactly: a plain resize would double the storage of a table
  // that is as large as the tree.
  void grow(uint32_t number) {
    size_t slots = std::max<size_t>(number, arena_->nodesNumbered()) + 1;
    slots = std::max(slots, dense_.size() + dense_.size() / 16);
    dense_.reserve(slots);
    dense_.resize(slots);
  }

  const utils::Arena* arena_;
  std::vector<V, utils::LargePageAllocator<V>> dense_;
  size_t denseUsed_ = 0;
  utils::PointerMap<const AstNode*, V> others_;
};

}  // namespace korvane::parser::ast

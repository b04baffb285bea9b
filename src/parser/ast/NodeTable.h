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

template <class V> class NodeTable {
 public:
  // Dense for the nodes numbered by the arena of `root` (the tree's own nodes); sized for the
  // nodes the arena has numbered so far (a parsed tree's nodes are numbered when its parse ends;
  // nodes numbered later grow the vector).
  explicit NodeTable(const AstNode* root) : arena_(root != nullptr ? root->arena() : nullptr) {
    if (arena_ != nullptr && root->nodeNumber() != 0)
      dense_.resize(size_t{arena_->nodesNumbered()} + 1);
  }

  // The number of nodes with a value.
  size_t size() const { return denseUsed_ + othersUsed_; }

  const V* find(const AstNode* node) const {
    if (node == nullptr)
      return nullptr;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && node->arena() == arena_) {
      if (number >= dense_.size() || dense_[number] == V{})
        return nullptr;
      return &dense_[number];
    }
    const V* other = others_.find(node);
    return other != nullptr && *other != V{} ? other : nullptr;
  }
  V* find(const AstNode* node) { return const_cast<V*>(static_cast<const NodeTable&>(*this).find(node)); }

  // The value of the node, V{} when none is recorded.
  V get(const AstNode* node) const {
    const V* found = find(node);
    return found != nullptr ? *found : V{};
  }

  // Records a value (never V{}) for the node.
  void insertOrAssign(const AstNode* node, V value) {
    if (node == nullptr)
      return;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && node->arena() == arena_) {
      if (number >= dense_.size())
        grow(number);
      V& slot = dense_[number];
      if (slot == V{})
        ++denseUsed_;
      slot = value;
      return;
    }
    if (V* other = others_.find(node)) {
      if (*other == V{})
        ++othersUsed_;
      *other = value;
      return;
    }
    others_.insertOrAssign(node, value);
    ++othersUsed_;
  }

  // Takes the node's value out again (a table reused for one small part of the tree after
  // another clears what each part recorded; its room stays).
  void reset(const AstNode* node) {
    if (node == nullptr)
      return;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && node->arena() == arena_) {
      if (number < dense_.size() && dense_[number] != V{}) {
        dense_[number] = V{};
        --denseUsed_;
      }
      return;
    }
    if (V* other = others_.find(node); other != nullptr && *other != V{}) {
      *other = V{};
      --othersUsed_;
    }
  }

  // Whether the table numbers the nodes of this node's arena densely.
  bool isDenseFor(const AstNode* node) const {
    return node != nullptr && node->nodeNumber() != 0 && node->arena() == arena_ && !dense_.empty();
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
  size_t othersUsed_ = 0;
  utils::PointerMap<const AstNode*, V> others_;
};

// A table over a few nodes of a tree that are all known before the first value is recorded (the
// names a walk recorded, say), for a tree far larger than their number: one bit per number the
// root's arena has handed out marks the nodes that have a slot, a running count every 64 numbers
// finds a marked node's slot (its rank among the marked numbers), and the values lie in one list of
// exactly the marked nodes' number. A quarter of a byte per node of the tree and one value per
// marked node, where a NodeTable holds a value per node of the tree.
//
// Two stages: mark() the nodes, then seal(), which lays out the slots (each V{}, "absent"); values
// are recorded after that. A node that was not marked, or one the dense part cannot number (another
// arena's, one made outside an arena or after the table was sized), goes to a flat map beside it.
// Not synchronised: built by one thread, then only read.
template <class V> class SparseNodeTable {
 public:
  explicit SparseNodeTable(const AstNode* root) : arena_(root != nullptr ? root->arena() : nullptr) {
    if (arena_ != nullptr && root->nodeNumber() != 0)
      numbered_ = arena_->nodesNumbered();
  }

  // Gives the node a slot. Before seal() only. The bits are made at the first mark: a table with
  // no marked node holds nothing.
  void mark(const AstNode* node) {
    if (blocks_.empty() && numbered_ != 0) {
      blocks_.resize(size_t{numbered_} / 64 + 1);
      limit_ = blocks_.size() * 64;
    }
    const uint32_t number = denseNumber(node);
    if (number != 0)
      blocks_[number / 64].bits |= uint64_t{1} << (number % 64);
  }

  // Ends the marking: the counts before each word and a slot for every marked node.
  void seal() {
    uint32_t marked = 0;
    for (Block& block : blocks_) {
      block.rank = marked;
      marked += bitCount(block.bits);
    }
    values_.assign(marked, V{});
  }

  const V* find(const AstNode* node) const {
    if (node == nullptr)
      return nullptr;
    const V* value;
    if (const V* dense = denseSlot(node)) {
      value = dense;
    } else {
      value = others_.find(node);
    }
    return value != nullptr && *value != V{} ? value : nullptr;
  }

  // The value of the node, V{} when none is recorded.
  V get(const AstNode* node) const {
    const V* found = find(node);
    return found != nullptr ? *found : V{};
  }

  // Records a value (never V{}) for the node. After seal() only.
  void insertOrAssign(const AstNode* node, V value) {
    if (node == nullptr)
      return;
    if (const V* dense = denseSlot(node)) {
      const_cast<V&>(*dense) = value;
      return;
    }
    others_.insertOrAssign(node, value);
  }

  // The node's value, to be read and written in place (V{} where none is recorded). After seal()
  // only; not for null.
  V& slot(const AstNode* node) {
    if (const V* dense = denseSlot(node))
      return const_cast<V&>(*dense);
    if (V* other = others_.find(node))
      return *other;
    others_.insertOrAssign(node, V{});
    return *others_.find(node);
  }

  // The slots of the dense part (for measurements): one per marked node.
  size_t denseSlots() const { return values_.size(); }

 private:
  // The node's slot in the dense part, or null where the node is not marked there: one word's test
  // and count, the arena compared only for a number in range.
  const V* denseSlot(const AstNode* node) const {
    const uint32_t number = node->nodeNumber();
    if (number == 0 || number >= limit_)
      return nullptr;
    const Block& block = blocks_[number / 64];
    const uint64_t bit = uint64_t{1} << (number % 64);
    if ((block.bits & bit) == 0 || node->arena() != arena_)
      return nullptr;
    return &values_[block.rank + bitCount(block.bits & (bit - 1))];
  }
  // The node's number where the dense part has a bit for it, else 0.
  uint32_t denseNumber(const AstNode* node) const {
    const uint32_t number = node->nodeNumber();
    if (number == 0 || number / 64 >= blocks_.size() || node->arena() != arena_)
      return 0;
    return number;
  }
  // std::popcount is a library call where the build may not assume the instruction: counted in
  // place, in parallel over the word's bytes.
  static uint32_t bitCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<uint32_t>((x * 0x0101010101010101ull) >> 56);
  }

  // 64 numbers: which are marked, and how many marked numbers come before them.
  struct Block {
    uint64_t bits = 0;
    uint32_t rank = 0;
  };

  const utils::Arena* arena_;
  uint32_t numbered_ = 0; // the numbers the arena had handed out when the table was made
  size_t limit_ = 0;      // the numbers the bits cover
  std::vector<Block> blocks_;
  std::vector<V> values_;
  utils::PointerMap<const AstNode*, V> others_;
};

// A set of nodes of a tree: one bit per number the root's arena has handed out when the set was
// made (an eighth of a byte per node of the tree, made at the first such node), any other node in
// a flat map beside them. Not synchronised: built by one thread, then only read.
class NodeSet {
 public:
  explicit NodeSet(const AstNode* root) : arena_(root != nullptr ? root->arena() : nullptr) {
    if (arena_ != nullptr && root->nodeNumber() != 0)
      numbered_ = arena_->nodesNumbered();
  }

  void insert(const AstNode* node) {
    if (node == nullptr)
      return;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && number <= numbered_ && node->arena() == arena_) {
      if (words_.empty())
        words_.resize(size_t{numbered_} / 64 + 1);
      words_[number / 64] |= uint64_t{1} << (number % 64);
      return;
    }
    others_.insertOrAssign(node, true);
  }

  bool contains(const AstNode* node) const {
    if (node == nullptr)
      return false;
    const uint32_t number = node->nodeNumber();
    if (number != 0 && number <= numbered_ && node->arena() == arena_)
      return !words_.empty() && ((words_[number / 64] >> (number % 64)) & 1) != 0;
    return others_.contains(node);
  }

 private:
  const utils::Arena* arena_;
  uint32_t numbered_ = 0;
  std::vector<uint64_t> words_;
  utils::PointerMap<const AstNode*, bool> others_;
};

} // namespace korvane::parser::ast

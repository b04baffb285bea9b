/*
 * Keeps a per-thread stock of raw blocks: take hands out the tightest fit or allocates, and
 * giveBack stores the block or frees it. A block out on loan is absent from the stock, so nested
 * users cannot share one.
 */
#include "utils/ScratchArray.h"

#include <algorithm>
#include <new>
#include <vector>

namespace korvane::utils::scratch {

namespace {

constexpr size_t MIN_BYTES = 64;

struct Kept {
  std::vector<Block> blocks;
  // Reserved up front so that push_back in giveBack never allocates and cannot throw inside a
  // destructor.
  Kept() { blocks.reserve(KEPT_BLOCKS); }
  ~Kept() {
    for (const Block& b : blocks)
      ::operator delete(b.data);
  }
};

Kept& kept() {
  thread_local Kept blocks;
  return blocks;
}

} // namespace

Block take(size_t bytes) {
  bytes = std::max(bytes, MIN_BYTES);
  std::vector<Block>& blocks = kept().blocks;
  // The smallest kept block that is large enough.
  size_t best = blocks.size();
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].bytes >= bytes && (best == blocks.size() || blocks[i].bytes < blocks[best].bytes))
      best = i;
  // The block carries its real size, which may exceed the request, so giveBack judges it by that.
  if (best == blocks.size())
    return Block{::operator new(bytes), bytes};
  const Block block = blocks[best];
  // Order does not matter here, so the last block fills the gap.
  blocks[best] = blocks.back();
  blocks.pop_back();
  return block;
}

void giveBack(Block block) {
  if (block.data == nullptr)
    return;
  std::vector<Block>& blocks = kept().blocks;
  if (block.bytes > KEEP_BYTES) {
    ::operator delete(block.data);
    return;
  }
  if (blocks.size() < KEPT_BLOCKS) {
    blocks.push_back(block);
    return;
  }
  // Full: the block replaces the smallest kept one when it is larger.
  auto smallest = std::min_element(blocks.begin(), blocks.end(),
                                   [](const Block& a, const Block& b) { return a.bytes < b.bytes; });
  // After the swap, block holds the smaller of the two, and that one is freed.
  if (smallest->bytes < block.bytes)
    std::swap(*smallest, block);
  ::operator delete(block.data);
}

size_t keptBlocks() {
  return kept().blocks.size();
}

size_t keptBytes() {
  size_t bytes = 0;
  for (const Block& b : kept().blocks)
    bytes += b.bytes;
  return bytes;
}

} // namespace korvane::utils::scratch

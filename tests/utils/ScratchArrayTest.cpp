// Scratch arrays: filled as asked, blocks reused by the next operation of the thread, nested
// arrays apart, and what the thread keeps bounded.
#include "utils/ScratchArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace korvane::utils {
namespace {

TEST(ScratchArrayTest, AGivenBackBlockServesTheNextArrayThatFits) {
  // On a fresh thread, whose only kept block is the first array's.
  std::thread([] {
    const uint32_t* first;
    {
      ScratchArray<uint32_t> a(1000, 7);
      EXPECT_EQ(a.size(), 1000u);
      for (uint32_t v : a)
        ASSERT_EQ(v, 7u);
      first = a.begin();
    }
    {
      // Smaller: the same block, filled anew.
      ScratchArray<uint32_t> b(10, 3);
      EXPECT_EQ(b.begin(), first);
      EXPECT_EQ(b[9], 3u);
      // Nested: a block of its own.
      ScratchArray<uint32_t> c(10, 4);
      EXPECT_NE(c.begin(), b.begin());
      EXPECT_EQ(b[0], 3u);
    }
    ScratchArray<uint32_t> empty(0, 0);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty.span().empty());
  }).join();
}

TEST(ScratchArrayTest, TheThreadKeepsFewBlocksOfBoundedSize) {
  // A fresh thread starts without blocks.
  std::thread([] {
    EXPECT_EQ(scratch::keptBlocks(), 0u);
    { ScratchArray<char> huge(scratch::KEEP_BYTES + 1, 0); }
    EXPECT_EQ(scratch::keptBlocks(), 0u);
    {
      // More arrays at once than the thread keeps: the larger ones stay.
      std::vector<std::unique_ptr<ScratchArray<char>>> held;
      for (size_t i = 1; i <= scratch::KEPT_BLOCKS + 4; ++i)
        held.push_back(std::make_unique<ScratchArray<char>>(i * 1024, 0));
    }
    EXPECT_EQ(scratch::keptBlocks(), scratch::KEPT_BLOCKS);
    size_t expected = 0;
    for (size_t i = 5; i <= scratch::KEPT_BLOCKS + 4; ++i)
      expected += i * 1024;
    EXPECT_EQ(scratch::keptBytes(), expected);
  }).join();
}

} // namespace
} // namespace korvane::utils

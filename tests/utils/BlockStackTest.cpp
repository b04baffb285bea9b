#include "utils/BlockStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::utils {
namespace {

// Depths that end inside the inline block, on its last element, one past it, on a heap block's
// boundary and inside a later heap block: pushing to the depth and popping back down gives every
// element back in reverse order, and each element stays at the address it was pushed to.
TEST(BlockStack, KeepsOrderAndAddressesAcrossBlockBoundaries) {
  for (const size_t depth : {1u, 3u, 4u, 5u, 8u, 9u, 10u, 25u}) {
    SCOPED_TRACE(depth);
    BlockStack<size_t, 3, 2> stack; // inline 0-2, heap blocks 3-4, 5-6, ...
    std::vector<const size_t*> where;
    for (size_t i = 0; i < depth; ++i) {
      stack.push(i * 10);
      where.push_back(&stack.top());
      ASSERT_EQ(stack.size(), i + 1);
    }
    for (size_t i = 0; i < depth; ++i)
      EXPECT_EQ(*where[i], i * 10) << "an element moved or was overwritten";
    for (size_t i = depth; i-- > 0;) {
      ASSERT_FALSE(stack.empty());
      EXPECT_EQ(&stack.top(), where[i]);
      EXPECT_EQ(stack.top(), i * 10);
      stack.pop();
      EXPECT_EQ(stack.size(), i);
    }
    EXPECT_TRUE(stack.empty());
  }
}

// A stack that shrinks and grows again over a block boundary, as a walk's stack does from sibling
// to sibling: the top is the last element pushed, and the elements below it keep their values.
TEST(BlockStack, GrowsAgainAfterShrinkingAcrossABoundary) {
  BlockStack<int, 2, 2> stack;
  for (int i = 0; i < 7; ++i)
    stack.push(i);
  for (int round = 0; round < 3; ++round) {
    stack.pop();
    stack.pop();
    stack.pop(); // 4 left: the inline block and one heap block, both full
    EXPECT_EQ(stack.size(), 4u);
    EXPECT_EQ(stack.top(), 3);
    stack.push(100 + round);
    stack.push(200 + round);
    stack.push(300 + round);
    EXPECT_EQ(stack.top(), 300 + round);
    stack.pop();
    EXPECT_EQ(stack.top(), 200 + round);
    stack.push(6);
  }
  for (const int expected : {6, 200 + 2, 100 + 2, 3, 2, 1, 0}) {
    EXPECT_EQ(stack.top(), expected);
    stack.pop();
  }
  EXPECT_TRUE(stack.empty());
}

} // namespace
} // namespace korvane::utils

#include "utils/SmallStack.h"

#include <gtest/gtest.h>

namespace korvane::utils {
namespace {

// Past the inline elements and back: order, top and search agree on both sides of the boundary.
TEST(SmallStack, KeepsLastInFirstOutAcrossTheInlineBoundary) {
  SmallStack<int, 4> stack;
  EXPECT_TRUE(stack.empty());
  EXPECT_FALSE(stack.any([](int) { return true; }));
  for (int i = 0; i < 10; ++i) {
    stack.push(i);
    EXPECT_EQ(stack.top(), i);
  }
  EXPECT_EQ(stack.size(), 10u);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(stack[i], static_cast<int>(i));
  EXPECT_TRUE(stack.any([](int v) { return v == 2; }));
  EXPECT_TRUE(stack.any([](int v) { return v == 9; }));
  for (int i = 9; i >= 3; --i) {
    EXPECT_EQ(stack.top(), i);
    stack.pop();
  }
  EXPECT_FALSE(stack.any([](int v) { return v == 5; })) << "popped elements are gone";
  stack.push(42);
  EXPECT_EQ(stack.top(), 42);
  EXPECT_EQ(stack[2], 2);
  EXPECT_EQ(stack.size(), 4u);
}

} // namespace
} // namespace korvane::utils

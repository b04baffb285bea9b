#include "utils/InlineList.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::utils {
namespace {

// The values read the same on both sides of the inline room: appended one by one past it, grown
// by resize past it (from inside it and from beyond it), and popped back into it.
TEST(InlineList, KeepsItsValuesAcrossTheInlineRoom) {
  struct Case {
    size_t appended;
    size_t resizedTo;
  };
  for (const Case c : {Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{2, 9}, Case{6, 20}, Case{30, 12}}) {
    SCOPED_TRACE(testing::Message() << c.appended << " appended, resized to " << c.resizedTo);
    InlineList<int, 4> list{7};
    std::vector<int> expected{7};
    for (size_t i = 0; i < c.appended; ++i) {
      list.push_back(static_cast<int>(i));
      expected.push_back(static_cast<int>(i));
      ASSERT_EQ(list.back(), static_cast<int>(i));
    }
    list.resize(c.resizedTo, -1);
    expected.resize(c.resizedTo, -1);
    ASSERT_EQ(list.size(), expected.size());
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected);
    EXPECT_EQ(list.front(), 7);
    while (list.size() > 1) {
      EXPECT_EQ(list.back(), expected.back());
      list.pop_back();
      expected.pop_back();
    }
    list.push_back(42);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[1], 42);
    list.clear();
    EXPECT_TRUE(list.empty());
  }
}

} // namespace
} // namespace korvane::utils

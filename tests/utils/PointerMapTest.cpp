#include "utils/PointerMap.h"

#include <vector>

#include <gtest/gtest.h>

namespace korvane::utils {
namespace {

TEST(PointerMap, KeysAreAddressesAndALaterValueReplacesTheFirst) {
  int a = 1, b = 1; // equal values, two keys
  PointerMap<const int*, int> map;
  EXPECT_EQ(map.find(&a), nullptr);
  EXPECT_TRUE(map.insertOrAssign(&a, 10));
  EXPECT_TRUE(map.insertOrAssign(&b, 20));
  EXPECT_FALSE(map.insertOrAssign(&a, 11));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(*map.find(&a), 11);
  EXPECT_EQ(*map.find(&b), 20);
  // Null is never a key.
  EXPECT_FALSE(map.insertOrAssign(nullptr, 1));
  EXPECT_EQ(map.find(nullptr), nullptr);
  EXPECT_EQ(map.size(), 2u);
}

// Neighbouring addresses (nodes of one arena) through several growths: every key keeps its value.
TEST(PointerMap, ManyNeighbouringKeysSurviveGrowth) {
  std::vector<int> objects(50'000);
  PointerMap<const int*, size_t> map(4);
  for (size_t i = 0; i < objects.size(); ++i)
    map.insertOrAssign(&objects[i], i);
  ASSERT_EQ(map.size(), objects.size());
  for (size_t i = 0; i < objects.size(); ++i)
    ASSERT_EQ(*map.find(&objects[i]), i);
  int outside = 0;
  EXPECT_FALSE(map.contains(&outside));
}

} // namespace
} // namespace korvane::utils

/*
 * Checks the lazy product of several lists, which yields one element from each list per
 * combination, with the last list varying fastest. One test compares whole products with literal
 * results, the other uses a product too large to build.
 */
#include "utils/SeqUtils.h"

#include <limits>

#include "TestSupport.h"

namespace korvane::utils {
namespace {

using Lists = std::vector<std::vector<int>>;

TEST(SeqUtilsTest, CombinesFirstListSlowest) {
  struct Case {
    const char* what;
    Lists lists;
    Lists expected;
  };
  // No lists at all give one empty combination, whereas a single empty list among others leaves
  // none.
  const Case cases[] = {
      {"two by two", {{1, 2}, {3, 4}}, {{1, 3}, {1, 4}, {2, 3}, {2, 4}}},
      {"two by one", {{1, 2}, {3}}, {{1, 3}, {2, 3}}},
      {"no lists", {}, {{}}},
      {"an empty list", {{1}, {}}, {}},
      {"an empty first list", {{}, {1, 2}}, {}},
      {"one list", {{5, 6, 7}}, {{5}, {6}, {7}}},
      {"three lists", {{1, 2}, {3}, {4, 5}}, {{1, 3, 4}, {1, 3, 5}, {2, 3, 4}, {2, 3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto product = SeqUtils::combine(c.lists);
    EXPECT_EQ(product.toVector(), c.expected);
    EXPECT_EQ(product.size(), c.expected.size());
    EXPECT_EQ(product.empty(), c.expected.empty());
    EXPECT_EQ(product.toVector(), c.expected); // a second traversal computes it again
  }
}

TEST(SeqUtilsTest, IsLazyAndItsSizeSaturates) {
  // 1000^10 combinations: only the traversed ones are ever built.
  Lists lists(10, std::vector<int>(1000, 0));
  for (auto& l : lists)
    for (int i = 0; i < 1000; ++i)
      l[i] = i;
  const auto product = SeqUtils::combine(lists);
  // The true count, 10^30, exceeds a 64-bit size_t (about 1.8 * 10^19), so the size stops at the
  // maximum instead of wrapping.
  EXPECT_EQ(product.size(), std::numeric_limits<size_t>::max());
  auto it = product.begin();
  ++it;
  ++it;
  // Two steps from the all-zero start move only the last list, from 0 to 2.
  EXPECT_EQ(*it, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_FALSE(it == product.end());
}

} // namespace
} // namespace korvane::utils

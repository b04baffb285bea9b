/*
 * Checks an insertion-ordered map keyed by object address. The smaller tests compare the values
 * read back by iteration with a literal list, so one comparison covers content and order together.
 * They cover replacement, removal, copies derived from a const map and insertion on demand. The
 * last test runs a long repeatable sequence against a plain vector of pairs and compares the two
 * after each step, which catches an index that loses a key only after a particular mix of
 * operations.
 */
#include "utils/IdentityHashMap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"

namespace korvane::utils {
namespace {

using parser::ast::NameIdentifier;
using Map = IdentityHashMap<const NameIdentifier*, std::string>;

std::vector<std::string> valuesOf(const Map& m) {
  std::vector<std::string> out;
  for (auto [k, v] : m)
    out.push_back(v);
  return out;
}

TEST(IdentityHashMapTest, KeysAreObjectsNotValues) {
  NameIdentifier a(u"x"), b(u"x");
  // Proves the two names equal by value first; otherwise the separate entries below would say
  // nothing about identity.
  ASSERT_TRUE(a.equals(&b));
  Map m;
  EXPECT_TRUE(m.insertOrAssign(&a, "a"));
  EXPECT_TRUE(m.insertOrAssign(&b, "b"));
  EXPECT_FALSE(m.insertOrAssign(&a, "a2")); // the same object keeps one entry, later value, same place
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(valuesOf(m), (std::vector<std::string>{"a2", "b"}));
  EXPECT_EQ(*m.find(&b), "b");
  EXPECT_EQ(m.find(nullptr), nullptr);
  // Null is an ordinary key here: the lookup above misses only because nothing was stored under it
  // yet.
  EXPECT_TRUE(m.insertOrAssign(nullptr, "null"));
  EXPECT_EQ(m.get(nullptr), std::optional<std::string>("null"));
}

TEST(IdentityHashMapTest, IterationFollowsInsertionOrderAcrossRemovals) {
  std::vector<NameIdentifier*> keys;
  utils::Arena arena;
  for (int i = 0; i < 100; ++i)
    keys.push_back(arena.make<NameIdentifier>(u"n"));
  Map m;
  for (int i = 0; i < 100; ++i)
    m.insertOrAssign(keys[i], std::to_string(i));
  for (int i = 0; i < 100; ++i) {
    // Keeps 0, 3, ..., 99, which is 34 of the 100 entries, so the removals leave gaps throughout
    // the sequence.
    if (i % 3 != 0) {
      EXPECT_TRUE(m.erase(keys[i]));
    }
  }
  EXPECT_FALSE(m.erase(keys[1]));
  // A key that was erased and comes back goes to the end; it does not regain its old place between
  // 0 and 3.
  m.insertOrAssign(keys[1], "again");
  std::vector<std::string> expected;
  for (int i = 0; i < 100; i += 3)
    expected.push_back(std::to_string(i));
  expected.push_back("again");
  EXPECT_EQ(valuesOf(m), expected);
  EXPECT_EQ(*m.find(keys[99]), "99");
  EXPECT_FALSE(m.contains(keys[98]));
}

TEST(IdentityHashMapTest, DerivedMapsLeaveTheOriginalAlone) {
  NameIdentifier a(u"a"), b(u"b"), c(u"c");
  // The repeated key keeps its first position but takes the later value, so "3" comes before "2".
  const Map m{{&a, "1"}, {&b, "2"}, {&a, "3"}};
  EXPECT_EQ(valuesOf(m), (std::vector<std::string>{"3", "2"}));

  // A key already present is replaced where it stands (&b becomes "x"), and a new one is appended
  // (&c).
  const Map joined =
      m.concat(std::vector<std::pair<const NameIdentifier*, std::string>>{{&b, "x"}, {&c, "y"}});
  EXPECT_EQ(valuesOf(joined), (std::vector<std::string>{"3", "x", "y"}));
  EXPECT_EQ(valuesOf(m.with(&c, "z")), (std::vector<std::string>{"3", "2", "z"}));
  EXPECT_EQ(valuesOf(m.without(&a)), (std::vector<std::string>{"2"}));
  EXPECT_EQ(valuesOf(m.filterNot([&](const NameIdentifier* k, const std::string&) { return k == &b; })),
            (std::vector<std::string>{"3"}));
  const auto lengths = m.mapValues([](const std::string& v) { return v.size() + 10; });
  // The value under &b is "2", of length 1, so the mapped value is 1 + 10 = 11.
  EXPECT_EQ(*lengths.find(&b), 11u);
  EXPECT_EQ(m.toVector().front().first, &a);
  EXPECT_EQ(valuesOf(m), (std::vector<std::string>{"3", "2"}));
}

TEST(IdentityHashMapTest, GetOrInsertBuildsOnlyWhenAbsent) {
  NameIdentifier a(u"a");
  Map m;
  int built = 0;
  auto make = [&] {
    ++built;
    return std::string("made");
  };
  EXPECT_EQ(m.getOrInsert(&a, make), "made");
  // The result is a reference to the stored value, so the assignment changes the map itself, while
  // make is not called again.
  m.getOrInsert(&a, make) = "changed";
  EXPECT_EQ(built, 1);
  EXPECT_EQ(*m.find(&a), "changed");
}

// Insertions, replacements and removals in a long mixed sequence over keys that collide in the
// index (many keys, the null key among them), checked after every step against a plain list of the
// pairs in insertion order: each key is found exactly while it is present, with its latest value,
// and iteration gives the list.
TEST(IdentityHashMapTest, MixedInsertionsAndRemovalsKeepEveryKeyFindable) {
  std::vector<int> objects(200);
  std::vector<const int*> keys{nullptr};
  for (const int& object : objects)
    keys.push_back(&object);
  IdentityHashMap<const int*, int> m;
  std::vector<std::pair<const int*, int>> model;
  uint32_t random = 12345;
  for (int step = 0; step < 6000; ++step) {
    // The fixed seed and wrapping unsigned arithmetic give the same sequence on each run, so a
    // failing step can be reproduced.
    random = random * 1103515245u + 12345u;
    // The first half draws from all 201 keys; the second from the first 201 / 4 = 50, null
    // included, so those are removed and reinserted more densely while the rest stay put.
    const int* key = keys[(random >> 8) % (step < 3000 ? keys.size() : keys.size() / 4)];
    auto inModel = std::find_if(model.begin(), model.end(), [&](const auto& p) { return p.first == key; });
    if ((random >> 24) % 3 == 0) {
      EXPECT_EQ(m.erase(key), inModel != model.end());
      if (inModel != model.end())
        model.erase(inModel);
    } else {
      EXPECT_EQ(m.insertOrAssign(key, step), inModel == model.end());
      if (inModel != model.end())
        inModel->second = step;
      else
        model.emplace_back(key, step);
    }
    ASSERT_EQ(m.size(), model.size());
    // Looks up the untouched keys too, since a removal could break the search path of another key.
    for (const int* k : keys) {
      auto expected = std::find_if(model.begin(), model.end(), [&](const auto& p) { return p.first == k; });
      const int* found = m.find(k);
      ASSERT_EQ(found != nullptr, expected != model.end()) << "step " << step;
      if (found != nullptr) {
        ASSERT_EQ(*found, expected->second);
      }
    }
  }
  std::vector<std::pair<const int*, int>> iterated;
  for (auto [k, v] : m)
    iterated.emplace_back(k, v);
  EXPECT_EQ(iterated, model);
}

} // namespace
} // namespace korvane::utils

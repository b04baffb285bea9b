#include "utils/Arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::utils {
namespace {

struct Tracked {
  Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
  ~Tracked() { log->push_back(id); }
  std::vector<int>* log;
  int id;
  std::string payload = std::string(100, 'x');  // owns heap memory the arena must release
};

TEST(Arena, RunsDestructorsInReverseOrderWhenReleased) {
  std::vector<int> log;
  {
    Arena arena;
    for (int i = 0; i < 3; ++i) arena.make<Tracked>(&log, i);
  }
  EXPECT_EQ(log, (std::vector<int>{2, 1, 0}));
}

TEST(Arena, AlignsAndServesLargeObjects) {
  Arena arena;
  auto* c = arena.make<char>('a');
  auto* d = arena.make<double>(1.5);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % alignof(double), 0u);
  void* big = arena.allocate(1 << 22, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 64, 0u);
  EXPECT_EQ(*c, 'a');
  EXPECT_EQ(*d, 1.5);
}

}  // namespace
}  // namespace korvane::utils

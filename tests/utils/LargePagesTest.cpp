#include "utils/LargePages.h"

#include "utils/Arena.h"
#include "utils/Utf8Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace korvane::utils {
namespace {

#ifdef __linux__
// The flags of the mapping that holds `address`, from /proc/self/smaps ("" when not found).
std::string mappingFlags(const void* address) {
  FILE* f = std::fopen("/proc/self/smaps", "r");
  if (f == nullptr)
    return "";
  const auto at = reinterpret_cast<uintptr_t>(address);
  char line[512];
  bool inside = false;
  std::string flags;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2 &&
        std::string(line).find(':') > std::string(line).find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && std::string(line).rfind("VmFlags:", 0) == 0) {
      flags = line;
      break;
    }
  }
  std::fclose(f);
  return flags;
}

// The bounds of the mapping that holds `address` ({0, 0} when not found).
std::pair<uintptr_t, uintptr_t> mappingBounds(const void* address) {
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (f == nullptr)
    return {0, 0};
  const auto at = reinterpret_cast<uintptr_t>(address);
  char line[512];
  std::pair<uintptr_t, uintptr_t> bounds{0, 0};
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2 && from <= at && at < to) {
      bounds = {from, to};
      break;
    }
  }
  std::fclose(f);
  return bounds;
}

TEST(LargePages, ALargeTableIsAdvisedBeforeItIsWritten) {
  std::vector<uint64_t, LargePageAllocator<uint64_t>> table(size_t{2} << 20); // 16 MiB
  const std::string flags = mappingFlags(table.data() + table.size() / 2);
  ASSERT_FALSE(flags.empty());
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  table.back() = 7;
  EXPECT_EQ(table.back() + table.front(), 7u);
}

TEST(LargePages, AMappedTableStartsOnALargePageBoundary) {
  // So that each whole large page of it can be one: a table of 6 MiB holds three, not two. Below
  // the size worth advising, the table is mapped alike but not advised.
  struct Case {
    size_t bytes;
    bool advised;
  };
  for (const Case c : {Case{kMappedBlockMin, false}, Case{size_t{6} << 20, true}}) {
    SCOPED_TRACE(c.bytes);
    std::vector<char, LargePageAllocator<char>> table(c.bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table.data()) % kLargePageSize, 0u);
    const std::string flags = mappingFlags(table.data());
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.find(" hg") != std::string::npos, c.advised) << flags;
    table.back() = 'x';
    EXPECT_EQ(table.back(), 'x');
  }
}

// Whether the page holding `address` is mapped at all.
bool mapped(const void* address) {
  unsigned char state = 0;
  void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~uintptr_t{4095});
  return mincore(page, 4096, &state) == 0;
}

TEST(LargePages, ALargeTableGoesBackToTheSystemWhenReleased) {
  // A table that doubles as it fills: every grown-out copy of 1 MiB or more is unmapped at once,
  // where the heap would keep it resident as free memory; the smaller ones are the heap's.
  std::vector<uint64_t, LargePageAllocator<uint64_t>> table;
  std::vector<std::pair<const uint64_t*, size_t>> blocks;
  for (uint64_t i = 0; i < (uint64_t{3} << 17); ++i) { // 3 MiB of elements
    if (table.size() == table.capacity() && !table.empty())
      blocks.emplace_back(table.data(), table.capacity() * sizeof(uint64_t));
    table.push_back(i);
  }
  EXPECT_EQ(table[12345], 12345u);
  EXPECT_EQ(table.back(), (uint64_t{3} << 17) - 1);
  size_t checked = 0;
  for (const auto& [block, bytes] : blocks) {
    if (bytes < kMappedBlockMin)
      continue;
    EXPECT_FALSE(mapped(block)) << bytes;
    ++checked;
  }
  EXPECT_GE(checked, 1u);
  const uint64_t* last = table.data();
  ASSERT_TRUE(mapped(last));
  std::vector<uint64_t, LargePageAllocator<uint64_t>>().swap(table);
  EXPECT_FALSE(mapped(last));
}

TEST(LargePages, OnlyWholeLargePagesInsideTheBlockAreAdvised) {
  // A mapping of its own, so that no other advice shares it, with a 2 MiB boundary inside.
  constexpr size_t kLargePage = utils::kLargePageSize;
  const size_t size = size_t{14} << 20;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char* page =
      reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapped) + kLargePage - 1) & ~(kLargePage - 1));
  // From 1 MiB into a large page to 1 MiB into the sixth one after it: the pages in between only.
  adviseLargePages(page + kLargePage / 2, 5 * kLargePage);
  EXPECT_EQ(mappingFlags(page + 4096).find(" hg"), std::string::npos);
  EXPECT_NE(mappingFlags(page + kLargePage).find(" hg"), std::string::npos);
  EXPECT_NE(mappingFlags(page + 5 * kLargePage - 1).find(" hg"), std::string::npos);
  EXPECT_EQ(mappingFlags(page + 5 * kLargePage + 4096).find(" hg"), std::string::npos);
  // A block too small to hold one worth advising is left alone.
  adviseLargePages(page + 6 * kLargePage, kLargePage);
  EXPECT_EQ(mappingFlags(page + 6 * kLargePage).find(" hg"), std::string::npos);
  munmap(mapped, size);
}

TEST(LargePages, AGrowingOutputBlockStaysOneAdvisedMapping) {
  // Blocks this large are mapped on their own by the allocator. Advice on part of such a mapping
  // would split it, and the next growth would then copy the block instead of remapping it.
  constexpr size_t kMiB = size_t{1} << 20;
  const uintptr_t pageSize = 4096;
  Utf8Buffer out;
  for (const size_t capacity : {40 * kMiB, 80 * kMiB}) {
    SCOPED_TRACE(capacity / kMiB);
    ASSERT_TRUE(out.tryReserve(capacity));
    out.append(std::string(kMiB, 'x'));
    const auto start = reinterpret_cast<uintptr_t>(out.data());
    const auto [from, to] = mappingBounds(out.data());
    EXPECT_LE(from, start & ~(pageSize - 1));
    EXPECT_GE(to, start + capacity);
    const std::string flags = mappingFlags(out.data());
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  }
  EXPECT_EQ(out.size(), 2 * kMiB);
  EXPECT_EQ(out.view().find_first_not_of('x'), std::string_view::npos);
}

TEST(LargePages, AnArenaAdvisesTheBlocksItMapsFromEightMiB) {
  // 1 KiB pieces up to 40 MiB: grown blocks up to 1 MiB, then mapped ones of 2, 4, 8, 16 and
  // 32 MiB. Made ready as the arena reaches them, large pages cost far less than 4 KiB ones, but
  // the last one an arena reaches counts whole however little of it is used: only the blocks an
  // arena maps after filling about as much (8 MiB and more) are advised, so that a request of a
  // few MiB holds no partly used large page.
  constexpr size_t kPiece = 1024;
  Arena arena;
  std::vector<char*> blockStarts;
  char* previousEnd = nullptr;
  for (int i = 0; i < 40 * 1024; ++i) {
    auto* p = static_cast<char*>(arena.allocate(kPiece, 16));
    if (p != previousEnd)
      blockStarts.push_back(p);
    previousEnd = p + kPiece;
  }
  ASSERT_GE(blockStarts.size(), 5u);
  const std::vector<char*> mapped(blockStarts.end() - 5, blockStarts.end());
  for (size_t i = 0; i < mapped.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string flags = mappingFlags(mapped[i]);
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.find(" hg") != std::string::npos, i >= 2) << flags;
  }
}
#endif

} // namespace
} // namespace korvane::utils

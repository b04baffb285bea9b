#include "utils/Arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "utils/BlockRoom.h"
#include "utils/LargePages.h"
#include "utils/ThreadStack.h"

#ifdef KORVANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace korvane::utils {
namespace {

struct Tracked {
  Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
  ~Tracked() { log->push_back(id); }
  std::vector<int>* log;
  int id;
  std::string payload = std::string(100, 'x'); // owns heap memory the arena must release
};

TEST(Arena, RunsDestructorsInReverseOrderWhenReleased) {
  std::vector<int> log;
  {
    Arena arena;
    for (int i = 0; i < 3; ++i)
      arena.make<Tracked>(&log, i);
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

// The room made ahead holds the next allocations in one piece: they follow each other without a
// new block, and room already there is used as it is.
TEST(Arena, PrefaultedRoomHoldsTheNextAllocationsInOneBlock) {
  Arena arena;
  char* first = static_cast<char*>(arena.allocate(64, 64));
  arena.prefault(64); // room enough in the first block: stays there
  char* next = static_cast<char*>(arena.allocate(64, 64));
  EXPECT_EQ(next, first + 64);

  constexpr size_t kRoom = size_t{3} << 20; // past the largest kept block, as a large request grows
  arena.prefault(kRoom);
  char* start = static_cast<char*>(arena.allocate(4096, 64));
  for (size_t used = 4096; used < kRoom; used += 4096)
    ASSERT_EQ(arena.allocate(4096, 64), start + used);
  EXPECT_EQ(arena.bytesAllocated(), 128 + kRoom);
}

// Runs f on a thread of its own, whose block cache starts empty.
template <class F> void onNewThread(F f) {
  std::thread(f).join();
}

// Allocations that fill one block each, of 4, 8, 16 and 32 KiB in turn.
std::vector<void*> fillFourBlocks(Arena& arena) {
  std::vector<void*> starts;
  for (size_t blockSize = 4096; blockSize <= 32768; blockSize *= 2)
    starts.push_back(arena.allocate(blockSize / 2, 8));
  return starts;
}

TEST(Arena, ANewArenaTakesTheBlocksItsThreadReleased) {
  onNewThread([] {
    EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
    std::vector<void*> first;
    {
      Arena arena;
      first = fillFourBlocks(arena);
    }
    EXPECT_EQ(Arena::cachedBlockBytes(), size_t{4096 + 8192 + 16384 + 32768});
    Arena again;
    EXPECT_EQ(fillFourBlocks(again), first);
    EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
  });
}

TEST(Arena, AThreadGivesItsKeptBlocksBackOnRequest) {
  onNewThread([] {
    {
      Arena arena;
      fillFourBlocks(arena);
    }
    ASSERT_GT(Arena::cachedBlockBytes(), 0u);
    Arena::releaseCachedBlocks();
    EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
    // Released blocks are kept again afterwards.
    {
      Arena arena;
      fillFourBlocks(arena);
    }
    EXPECT_EQ(Arena::cachedBlockBytes(), size_t{4096 + 8192 + 16384 + 32768});
  });
}

TEST(Arena, AnArenaThatReturnsItsBlocksKeepsNoneAndStillTakesKeptOnes) {
  onNewThread([] {
    {
      Arena scratch(Arena::ReturnsItsBlocks{});
      fillFourBlocks(scratch);
    }
    EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
    std::vector<void*> kept;
    {
      Arena arena;
      kept = fillFourBlocks(arena);
    }
    // It takes what the thread keeps, like any arena, and gives none of it back to the cache.
    {
      Arena scratch(Arena::ReturnsItsBlocks{});
      EXPECT_EQ(fillFourBlocks(scratch), kept);
      EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
    }
    EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
  });
}

TEST(Arena, KeepsNoOversizedBlockAndNoMoreThanTheLimit) {
  onNewThread([] {
    {
      Arena arena;
      arena.allocate(size_t{4} << 20, 8); // a block of its own, larger than growth ever makes
    }
    EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
    {
      Arena arena;
      for (int i = 0; i < 24; ++i)
        arena.allocate(size_t{600} << 10, 8); // each in a block of 1 MiB
    }
    EXPECT_LE(Arena::cachedBlockBytes(), Arena::kBlockCacheLimit);
    EXPECT_GT(Arena::cachedBlockBytes(), Arena::kBlockCacheLimit - (size_t{1} << 20));
  });
}

#ifdef __linux__
TEST(Arena, ALargeRequestGrowsInFewLargePageAlignedBlocks) {
  onNewThread([] {
    constexpr size_t kChunk = 1024;
    constexpr size_t kLargePage = utils::kLargePageSize;
    std::vector<char*> blockStarts;
    {
      Arena arena;
      char* previousEnd = nullptr;
      for (int i = 0; i < 40 * 1024; ++i) { // 40 MiB
        auto* p = static_cast<char*>(arena.allocate(kChunk, 16));
        if (p != previousEnd)
          blockStarts.push_back(p);
        p[0] = p[kChunk - 1] = 1;
        previousEnd = p + kChunk;
      }
    }
    // 4 KiB .. 1 MiB, then doubling mapped blocks of 2, 4, 8, 16 and 32 MiB.
    ASSERT_EQ(blockStarts.size(), 14u);
    for (size_t i = blockStarts.size() - 5; i < blockStarts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(blockStarts[i]) % kLargePage, 16u);
    }
    // The grown blocks and the mapped ones of 2 and 4 MiB are kept, the larger ones unmapped.
    EXPECT_EQ(Arena::cachedBlockBytes(), (size_t{8} << 20) - 4096);
  });
}

// The starts of the blocks an arena fills with `bytes` in allocations of 64 KiB.
std::vector<char*> blockStartsFilling(Arena& arena, size_t bytes) {
  constexpr size_t kChunk = size_t{64} << 10;
  std::vector<char*> starts;
  char* previousEnd = nullptr;
  for (size_t used = 0; used < bytes; used += kChunk) {
    auto* p = static_cast<char*>(arena.allocate(kChunk, 16));
    if (p != previousEnd)
      starts.push_back(p);
    p[0] = p[kChunk - 1] = 1;
    previousEnd = p + kChunk;
  }
  return starts;
}

// A thread's requests of a few MiB in turn: the next one takes the mapped blocks of 2 and 4 MiB
// that the last one left, with the pages it made resident.
TEST(Arena, TheNextLargeRequestOfTheThreadTakesTheMappedBlocksItKept) {
  onNewThread([] {
    constexpr size_t kBytes = size_t{6} << 20; // into the 4 MiB block
    std::vector<char*> first;
    {
      Arena arena;
      first = blockStartsFilling(arena, kBytes);
    }
    ASSERT_GE(first.size(), 3u);
    Arena again;
    const std::vector<char*> second = blockStartsFilling(again, kBytes);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(second[second.size() - 1], first[first.size() - 1]);
    EXPECT_EQ(second[second.size() - 2], first[first.size() - 2]);
  });
}

// Whether the page holding `address` is resident.
bool resident(const char* address) {
  const auto at = reinterpret_cast<uintptr_t>(address) & ~uintptr_t{4095};
  unsigned char state = 0;
  return mincore(reinterpret_cast<void*>(at), 4096, &state) == 0 && (state & 1) != 0;
}

// The pages of a mapped block become resident a little ahead of the allocations that reach them,
// before anything is written there, and the room beyond stays unmapped.
TEST(Arena, AMappedBlockIsMadeReadyAsTheArenaReachesIt) {
  onNewThread([] {
    constexpr size_t kMiB = size_t{1} << 20;
    Arena arena;
    // 9 MiB in a fresh arena: a mapped block of 16 MiB.
    char* first = static_cast<char*>(arena.allocate(9 * kMiB, 16));
    char* block = first - reinterpret_cast<uintptr_t>(first) % utils::kLargePageSize;
    EXPECT_TRUE(resident(first + 9 * kMiB + 4096));
    EXPECT_FALSE(resident(block + 12 * kMiB + kMiB / 2));

    char* next = static_cast<char*>(arena.allocate(2 * kMiB, 16));
    ASSERT_EQ(next, first + 9 * kMiB); // the same block
    EXPECT_TRUE(resident(next + 2 * kMiB + 4096));
    EXPECT_FALSE(resident(block + 12 * kMiB + kMiB / 2));
    EXPECT_FALSE(resident(block + 16 * kMiB - 4096));
  });
}
#endif

#ifdef __linux__
TEST(Arena, AnArenaNamedByARoomUseTakesItsBlocksFromTheRoomWhileItHasRoom) {
  onNewThread([] {
    constexpr size_t kKiB = 1024;
    BlockRoom room(256 * kKiB);
    char* roomStart = nullptr;
    auto atInRoom = [&roomStart](const void* p) {
      return static_cast<size_t>(static_cast<const char*>(p) - roomStart);
    };
    {
      Arena named, other;
      {
        BlockRoom::Use use(room, named);
        void* first = named.allocate(40 * kKiB, 8);
        roomStart = static_cast<char*>(first) - reinterpret_cast<uintptr_t>(first) % 4096;
        // Blocks of 64 KiB one after the other, or just large enough for a larger allocation,
        // while they fit; then from the allocator, as every block of an arena the use does not
        // name.
        EXPECT_EQ(atInRoom(named.allocate(40 * kKiB, 8)), 64 * kKiB + atInRoom(first));
        EXPECT_EQ(atInRoom(named.allocate(70 * kKiB, 8)), 128 * kKiB + atInRoom(first));
        EXPECT_GE(atInRoom(named.allocate(60 * kKiB, 8)), 256 * kKiB); // 56 KiB left
        EXPECT_GE(atInRoom(other.allocate(64, 8)), 256 * kKiB);
      }
      // Past the use, the arena grows as any other (a block of 128 KiB).
      EXPECT_GE(atInRoom(named.allocate(100 * kKiB, 8)), 256 * kKiB);
    }
    // The thread keeps the allocator's blocks of both arenas; the room's stay with the room.
    EXPECT_EQ(Arena::cachedBlockBytes(), 4 * kKiB + 64 * kKiB + 128 * kKiB);
  });
}

TEST(Arena, ArenasOfSeveralThreadsShareOneRoomWithoutOverlap) {
  constexpr size_t kBlock = size_t{64} << 10;
  constexpr int kThreads = 4, kBlocksEach = 3;
  BlockRoom room(kThreads * kBlocksEach * kBlock);
  std::vector<std::vector<uintptr_t>> starts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&room, &starts, t] {
      {
        Arena arena;
        BlockRoom::Use use(room, arena);
        for (int i = 0; i < kBlocksEach; ++i) // one block each
          starts[t].push_back(reinterpret_cast<uintptr_t>(arena.allocate(kBlock / 2, 8)));
      }
      // The room's blocks stay with the room: none is kept by the thread when the arena goes.
      EXPECT_EQ(Arena::cachedBlockBytes(), 0u);
    });
  for (std::thread& thread : threads)
    thread.join();
  std::vector<uintptr_t> all;
  for (const std::vector<uintptr_t>& s : starts)
    all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  // Every block in the room (twelve stretches of 64 KiB side by side), each of its own.
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_EQ(all[i] - all[i - 1], kBlock);
}
#endif

#ifdef KORVANE_ADDRESS_SANITIZER
TEST(Arena, AKeptBlockIsPoisonedUntilAnArenaTakesIt) {
  onNewThread([] {
    char* stale = nullptr;
    {
      Arena arena;
      stale = static_cast<char*>(arena.allocate(64, 8));
      EXPECT_FALSE(__asan_address_is_poisoned(stale));
    }
    EXPECT_TRUE(__asan_address_is_poisoned(stale));
    Arena again;
    EXPECT_EQ(again.allocate(64, 8), stale);
    EXPECT_FALSE(__asan_address_is_poisoned(stale));
  });
}
#endif

} // namespace
} // namespace korvane::utils

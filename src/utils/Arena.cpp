#include "utils/Arena.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "utils/BlockRoom.h"
#include "utils/LargePages.h"
#include "utils/ThreadStack.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define KORVANE_ARENA_MAPS_LARGE_BLOCKS 1
#endif

#ifdef KORVANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace korvane::utils {

namespace {

constexpr size_t kFirstBlockSize = 4096;
constexpr size_t kLargestGrownBlock = size_t{1} << 20;
// Past the cached sizes, a large request's blocks go on doubling up to this size.
constexpr size_t kLargestLargeBlock = size_t{64} << 20;
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
constexpr size_t kLargestNextBlock = kLargestLargeBlock;
#else
constexpr size_t kLargestNextBlock = kLargestGrownBlock;
#endif
// The largest block a thread keeps: the grown blocks and the first two mapped ones (2 and 4 MiB).
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
constexpr size_t kLargestKeptBlock = size_t{4} << 20;
#else
constexpr size_t kLargestKeptBlock = kLargestGrownBlock;
#endif
// Mapped blocks from this size on are advised for large pages. The last large page an arena
// reaches is mostly partly used and counts whole: up to 2 MiB more resident than the arena uses.
// Blocks double, so an arena that maps a block this large has filled about as much before it, and
// that page stays at most a quarter of its memory. The smaller mapped blocks are kept by the
// thread (up to kBlockCacheLimit), so a thread's next requests of that size find their pages
// resident.
[[maybe_unused]] constexpr size_t kAdvisedBlockMin = size_t{8} << 20;
// Set in a block's size when the block is mapped (sizes are multiples of 4 KiB).
constexpr size_t kMappedTag = 1;
// Set in a block's size when the block lies in a BlockRoom: it goes with the room, never alone.
constexpr size_t kRoomTag = 2;
// The size of the blocks taken from a room.
constexpr size_t kRoomBlockSize = size_t{64} << 10;
// From this size on, a fresh block has its pages made ready a window at a time as the arena
// reaches them (readyMore()); a smaller one mostly reuses freed heap memory, where the call would
// cost more than it saves.
constexpr size_t kReadyBlockMin = size_t{64} << 10;
// The pages made ready in one call: a quarter of the block, between these two sizes.
constexpr size_t kReadyWindow = size_t{256} << 10;
constexpr size_t kReadyWindowMin = size_t{16} << 10;

// One list per block size that growth produces: 4 KiB, 8 KiB, ..., 1 MiB (and mapped 2, 4 MiB).
constexpr int kCachedSizes = std::countr_zero(kLargestKeptBlock) - std::countr_zero(kFirstBlockSize) + 1;

} // namespace

// Trivially destructible, so it stays readable while the thread's other thread-local objects are
// destroyed: an arena released after the closer below has run frees its blocks at once.
struct ArenaBlockCache {
  void* lists[kCachedSizes];
  size_t bytes;
  bool closed;
  bool closerMade; // the closer below is built
};

namespace {

thread_local ArenaBlockCache cache{};

void freeCachedBlocks() {
  size_t size = kFirstBlockSize;
  for (void*& head : cache.lists) {
    while (head != nullptr) {
#ifdef KORVANE_ADDRESS_SANITIZER
      ASAN_UNPOISON_MEMORY_REGION(head, size);
#endif
      void* next = *static_cast<void**>(head);
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
      // Kept blocks past the grown sizes are mapped ones.
      if (size > kLargestGrownBlock)
        munmap(head, size);
      else
#endif
        std::free(head);
      head = next;
    }
    size *= 2;
  }
  cache.bytes = 0;
}

// Frees the cached blocks when the thread ends. Built on the first release of this thread.
struct BlockCacheCloser {
  BlockCacheCloser() = default;
  BlockCacheCloser(const BlockCacheCloser&) = delete;
  BlockCacheCloser& operator=(const BlockCacheCloser&) = delete;
  ~BlockCacheCloser() {
    freeCachedBlocks();
    cache.closed = true;
  }
};
thread_local BlockCacheCloser closer;

// The list of blocks of `size` bytes, or -1 when blocks of that size are not kept.
int sizeIndex(size_t size) {
  if (size < kFirstBlockSize || size > kLargestKeptBlock || !std::has_single_bit(size))
    return -1;
  return std::countr_zero(size) - std::countr_zero(kFirstBlockSize);
}

#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
// A block beyond the grown sizes (a power of two from kLargePageSize on) is mapped on its own,
// aligned to kLargePageSize and, from kAdvisedBlockMin on, advised for large pages where the
// system has them. Its pages are made ready as the arena reaches them (grow()). On a virtual
// machine a 4 KiB page costs ten microseconds or more the first time it is written, even when made
// ready beforehand, where a large page made ready costs about as much as clearing it. Null when
// the system refuses.
void* mapLargeBlock(size_t size) {
  return mapAlignedBlock(size, size >= kAdvisedBlockMin);
}
#endif

// The innermost room use of this thread (every new block of every arena asks it).
thread_local const BlockRoom::Use* currentRoomUse = nullptr;

} // namespace

BlockRoom::BlockRoom(size_t bytes) noexcept {
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
  // Aligned to a large page, so that each whole large page of it can be one.
  const size_t size = (bytes + 4095) & ~size_t{4095};
  void* mem = mapAlignedBlock(size, true);
  if (mem == nullptr)
    return;
  base_ = static_cast<char*>(mem);
  size_ = size;
#ifdef KORVANE_ADDRESS_SANITIZER
  // The leak checker scans the heap and the roots it knows: what the room's blocks point to is
  // reachable through them.
  __lsan_register_root_region(base_, size_);
#endif
#else
  (void)bytes;
#endif
}

BlockRoom::~BlockRoom() {
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
  if (base_ == nullptr)
    return;
#ifdef KORVANE_ADDRESS_SANITIZER
  __lsan_unregister_root_region(base_, size_);
#endif
  munmap(base_, size_);
#endif
}

void* BlockRoom::take(size_t size) noexcept {
  size_t at = used_.load(std::memory_order_relaxed);
  do {
    if (size > size_ - at)
      return nullptr;
  } while (!used_.compare_exchange_weak(at, at + size, std::memory_order_relaxed));
  return base_ + at;
}

BlockRoom::Use::Use(BlockRoom& room, const Arena& arena) noexcept
    : room_(room), arena_(arena), outer_(currentRoomUse) {
  currentRoomUse = this;
}

BlockRoom::Use::~Use() {
  currentRoomUse = outer_;
}

BlockRoom* BlockRoom::Use::roomFor(const Arena& arena) noexcept {
  for (const Use* use = currentRoomUse; use != nullptr; use = use->outer_)
    if (&use->arena_ == &arena)
      return &use->room_;
  return nullptr;
}

Arena::~Arena() {
  for (Finalizer* f = finalizers_; f != nullptr; f = f->next)
    f->fn(f->obj);
  Block* b = blocks_;
  if (b == nullptr)
    return;
  if (!keepsBlocks_) {
    while (b != nullptr) {
      Block* next = b->next;
      freeBlock(b);
      b = next;
    }
    return;
  }
  // The cache reached once for all the blocks (a thread-local access is a call into the loader).
  ArenaBlockCache& kept = cache;
  while (b != nullptr) {
    Block* next = b->next;
    releaseBlock(kept, b);
    b = next;
  }
}

size_t Arena::cachedBlockBytes() {
  return cache.bytes;
}

void Arena::releaseCachedBlocks() {
  freeCachedBlocks();
}

Arena::Block* Arena::takeCachedBlock(size_t size) {
  const int index = sizeIndex(size);
  if (index < 0 || cache.lists[index] == nullptr)
    return nullptr;
  void* mem = cache.lists[index];
#ifdef KORVANE_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(mem, size);
#endif
  cache.lists[index] = *static_cast<void**>(mem);
  cache.bytes -= size;
  return static_cast<Block*>(mem);
}

void Arena::freeBlock(Block* block) {
  // A block of a room goes with the room.
  if ((block->size & kRoomTag) != 0)
    return;
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
  if ((block->size & kMappedTag) != 0) {
    munmap(block, block->size & ~kMappedTag);
    return;
  }
#endif
  std::free(block);
}

void Arena::releaseBlock(ArenaBlockCache& kept, Block* block) {
  if ((block->size & kRoomTag) != 0)
    return; // it goes with its room
  const size_t size = block->size & ~kMappedTag;
  const bool mapped = (block->size & kMappedTag) != 0;
  const int index = sizeIndex(size);
  // A kept block past the grown sizes is a mapped one (freeCachedBlocks() unmaps it).
  if (index < 0 || kept.closed || kept.bytes + size > kBlockCacheLimit ||
      mapped != (size > kLargestGrownBlock)) {
    freeBlock(block);
    return;
  }
  if (!kept.closerMade) {
    static_cast<void>(&closer); // registers the thread-exit release
    kept.closerMade = true;
  }
  void* mem = block;
  *static_cast<void**>(mem) = kept.lists[index];
  kept.lists[index] = mem;
  kept.bytes += size;
#ifdef KORVANE_ADDRESS_SANITIZER
  // A pointer kept past its arena's release still faults while the block waits here.
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(mem) + sizeof(void*), size - sizeof(void*));
#endif
}

void Arena::readyMore(size_t minSize) {
  // A quarter of the block at most (blocks double, so the room made ready beyond what the arena
  // has reached stays within an eighth of what it holds: a small request's last block of 128 KiB
  // made ready whole held about as much again as the request had put in it).
  // A block of a room (which is one large page) is made ready whole, in one call.
  const size_t blockSize = static_cast<size_t>(blockEnd_ - reinterpret_cast<char*>(blocks_));
  const size_t window = (blocks_->size & kRoomTag) != 0
                            ? blockSize
                            : std::min(kReadyWindow, std::max(kReadyWindowMin, blockSize / 4));
  const size_t wanted = static_cast<size_t>(cur_ + minSize - end_);
  char* ready = end_ + (wanted + window - 1) / window * window;
  if (ready > blockEnd_)
    ready = blockEnd_;
  populatePages(end_, static_cast<size_t>(ready - end_));
  end_ = ready;
}

void Arena::grow(size_t minSize) {
  // Room of the current block not made ready yet: the next window of it.
  if (blockEnd_ != end_ && static_cast<size_t>(blockEnd_ - cur_) >= minSize) {
    readyMore(minSize);
    return;
  }
  const size_t needed = minSize + sizeof(Block) + alignof(std::max_align_t);
  // An arena named by a room use of this thread takes its blocks from the room while it has some:
  // blocks of one size (or just large enough), so that each of the arenas sharing the room leaves
  // at most the end of one block unused.
  size_t size = 0;
  Block* b = nullptr;
  bool roomed = false;
  if (BlockRoom* room = BlockRoom::Use::roomFor(*this)) {
    size = std::max(kRoomBlockSize, (needed + 4095) & ~size_t{4095});
    b = static_cast<Block*>(room->take(size));
    roomed = b != nullptr;
  }
  if (!roomed) {
    size = nextBlockSize_;
    while (size < needed)
      size *= 2;
    // One doubling per block: up to the largest cached size, then (a large request) with mapped
    // blocks up to the largest of those.
    if (nextBlockSize_ < kLargestNextBlock)
      nextBlockSize_ *= 2;
    b = takeCachedBlock(size);
  }
  // A kept block of the grown sizes is resident as its last arena left it, mostly whole; a kept
  // mapped block only as far as its last arena reached, so it is made ready as a fresh one is.
  bool mapped = !roomed && b != nullptr && size > kLargestGrownBlock;
  bool fresh = false;
#ifdef KORVANE_ARENA_MAPS_LARGE_BLOCKS
  if (b == nullptr && size > kLargestGrownBlock) {
    b = static_cast<Block*>(mapLargeBlock(size));
    mapped = b != nullptr;
  }
#endif
  if (b == nullptr) {
    void* mem = std::malloc(size);
    if (mem == nullptr)
      throw std::bad_alloc();
    b = static_cast<Block*>(mem);
    // A block this size that the allocator has just mapped would take a fault per page as it is
    // filled (the first context's module trees fill a few MiB this way).
    fresh = size >= kReadyBlockMin;
  }
  cur_ = reinterpret_cast<char*>(b) + sizeof(Block);
  blockEnd_ = reinterpret_cast<char*>(b) + size;
  end_ = blockEnd_;
  // The pages of a fresh or mapped block are made ready a window at a time as the arena reaches
  // them, in one call each rather than a fault per page, and the room of the block that the arena
  // never reaches is never made resident (a request that has just begun a block of 1 MiB or more
  // holds only what it uses of it).
  b->next = blocks_;
  b->size = size | (mapped ? kMappedTag : 0) | (roomed ? kRoomTag : 0);
  blocks_ = b;
  if (mapped || fresh || roomed) {
    end_ = reinterpret_cast<char*>(b);
    readyMore(minSize);
  }
}

void Arena::prefault(size_t bytes) {
  if (cur_ == nullptr || static_cast<size_t>(end_ - cur_) < bytes)
    grow(bytes);
  constexpr size_t kPage = 4096;
  for (char* p = cur_; p < end_; p += kPage)
    *static_cast<volatile char*>(static_cast<void*>(p)) = 0;
}

void* Arena::allocateInNewRoom(size_t size, size_t align) {
  grow(size + align);
  const auto p = reinterpret_cast<uintptr_t>(cur_);
  const uintptr_t aligned = (p + align - 1) & ~(uintptr_t(align) - 1);
  cur_ = reinterpret_cast<char*>(aligned + size);
  used_ += size;
  return reinterpret_cast<void*>(aligned);
}

bool Arena::extend(void* p, size_t oldSize, size_t newSize) {
  if (static_cast<char*>(p) + oldSize != cur_ || newSize < oldSize)
    return false;
  const size_t more = newSize - oldSize;
  if (static_cast<size_t>(blockEnd_ - cur_) < more)
    return false;
  if (static_cast<size_t>(end_ - cur_) < more)
    readyMore(more);
  cur_ += more;
  used_ += more;
  return true;
}

void Arena::registerDestructor(void* obj, void (*fn)(void*)) {
  void* mem = allocate(sizeof(Finalizer), alignof(Finalizer));
  finalizers_ = new (mem) Finalizer{fn, obj, finalizers_};
}

} // namespace korvane::utils

#include "utils/Arena.h"

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "utils/ThreadStack.h"

#ifdef KORVANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace korvane::utils {

namespace {

constexpr size_t kFirstBlockSize = 4096;
constexpr size_t kLargestGrownBlock = size_t{1} << 20;
// One list per block size that growth produces: 4 KiB, 8 KiB, ..., 1 MiB.
constexpr int kCachedSizes = std::countr_zero(kLargestGrownBlock) - std::countr_zero(kFirstBlockSize) + 1;

// Trivially destructible, so it stays readable while the thread's other thread-local objects are
// destroyed: an arena released after the closer below has run frees its blocks at once.
struct BlockCache {
  void* lists[kCachedSizes];
  size_t bytes;
  bool closed;
};
thread_local BlockCache cache{};

void freeCachedBlocks() {
  for (void*& head : cache.lists) {
    while (head != nullptr) {
      void* next = *static_cast<void**>(head);
      std::free(head);
      head = next;
    }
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
  if (size < kFirstBlockSize || size > kLargestGrownBlock || !std::has_single_bit(size)) return -1;
  return std::countr_zero(size) - std::countr_zero(kFirstBlockSize);
}

}  // namespace

Arena::~Arena() {
  for (Finalizer* f = finalizers_; f != nullptr; f = f->next) f->fn(f->obj);
  Block* b = blocks_;
  while (b != nullptr) {
    Block* next = b->next;
    releaseBlock(b);
    b = next;
  }
}

size_t Arena::cachedBlockBytes() { return cache.bytes; }

void Arena::releaseCachedBlocks() { freeCachedBlocks(); }

Arena::Block* Arena::takeCachedBlock(size_t size) {
  const int index = sizeIndex(size);
  if (index < 0 || cache.lists[index] == nullptr) return nullptr;
  void* mem = cache.lists[index];
#ifdef KORVANE_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(mem, size);
#endif
  cache.lists[index] = *static_cast<void**>(mem);
  cache.bytes -= size;
  return static_cast<Block*>(mem);
}

void Arena::releaseBlock(Block* block) {
  const size_t size = block->size;
  const int index = sizeIndex(size);
  if (index < 0 || cache.closed || cache.bytes + size > kBlockCacheLimit) {
    std::free(block);
    return;
  }
  static_cast<void>(&closer);  // registers the thread-exit release
  void* mem = block;
  *static_cast<void**>(mem) = cache.lists[index];
  cache.lists[index] = mem;
  cache.bytes += size;
#ifdef KORVANE_ADDRESS_SANITIZER
  // A pointer kept past its arena's release still faults while the block waits here.
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(mem) + sizeof(void*), size - sizeof(void*));
#endif
}

void Arena::grow(size_t minSize) {
  size_t size = nextBlockSize_;
  while (size < minSize + sizeof(Block) + alignof(std::max_align_t)) size *= 2;
  if (nextBlockSize_ < kLargestGrownBlock) nextBlockSize_ *= 2;
  Block* b = takeCachedBlock(size);
  if (b == nullptr) {
    void* mem = std::malloc(size);
    if (mem == nullptr) throw std::bad_alloc();
    b = static_cast<Block*>(mem);
  }
  b->next = blocks_;
  b->size = size;
  blocks_ = b;
  cur_ = reinterpret_cast<char*>(b) + sizeof(Block);
  end_ = reinterpret_cast<char*>(b) + size;
}

void* Arena::allocate(size_t size, size_t align) {
  auto p = reinterpret_cast<uintptr_t>(cur_);
  uintptr_t aligned = (p + align - 1) & ~(uintptr_t(align) - 1);
  if (cur_ == nullptr || aligned + size > reinterpret_cast<uintptr_t>(end_)) {
    grow(size + align);
    p = reinterpret_cast<uintptr_t>(cur_);
    aligned = (p + align - 1) & ~(uintptr_t(align) - 1);
  }
  cur_ = reinterpret_cast<char*>(aligned + size);
  used_ += size;
  return reinterpret_cast<void*>(aligned);
}

void Arena::registerDestructor(void* obj, void (*fn)(void*)) {
  void* mem = allocate(sizeof(Finalizer), alignof(Finalizer));
  finalizers_ = new (mem) Finalizer{fn, obj, finalizers_};
}

}  // namespace korvane::utils

// Large heap blocks backed by large pages where the system offers them on request. On a machine
// where a page fault is costly (a virtual machine's), the faults of a large request's first touch
// of its tables and of its output cost as much as a good part of its work: one fault per 2 MiB
// instead of one per 4 KiB removes most of that.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace korvane::utils {

// The size (and alignment) of one large page.
inline constexpr size_t kLargePageSize = size_t{2} << 20;

// Blocks from this size on are advised (smaller ones would hold no whole large page worth it).
inline constexpr size_t kLargePageAdviceMin = size_t{4} << 20;

// Asks the system to back the whole 2 MiB pages inside [block, block + size) with large pages.
// Nothing happens for a block smaller than kLargePageAdviceMin or where the system has no such
// advice. Call it before the block's pages are first written.
void adviseLargePages(void* block, size_t size) noexcept;

// The same for a block from malloc that will be grown with realloc: the advice covers the whole
// block as the allocator made it, from the page it starts in, so that a block the allocator mapped
// on its own stays one mapping (advice on part of a mapping splits it, and realloc then moves
// the block by copying it, the old and the new block both resident, instead of by remapping).
void adviseLargePagesOfGrowingBlock(void* block, size_t size) noexcept;

// Has the system back every whole page inside [block, block + size) at once, in one call, where it
// offers that (Linux from 5.14). A page first written one at a time costs a fault each, tens of
// microseconds on a virtual machine; the same pages made ready together cost about one
// microsecond each. For memory about to be written through, not for room that may stay unused.
void populatePages(void* block, size_t size) noexcept;

// Hands the allocator's free heap memory back to the system (glibc's malloc_trim: the free whole
// pages anywhere in the heap, not only at its top), so that tables a phase of a large tree let go
// of stop counting as resident. A walk over the free blocks: for large trees only.
void handBackFreeHeap() noexcept;

// Heap room made ready for a burst of small allocations, for as long as the object lives: blocks
// below the allocator's bound for mapping a block of its own, their pages made ready at once
// (populatePages), released while a small block taken after them stays. The released blocks then
// stay one free chunk that the allocator carves the burst's small blocks from, instead of growing
// its top into untouched pages one fault at a time; the small block is released at the end. With
// another allocator this costs one allocation and release of the room.
class ReadyHeapRoom {
 public:
  explicit ReadyHeapRoom(size_t bytes) noexcept;
  ~ReadyHeapRoom();
  ReadyHeapRoom(const ReadyHeapRoom&) = delete;
  ReadyHeapRoom& operator=(const ReadyHeapRoom&) = delete;

 private:
  void* fence_ = nullptr;
};

// Blocks from this size on are mapped on their own by LargePageAllocator.
inline constexpr size_t kMappedBlockMin = size_t{1} << 20;

// A block of `bytes` (a multiple of the page size) mapped on its own from the start of a large page,
// so that each whole large page of it can be one, and advised for large pages when `advise` is set;
// null where the system has no such mapping or refuses it. munmap (or unmapBlock) releases it.
void* mapAlignedBlock(size_t bytes, bool advise) noexcept;

// A block of `bytes` (a multiple of the page size) mapped on its own (mapAlignedBlock), advised for
// large pages from kLargePageAdviceMin on; null where the system refuses it. Where the system has
// no such mapping, a block from the heap.
void* mapBlock(size_t bytes) noexcept;
// Unmaps a block from mapBlock of the same size.
void unmapBlock(void* block, size_t bytes) noexcept;

// The allocator of tables sized from a large tree or script (and grown by doubling as they fill):
// a block of kMappedBlockMin or more is a mapping of its own, advised for large pages, and goes
// back to the system the moment it is released. From the heap, a released large block mostly stays
// resident: once the allocator has given a mapped block back it serves blocks up to that size from
// its heap, where a table that doubles leaves each smaller copy behind as free memory the system
// still counts (about as much again as the table) until something trims the heap.
template <class T> struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n >= kMappedBlockMin / sizeof(T)) {
      if (void* block = mapBlock(mappedBytes(n)))
        return static_cast<T*>(block);
      throw std::bad_alloc();
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* block, size_t n) noexcept {
    if (n >= kMappedBlockMin / sizeof(T))
      unmapBlock(block, mappedBytes(n));
    else
      std::allocator<T>().deallocate(block, n);
  }
  template <class U>
  friend bool operator==(const LargePageAllocator&, const LargePageAllocator<U>&) noexcept {
    return true;
  }

 private:
  static size_t mappedBytes(size_t n) { return (n * sizeof(T) + 4095) & ~size_t{4095}; }
};

} // namespace korvane::utils

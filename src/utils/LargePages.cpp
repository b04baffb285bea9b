/*
 * Rounds address ranges to page bounds and hands them to madvise, mmap and munmap, so that large
 * blocks get large pages and pages can be faulted in ahead of use. The madvise calls are hints:
 * their results are ignored, and a refusal leaves the memory usable as it was. ReadyHeapRoom
 * builds on populatePages, and mapBlock on mapAlignedBlock; where the platform lacks the calls,
 * the functions do nothing, return null or use malloc.
 */
#include "utils/LargePages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <malloc.h>
#include <unistd.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

namespace korvane::utils {

void adviseLargePages(void* block, size_t size) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (size < kLargePageAdviceMin)
    return;
  constexpr uintptr_t kLargePage = kLargePageSize;
  const auto start = reinterpret_cast<uintptr_t>(block);
  // Start rounds up and end rounds down, so memory of neighbouring blocks is never advised: 4 MiB
  // starting at 3 MiB gives 4 to 6 MiB.
  const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = (start + size) & ~(kLargePage - 1);
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

void populatePages(void* block, size_t size) noexcept {
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23; // the value the kernel defines, for older headers
#endif
  constexpr uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const uintptr_t last = (start + size) & ~(kPage - 1);
  // A kernel without the advice refuses it, and the pages are faulted in one by one as before.
  if (last > first)
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)size;
#endif
}

void handBackFreeHeap() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

ReadyHeapRoom::ReadyHeapRoom(size_t bytes) noexcept {
  // Below the bound (glibc's: 128 KiB) from which the allocator gives a block a mapping of its own.
  constexpr size_t kPiece = size_t{96} << 10;
  constexpr size_t kMaxPieces = 64;
  void* pieces[kMaxPieces];
  size_t count = 0;
  // For 200 KiB this takes three pieces, since two make only 192 KiB; 64 pieces cap the room at 6
  // MiB. A failed malloc just ends the loop with fewer.
  for (; count < kMaxPieces && count * kPiece < bytes; ++count) {
    pieces[count] = std::malloc(kPiece);
    if (pieces[count] == nullptr)
      break;
    populatePages(pieces[count], kPiece);
  }
  // Taken after the pieces and before their release, so that it tends to lie above them and keeps
  // them from merging into the heap's top, which free may trim.
  fence_ = std::malloc(16);
  for (size_t i = 0; i < count; ++i)
    std::free(pieces[i]);
}

ReadyHeapRoom::~ReadyHeapRoom() {
  std::free(fence_);
}

void* mapAlignedBlock(size_t bytes, bool advise) noexcept {
#if defined(__unix__) || defined(__APPLE__)
  // mmap promises only page alignment, so one extra large page is mapped and the excess cut off.
  // With 4 MiB asked and a mapping from 5 to 11 MiB, aligned is 6 MiB, and 5 to 6 and 10 to 11 MiB
  // are unmapped.
  void* mem =
      mmap(nullptr, bytes + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED)
    return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mem);
  const uintptr_t aligned = (start + kLargePageSize - 1) & ~(uintptr_t{kLargePageSize} - 1);
  if (aligned > start)
    munmap(mem, aligned - start);
  const uintptr_t tail = aligned + bytes;
  const uintptr_t mappedEnd = start + bytes + kLargePageSize;
  if (mappedEnd > tail)
    munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
#ifdef MADV_HUGEPAGE
  if (advise)
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#else
  (void)advise;
#endif
  return reinterpret_cast<void*>(aligned);
#else
  (void)bytes;
  (void)advise;
  return nullptr;
#endif
}

void* mapBlock(size_t bytes) noexcept {
#if defined(__linux__)
  return mapAlignedBlock(bytes, bytes >= kLargePageAdviceMin);
#else
  return std::malloc(bytes);
#endif
}

void unmapBlock(void* block, size_t bytes) noexcept {
#if defined(__linux__)
  munmap(block, bytes);
#else
  (void)bytes;
  std::free(block);
#endif
}

void adviseLargePagesOfGrowingBlock(void* block, size_t size) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (size < kLargePageAdviceMin)
    return;
  const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block);
  // Rounded down because madvise needs a page-aligned start and malloc's pointer lies past its own
  // header.
  const uintptr_t first = start & ~(pageSize - 1);
  const uintptr_t end = start + malloc_usable_size(block);
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

} // namespace korvane::utils

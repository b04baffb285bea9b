// Room for the blocks of a few long-lived arenas that fill a few MiB in one burst (the built-in
// modules' trees when a process creates its first runtime context). On the virtual machines the
// library runs on, a 4 KiB page costs a few microseconds the first time it is written, made ready
// beforehand or not, and a large page about a quarter of that per 4 KiB: the room is one mapping
// aligned to and advised for large pages, and the arenas named while it is in use take their
// blocks from it instead of from the allocator, a block at a time, until it is full.
#pragma once

#include <atomic>
#include <cstddef>

namespace korvane::utils {

class Arena;

class BlockRoom {
 public:
  // Maps `bytes` from the start of a large page (the whole large pages in it are advised; the
  // rest has small ones). A room the system refuses is empty, and the arenas then take their
  // blocks as they would without it.
  explicit BlockRoom(size_t bytes) noexcept;
  // Unmaps the room: every arena that took a block from it must be gone by then.
  ~BlockRoom();
  BlockRoom(const BlockRoom&) = delete;
  BlockRoom& operator=(const BlockRoom&) = delete;

  // A block of `size` bytes from the room (several threads may ask at once), or null when the
  // room has no such room left.
  void* take(size_t size) noexcept;

  // While it lives, the blocks `arena` grows by on the calling thread come from `room`, as long as
  // it has room. Uses nest: the innermost one decides.
  class Use {
   public:
    Use(BlockRoom& room, const Arena& arena) noexcept;
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // The block room for `arena` on the calling thread, or null.
    static BlockRoom* roomFor(const Arena& arena) noexcept;

   private:
    BlockRoom& room_;
    const Arena& arena_;
    const Use* outer_;
  };

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
  std::atomic<size_t> used_{0};
};

} // namespace korvane::utils

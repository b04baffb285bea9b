// Bump allocator with two owners in the library: a request (released when the call returns) and
// the runtime context (released at tear-down). Objects are never freed one by one; destructors of
// non-trivial objects are recorded and run in reverse order when the arena goes.
//
// Blocks grow from 4 KiB by doubling up to 1 MiB. An arena that goes past its first 1 MiB block
// (a large request) goes on doubling up to 64 MiB with blocks mapped on their own, 2 MiB aligned,
// those of 8 MiB and more advised for large pages. A released arena hands its blocks of up to
// 4 MiB to a cache of the releasing thread (at most kBlockCacheLimit bytes), and the next arena of
// that thread takes them from there; larger mapped blocks are unmapped. Without the cache, every
// request of a few MiB would map its memory afresh and fault in each page again, because the
// allocator gives a large freed heap top back to the system. The cache is freed when the thread
// ends. The pages of a mapped block, and of a fresh block of 64 KiB or more from the allocator,
// are made ready a quarter of the block at a time (16 to 256 KiB) as the arena reaches them (end_
// is the end of the ready part, so that allocation checks one bound): one call rather than a fault
// per page, and no page made resident that the arena never reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace korvane::utils {

// The blocks a thread keeps for its next arenas (Arena.cpp).
struct ArenaBlockCache;

class Arena {
 public:
  // The most block bytes one thread keeps for reuse.
  static constexpr size_t kBlockCacheLimit = size_t{8} << 20;

  Arena() = default;
  // An arena whose blocks go back to the allocator when it is released, not to the thread's cache:
  // for scratch that lives while another arena of the thread grows past the sizes it would take
  // from the cache (a parse's values beside its tree), where cached blocks would only stay
  // resident.
  struct ReturnsItsBlocks {};
  explicit Arena(ReturnsItsBlocks) : keepsBlocks_(false) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // The bump itself is inline; a new block or more ready room is the out-of-line part.
  void* allocate(size_t size, size_t align) {
    const auto p = reinterpret_cast<uintptr_t>(cur_);
    const uintptr_t aligned = (p + align - 1) & ~(uintptr_t(align) - 1);
    if (cur_ == nullptr || aligned + size > reinterpret_cast<uintptr_t>(end_)) [[unlikely]]
      return allocateInNewRoom(size, align);
    cur_ = reinterpret_cast<char*>(aligned + size);
    used_ += size;
    return reinterpret_cast<void*>(aligned);
  }
  // Grows the block of `oldSize` bytes at `p` to `newSize` where it stands, when it is the last one
  // handed out and the current block has the room (a list that grows while nothing else is made
  // leaves no grown-out copies behind); false, with nothing changed, otherwise.
  bool extend(void* p, size_t oldSize, size_t newSize);

  // A T made here. A class that keeps what it is given in the arena that makes it
  // (`TakesItsArena`) gets this arena first where it has a constructor for that. Where an argument
  // already lives in an arena (an arena list handed over, an arena text) and a constructor without
  // the arena would take it as it is, the call does not compile: the arena's constructor would
  // copy what the other takes over, so the call says which it means (makeExactly to take it over,
  // a span or a view to copy it).
  template <class T, class... Args> T* make(Args&&... args) {
    constexpr bool withArena = requires {
      typename T::TakesItsArena;
    }
    &&std::is_constructible_v<T, Arena&, Args&&...>;
    static_assert(!withArena || !(handsOverArenaStorage<Args>() || ...) ||
                      !std::is_constructible_v<T, Args&&...>,
                  "an argument lives in an arena already and a constructor without the arena takes it: call "
                  "makeExactly to take it over, or pass a span or a view to copy it");
    if constexpr (withArena) {
      return finishMaking(new (allocate(sizeof(T), alignof(T))) T(*this, std::forward<Args>(args)...));
    } else {
      return finishMaking(new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...));
    }
  }

  // A T made from exactly these arguments, the arena never added.
  template <class T, class... Args> T* makeExactly(Args&&... args) {
    return finishMaking(new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...));
  }

  // The number of a node made here: the next dense number, 1, 2, ... in the order of making (0 once
  // the numbers run out, which tables read as "no number"); 0 while numbers are held back.
  uint32_t numberNode() {
    if (numbersHeldBack_) {
      ++nodesUnnumbered_;
      return 0;
    }
    return nextNumber();
  }
  // The next dense number, held back or not: for a walk that numbers the nodes made while numbers
  // were held back.
  uint32_t nextNumber() { return nodesNumbered_ == UINT32_MAX ? 0 : ++nodesNumbered_; }
  // The highest node number handed out so far.
  uint32_t nodesNumbered() const { return nodesNumbered_; }
  // The nodes made while numbers were held back.
  uint32_t nodesUnnumbered() const { return nodesUnnumbered_; }

  // While a parse runs, the nodes it makes get no number: most of the nodes of the alternatives it
  // abandons would otherwise take numbers, and every table over the tree a slot for each. The
  // parse's caller numbers the nodes of the final tree afterwards (the depth check does), and nodes
  // made later are numbered as they are made. Restores the previous state when it goes.
  class HeldBackNumbers {
   public:
    explicit HeldBackNumbers(Arena& arena) : arena_(arena), was_(arena.numbersHeldBack_) {
      arena.numbersHeldBack_ = true;
    }
    ~HeldBackNumbers() { arena_.numbersHeldBack_ = was_; }
    HeldBackNumbers(const HeldBackNumbers&) = delete;
    HeldBackNumbers& operator=(const HeldBackNumbers&) = delete;

   private:
    Arena& arena_;
    bool was_;
  };

  // One pointer a user of the arena keeps with it, null at first: the syntax tree's index of the
  // marks records its nodes share (an object made in this arena).
  void*& sharedRecords() { return sharedRecords_; }

  // Bytes handed out so far (for measurements).
  size_t bytesAllocated() const { return used_; }

  // Bytes of released blocks the calling thread keeps for its next arenas (for measurements).
  static size_t cachedBlockBytes();
  // Frees the blocks the calling thread keeps, so that a measurement starts from the memory a
  // thread's first request finds.
  static void releaseCachedBlocks();
  // Makes room for `bytes` more in one block and writes to each of its pages, so that a
  // measurement that follows allocates from memory already mapped and touched rather than paying
  // the page faults of fresh memory. Starts a new block when the current one has less room left.
  void prefault(size_t bytes);

 private:
  // An argument whose storage is in an arena already and could be kept as it is: an arena list
  // handed over (an rvalue), an arena text (a reference to its code units) in any form.
  template <class A> static constexpr bool handsOverArenaStorage() {
    using Plain = std::remove_cvref_t<A>;
    if constexpr (requires { typename Plain::HeldInAnArena; }) {
      return std::is_copy_constructible_v<Plain> || !std::is_lvalue_reference_v<A>;
    } else {
      return false;
    }
  }

  template <class T> T* finishMaking(T* obj) {
    // An object that keeps later allocations of its own in the arena it lives in learns it here.
    if constexpr (requires(T & made, Arena & arena) { made.madeIn(arena); })
      obj->madeIn(*this);
    if constexpr (!std::is_trivially_destructible_v<T>) {
      // A qualified call: the object is exactly a T, and node classes have virtual functions
      // without a virtual destructor (nothing is destroyed through a base).
      registerDestructor(obj, [](void* p) { static_cast<T*>(p)->T::~T(); });
    }
    return obj;
  }

  struct Block {
    Block* next;
    size_t size;
  };
  struct Finalizer {
    void (*fn)(void*);
    void* obj;
    Finalizer* next;
  };
  void registerDestructor(void* obj, void (*fn)(void*));
  // allocate() when the room ready in the current block is too small.
  void* allocateInNewRoom(size_t size, size_t align);
  void grow(size_t minSize);
  // Makes the pages of the current mapped block ready from end_ on, a window at a time, until
  // `minSize` bytes from cur_ are ready (or the block ends).
  void readyMore(size_t minSize);
  // A block of `size` bytes from this thread's cache, or null.
  static Block* takeCachedBlock(size_t size);
  // Keeps the block in this thread's cache (`kept`), or frees it when it does not fit.
  static void releaseBlock(ArenaBlockCache& kept, Block* block);
  // Gives the block back to the system (unmaps a mapped one).
  static void freeBlock(Block* block);

  Block* blocks_ = nullptr;
  char* cur_ = nullptr;
  // The end of the room ready to be written: the block's end, or in a mapped block the end of the
  // pages made ready so far.
  char* end_ = nullptr;
  // The end of the current block.
  char* blockEnd_ = nullptr;
  size_t nextBlockSize_ = 4096;
  size_t used_ = 0;
  Finalizer* finalizers_ = nullptr;
  uint32_t nodesNumbered_ = 0;
  uint32_t nodesUnnumbered_ = 0;
  bool numbersHeldBack_ = false;
  bool keepsBlocks_ = true;
  void* sharedRecords_ = nullptr;
};

} // namespace korvane::utils

#include "utils/Arena.h"

#include <cstdlib>
#include <cstdint>

namespace korvane::utils {

Arena::~Arena() {
  for (Finalizer* f = finalizers_; f != nullptr; f = f->next) f->fn(f->obj);
  Block* b = blocks_;
  while (b != nullptr) {
    Block* next = b->next;
    std::free(b);
    b = next;
  }
}

void Arena::grow(size_t minSize) {
  size_t size = nextBlockSize_;
  while (size < minSize + sizeof(Block) + alignof(std::max_align_t)) size *= 2;
  if (nextBlockSize_ < (1u << 20)) nextBlockSize_ *= 2;
  void* mem = std::malloc(size);
  if (mem == nullptr) throw std::bad_alloc();
  Block* b = static_cast<Block*>(mem);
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

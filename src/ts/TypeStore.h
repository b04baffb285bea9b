// Where type values live.
//
// Every type value is allocated in a TypeStore and never freed on its own; its store goes as a
// whole. There are three kinds of store, following the two lifetimes of the library:
//   Request - over the request's arena; one thread; released when the call returns.
//   Shared  - owns its arena; held with a cached module and released with the module manager;
//             several threads may allocate in it at once (lazily computed reference targets), so
//             it allocates under its own lock.
//   Static  - the one process-wide store of the built-in type tables; never released.
// A shared store made by makeShared is owned in shared ownership, so that types handed to longer
// lived holders keep it alive (HeldType.h).
//
// A TypeStoreScope (RAII, per thread) names the store that constructors allocate in. It also
// marks the computation that allocates: a value of a shared or static store may be written
// (attributes, parent key) only while the scope that allocated it is still open on this thread;
// once that scope closes the value is published and every write is skipped or made on a copy.
// isWritable() is the test. Values of a request store are always writable.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "utils/Arena.h"

namespace korvane::ts {

class TarnelType;

class TypeStore : public std::enable_shared_from_this<TypeStore> {
 public:
  enum class Kind : uint8_t { Request, Shared, Static };

  // A request store over the request's arena.
  explicit TypeStore(utils::Arena& requestArena);
  // A store with an arena of its own: Shared (or Static, for the one static store).
  explicit TypeStore(Kind kind);
  TypeStore(const TypeStore&) = delete;
  TypeStore& operator=(const TypeStore&) = delete;
  ~TypeStore();

  // The store of the built-in tables.
  static TypeStore& staticStore();
  // A shared store owned in shared ownership: the store whose types can be held (holdType), such
  // as the types a caller gives a parsing context.
  static std::shared_ptr<TypeStore> makeShared();

  Kind kind() const { return kind_; }
  bool isRequest() const { return kind_ == Kind::Request; }

  template <class T, class... Args> T* make(Args&&... args) {
    if (lock_ == nullptr)
      return arena_->make<T>(std::forward<Args>(args)...);
    // Reentrant: a constructor may allocate further values in the same store.
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    return arena_->make<T>(std::forward<Args>(args)...);
  }

  // An object that lives as long as the store's values: a memo whose results are values of this
  // store. One per tag, made by `make` on first use; safe from several threads.
  class Extension {
   public:
    virtual ~Extension() = default;
  };
  Extension& extension(const void* tag, std::unique_ptr<Extension> (*make)());

  // f(arena) over the store's arena, under its lock when it has one: for the objects of other
  // families (name nodes) that a value makes in its own store.
  template <class F> auto withArena(F&& f) {
    if (lock_ == nullptr)
      return f(*arena_);
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    return f(*arena_);
  }

 private:
  Kind kind_;
  std::unique_ptr<utils::Arena> owned_;
  utils::Arena* arena_;
  std::unique_ptr<std::recursive_mutex> lock_;
  std::mutex extensionsLock_;
  std::vector<std::pair<const void*, std::unique_ptr<Extension>>> extensions_; // gone before the arena
};

// Opens a store for the constructors of this thread until the scope closes. Scopes nest: the
// innermost one is current.
class TypeStoreScope {
 public:
  explicit TypeStoreScope(TypeStore& store);
  ~TypeStoreScope();
  TypeStoreScope(const TypeStoreScope&) = delete;
  TypeStoreScope& operator=(const TypeStoreScope&) = delete;

  // The store of the innermost scope; a logic error when this thread has none open.
  static TypeStore& currentStore();
  // The innermost scope's number (0 when none is open); every scope gets a new number.
  static uint64_t currentSerial();
  // True when the scope with this number is open on this thread.
  static bool isOpen(uint64_t serial);

 private:
  TypeStore& store_;
  uint64_t serial_;
  TypeStoreScope* outer_;
};

// Makes a value in the current store's arena: messages and other records that live as long as the
// request's types.
template <class T, class... Args> const T* newInCurrentStore(Args&&... args) {
  return TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<T>(std::forward<Args>(args)...); });
}

} // namespace korvane::ts

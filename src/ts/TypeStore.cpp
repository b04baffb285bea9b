/*
 * Keeps a per-thread chain of open scopes, whose innermost entry decides where constructors
 * allocate, and builds the stores those scopes name. A scope links itself in when constructed and
 * restores its predecessor when destroyed, so scopes must close in reverse order of opening, on
 * the thread that opened them. Scope numbers come from one process-wide counter, so a number taken
 * on one thread is not found open on another.
 */
#include "ts/TypeStore.h"

#include <atomic>
#include <stdexcept>

namespace korvane::ts {

namespace {
thread_local TypeStoreScope* innermost = nullptr;
// Starts at 1 because currentSerial() answers 0 for no open scope. Relaxed order is enough: only
// uniqueness matters.
std::atomic<uint64_t> nextSerial{1};
} // namespace

TypeStore::TypeStore(utils::Arena& requestArena) : kind_(Kind::Request), arena_(&requestArena) {}

TypeStore::TypeStore(Kind kind)
    : kind_(kind), owned_(std::make_unique<utils::Arena>()), arena_(owned_.get()),
      lock_(std::make_unique<std::recursive_mutex>()) {
  if (kind == Kind::Request)
    throw std::logic_error("a request type store lives over the request's arena");
}

TypeStore::~TypeStore() = default;

TypeStore::Extension& TypeStore::extension(const void* tag, std::unique_ptr<Extension> (*make)()) {
  // Held while make() runs, and not re-entrant: a make that asks this store for an extension would
  // deadlock.
  std::lock_guard<std::mutex> hold(extensionsLock_);
  for (auto& [owner, object] : extensions_)
    if (owner == tag)
      return *object;
  extensions_.emplace_back(tag, make());
  return *extensions_.back().second;
}

TypeStore& TypeStore::staticStore() {
  // Never released: the built-in tables live as long as the process.
  static TypeStore* store = new TypeStore(Kind::Static);
  return *store;
}

std::shared_ptr<TypeStore> TypeStore::makeShared() {
  return std::make_shared<TypeStore>(Kind::Shared);
}

TypeStoreScope::TypeStoreScope(TypeStore& store)
    : store_(store), serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)), outer_(innermost) {
  innermost = this;
}

TypeStoreScope::~TypeStoreScope() {
  innermost = outer_;
}

TypeStore& TypeStoreScope::currentStore() {
  if (innermost == nullptr)
    throw std::logic_error("no type store is open on this thread");
  return innermost->store_;
}

uint64_t TypeStoreScope::currentSerial() {
  return innermost == nullptr ? 0 : innermost->serial_;
}

bool TypeStoreScope::isOpen(uint64_t serial) {
  for (const TypeStoreScope* s = innermost; s != nullptr; s = s->outer_)
    if (s->serial_ == serial)
      return true;
  return false;
}

} // namespace korvane::ts

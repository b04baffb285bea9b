// The module manager of a runtime context: the one object through which every compilation obtains
// the modules it imports or names in a fully qualified reference. A module is loaded on its first
// request (parsed by the loaders, then run through the module canonical and scope phases) and kept
// for the life of the runtime context; later requests of any thread get the same objects back.
//
// Caches and locks. Two caches, parse outcomes and scope outcomes, are read without any lock: a hit
// costs a hash and a short list walk. A miss takes one recursive loading lock, looks again and then
// loads. One lock (not one per cache) because loading a module takes both in both orders: its
// canonical phases ask for the scope graphs of its imports, and its scope phases parse modules named
// in qualified references. Recursive, because loading a module loads its imports on the same
// thread.
//
// Publishing. A module is loaded whole, parse and scope outcomes together, and put into the caches
// only when it is complete and frozen: its scope graphs prepared, its line tables and container
// spans computed, its tree frozen and its contexts sealed. From then on it is read-only and shared
// by all threads. A request for a module that is still being loaded further up the same thread
// (only a cyclic import does that) gets the loaders' cyclic-import outcome, kept aside until the
// outer load completes.
//
// Ownership. Everything a module is made of lives in the manager's own arena, allocated under the
// loading lock: its tree, contexts and graphs in an arena of the module's own made there (so that
// the module's nodes are numbered from 1, and tables over its tree hold its nodes only), its key,
// name and entry in the manager's. Nothing in it points into the request that caused the load: keys are name
// values, a module context keeps its importers as name copies, and a location taken from the requester is
// copied (line text included) before a cached message uses it.
//
// Names that exist nowhere are not cached: a lookup that no loader can answer returns none at once,
// without lock, so requests with ever new names leave nothing behind.
//
// Shared modules. A manager may be given a second, complete manager whose published modules it
// answers before its own (the library's built-in modules, loaded once per process and shared by every
// runtime context). Those modules are read through the other manager's lock-free cache and never
// loaded again; both managers then use the other's type lock, so that the types of modules of either
// are filled under one lock, as within one manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "parser/phase/ModuleParsingPhasesManager.h"
#include "ts/TypeResolutionLock.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace korvane::parser::phase {

class ModuleLoaderManager;
struct ModuleEntry;

// A module that the start-up of a runtime context could not load.
class ModuleStartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DefaultModuleParsingPhasesManager final : public ModuleParsingPhasesManager {
 public:
  // The modules every runtime context starts with, in loading order.
  static std::span<const utils::TextView> builtinModules();

  // `shared`, when given, must outlive this manager and be complete (no module still loading).
  explicit DefaultModuleParsingPhasesManager(
      std::shared_ptr<const ModuleLoaderManager> moduleDefinitionLoader,
      DefaultModuleParsingPhasesManager* shared = nullptr);
  ~DefaultModuleParsingPhasesManager() override;
  DefaultModuleParsingPhasesManager(const DefaultModuleParsingPhasesManager&) = delete;
  DefaultModuleParsingPhasesManager& operator=(const DefaultModuleParsingPhasesManager&) = delete;

  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>>
  parseModule(const ast::NameIdentifier& name, ParsingContext& ctx) override;
  std::optional<PhaseResult<ScopeGraphResult>> scopeCheckModule(const ast::NameIdentifier& name,
                                                                ParsingContext& ctx) override;
  ts::TypeResolutionLock* typeResolutionLock() override { return &typeLock(); }

  // Start-up: loads each module with the scope outcome asked under its own root context (named
  // "anonymous", one rule trace, no documentation attached), with `startupLoader` in place of the
  // manager's loader (it may see texts that requests cannot). Throws ModuleStartupError naming the
  // first module that cannot be found or fails. Call before the manager is shared.
  // With `readAhead`, the modules after the first are read by the loader (each text parsed and
  // checked, the module phases not yet run) on a worker thread, in order, while the calling thread
  // loads the first; the load of each then takes its reading in place of calling the loader (a
  // reading that failed is read again then). The outcome is the same; `startupLoader` must then be
  // safe to call from another thread.
  void preload(std::span<const utils::Text> modules, const ModuleLoaderManager& startupLoader,
               bool readAhead = false);

  // Observations for tests and measurements (cachedModuleCount and arenaBytes include the shared
  // manager's modules; arenaBytes: the manager's arena and the modules').
  uint64_t loadLockAcquisitions() const { return lockAcquisitions_.load(std::memory_order_relaxed); }
  size_t cachedModuleCount() const;
  size_t arenaBytes() const;
  const DefaultModuleParsingPhasesManager* shared() const { return shared_; }

 private:
  class Cache;
  struct Key;
  struct Probe;
  struct Loaded;
  struct Reading;

  ts::TypeResolutionLock& typeLock() { return shared_ != nullptr ? shared_->typeLock() : typeLock_; }
  // The loading lock, counted.
  std::unique_lock<std::recursive_mutex> lockForLoading();
  // Whether a load could produce anything: a loader knows the name, or the name is on the import
  // chain of the requester (the loader then reports a cyclic import).
  bool mayExist(const ast::NameIdentifier& name, const ParsingContext& ctx) const;
  // Loads `name` on behalf of `ctx` (loading lock held) and publishes it; the entry, or null when
  // no module exists under the name.
  const ModuleEntry* load(const ast::NameIdentifier& name, ParsingContext& ctx);
  const ModuleEntry* find(const Key& key) const;
  const ModuleEntry* find(const Probe& probe) const;
  // The start-up's reading of `key` once it is done, no longer listed; null when there is none.
  Reading* claimReading(const Key& key);
  void publish(const Key& key, ModuleEntry& entry);

  std::shared_ptr<const ModuleLoaderManager> moduleDefinitionLoader_;
  DefaultModuleParsingPhasesManager* const shared_;
  const ModuleLoaderManager* activeLoader_; // the start-up's loader while it runs

  mutable std::recursive_mutex loadLock_;
  // The one lock under which the type resolvers of this manager's modules fill their caches (one
  // lock for all, so two modules whose types name each other cannot deadlock). Never held while
  // waiting for loadLock_. Unused when a shared manager lends its own.
  ts::TypeResolutionLock typeLock_;
  std::atomic<uint64_t> lockAcquisitions_{0};
  std::atomic<size_t> cachedModules_{0};
  utils::Arena arena_; // allocated in under loadLock_ only
  // The arenas of the loaded modules (made in arena_, under loadLock_).
  std::vector<const utils::Arena*> moduleArenas_;
  std::unique_ptr<Cache> cache_;
  // Names being loaded on the loading thread, and the outcomes nested requests got for them.
  std::vector<std::pair<Key*, const ModuleEntry*>> inProgress_;
  // The modules the start-up is reading ahead and no load has taken yet (loading thread only).
  std::vector<Reading*> readings_;
};

} // namespace korvane::parser::phase

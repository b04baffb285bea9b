#include "parser/phase/DefaultModuleParsingPhasesManager.h"

#include <sched.h>

#include <array>
#include <cassert>
#include <future>
#include <system_error>
#include <thread>

#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/location/TarnelLocation.h"
#include "parser/phase/ModuleLoader.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "parser/phase/ParsingResult.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "utils/BlockRoom.h"
#include "utils/LargePages.h"

namespace korvane::parser::phase {

using ast::NameIdentifier;

// A module name to look up: views of the name's texts and their hash (a request asks for the
// modules it imports without copying their names).
struct DefaultModuleParsingPhasesManager::Probe {
  static Probe of(const NameIdentifier& name) {
    size_t hash = utils::hashText(name.name);
    if (name.loader)
      hash = utils::hashCombine(hash, utils::hashText(*name.loader) + 1);
    return Probe{name.name.view(),
                 name.loader ? std::optional<utils::TextView>(name.loader->view()) : std::nullopt, hash};
  }

  utils::TextView name;
  std::optional<utils::TextView> loader;
  size_t hash;
};

// A module name as a value: name text and loader prefix, as names compare.
struct DefaultModuleParsingPhasesManager::Key {
  static Key of(const NameIdentifier& name) { return Key{name.name, name.loader, Probe::of(name).hash}; }
  bool operator==(const Key& other) const {
    return hash == other.hash && name == other.name && loader == other.loader;
  }
  bool matches(const Probe& probe) const {
    return hash == probe.hash && utils::TextView(name) == probe.name &&
           loader.has_value() == probe.loader.has_value() &&
           (!loader || utils::TextView(*loader) == *probe.loader);
  }

  utils::Text name;
  std::optional<utils::Text> loader;
  size_t hash;
};

// What the manager holds for one module: its parse outcome and its scope outcome, both set.
struct ModuleEntry {
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> parsed;
  std::optional<PhaseResult<ScopeGraphResult>> scoped;
};

// The published modules: a fixed array of buckets, each a list that only grows at its head.
// Readers walk without a lock (acquire loads); the one writer, holding the loading lock, links a
// finished node and publishes it with a release store. A name stored again (never, in practice)
// shadows the earlier node.
class DefaultModuleParsingPhasesManager::Cache {
 public:
  const ModuleEntry* find(const Key& key) const {
    for (const Node* n = bucket(key.hash).load(std::memory_order_acquire); n != nullptr; n = n->next)
      if (n->key == key)
        return n->entry;
    return nullptr;
  }
  const ModuleEntry* find(const Probe& probe) const {
    for (const Node* n = bucket(probe.hash).load(std::memory_order_acquire); n != nullptr; n = n->next)
      if (n->key.matches(probe))
        return n->entry;
    return nullptr;
  }
  void put(utils::Arena& arena, const Key& key, const ModuleEntry& entry) {
    std::atomic<const Node*>& head = bucket(key.hash);
    head.store(arena.make<Node>(Node{key, &entry, head.load(std::memory_order_relaxed)}),
               std::memory_order_release);
  }

 private:
  struct Node {
    Key key;
    const ModuleEntry* entry;
    const Node* next;
  };
  static constexpr size_t BUCKETS = 64;
  std::atomic<const Node*>& bucket(size_t hash) const { return buckets_[hash % BUCKETS]; }

  mutable std::array<std::atomic<const Node*>, BUCKETS> buckets_{};
};

// A start-up module read ahead by the worker thread: its name and home arena, made in the manager's
// arena before the worker starts, and the loader's outcome once `ready` is (none when the loader
// threw). The loading thread touches the outcome and the arena only after that.
struct DefaultModuleParsingPhasesManager::Reading {
  Reading(Key key, NameIdentifier* name, utils::Arena* home)
      : key(std::move(key)), name(name), home(home), ready(done.get_future()) {}

  // A tree read without errors. Anything else is read again on the loading thread, whose outcome
  // is then the module's: a failure (its messages, what the loader throws) never depends on the
  // worker, whose stack, for one, may be smaller.
  bool succeeded() const {
    return outcome && outcome->hasResult() && !outcome->messageCollector()->hasErrors();
  }

  Key key;
  NameIdentifier* name;
  utils::Arena* home;
  std::optional<PhaseResult<ParsingResult>> outcome;
  std::promise<void> done;
  std::future<void> ready;
};

namespace {

// The root context a start-up module is asked under: named "anonymous", one rule trace, no
// documentation attached, listened to by nobody.
ParsingContext& startupRoot(utils::Arena& scratch, ModuleParsingPhasesManager* manager) {
  return *scratch.make<ParsingContext>(
      scratch, *NameIdentifier::ANONYMOUS_NAME(), *scratch.make<MessageCollector>(), manager,
      std::vector<const NameIdentifier*>{}, ParsingContext::DEFAULT_STRICT_MODE, 1, false,
      std::make_shared<const ParsingNotificationManager>(), std::nullopt,
      DefaultParsingContextSettings::instance());
}

// The room the start-up's module arenas take their blocks from on this thread while the start-up
// runs (null otherwise). The library's built-in modules fill about 1.9 MiB of blocks: one large
// page instead of about 500 small ones faulted in one by one (or made ready, which costs about as
// much on a virtual machine). Past the room, blocks come from the allocator as usual.
thread_local utils::BlockRoom* startupRoom = nullptr;
constexpr size_t kStartupRoomBytes = size_t{2} << 20;

// The processors this thread may run on (a host may pin it to fewer than the machine has).
unsigned usableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

// A copy of a location that owes nothing to the source it was taken from: explicit line, column
// and line text, and a copy of the resource name. Null for the unknown location.
const location::TarnelLocation* detachedCopy(const location::TarnelLocation& at, utils::Arena& arena) {
  if (at.isUnknownSingleton())
    return nullptr;
  auto copy = [&arena](const location::Position& p) {
    if (p.isUnknown())
      return location::Position();
    return location::Position::simple(p.index(), p.line(), p.column(),
                                      arena.make<location::FixedLineSource>(p.source()));
  };
  const NameIdentifier* resource =
      at.resourceName != nullptr ? at.resourceName->doClone(arena) : NameIdentifier::ANONYMOUS_NAME();
  return arena.make<location::TarnelLocation>(copy(at.startPosition), copy(at.endPosition), resource,
                                              at.extended);
}

// Builds the line tables of every input a collector's messages are located in.
void prepareLines(const MessageCollector* collector) {
  if (collector == nullptr)
    return;
  for (const auto* list : {&collector->errorMessages(), &collector->warningMessages()})
    for (const MessageEntry& entry : *list)
      for (const location::Position* p : {&entry.first.startPosition, &entry.first.endPosition})
        if (p->input() != nullptr)
          p->input()->prepareLines();
}

// The scope phases of a module run under a context of their own, on the tree the canonical phases
// left. When the provisional graph still stands for that tree it is handed to that context, and
// the scope-graph phase keeps it instead of building the same graph again: first the references
// that name other modules are resolved under the canonical context, which asks for those modules
// there as preparing the graph would have; then the graph asks through the new context. Otherwise
// the provisional graph is prepared now, as every published graph is.
constexpr TreeFactUse kHandOverFacts =
    TreeFactUse().reading({TreeFact::ScopeGraph}).recording({TreeFact::ScopeGraph});

void handOverProvisionalGraph(ParsingResultWithDummyScopeNavigator& parsed, ParsingContext& from,
                              ParsingContext& to) {
  const scope::ScopesNavigator& graph = *parsed.dummyScopesNavigator;
  const TreeFacts::ScopeGraph* current = parsed.facts.scopeGraph(kHandOverFacts);
  if (current != nullptr && current->navigator == &graph && current->context == &from && !graph.prepared()) {
    graph.resolveQualifiedReferences();
    graph.moveTo(&to);
    parsed.facts.recordScopeGraph(kHandOverFacts, {&graph, &to});
    return;
  }
  graph.prepare();
}

} // namespace

std::span<const utils::TextView> DefaultModuleParsingPhasesManager::builtinModules() {
  static constexpr utils::TextView modules[] = {u"zr::Core", u"zr::core::Strings", u"zr::core::Binaries",
                                                u"zr::Runtime", u"zr::module::Mime"};
  return modules;
}

DefaultModuleParsingPhasesManager::DefaultModuleParsingPhasesManager(
    std::shared_ptr<const ModuleLoaderManager> moduleDefinitionLoader,
    DefaultModuleParsingPhasesManager* shared)
    : moduleDefinitionLoader_(std::move(moduleDefinitionLoader)), shared_(shared),
      activeLoader_(moduleDefinitionLoader_.get()), cache_(std::make_unique<Cache>()) {}

DefaultModuleParsingPhasesManager::~DefaultModuleParsingPhasesManager() = default;

size_t DefaultModuleParsingPhasesManager::cachedModuleCount() const {
  return cachedModules_.load(std::memory_order_relaxed) +
         (shared_ != nullptr ? shared_->cachedModuleCount() : 0);
}

size_t DefaultModuleParsingPhasesManager::arenaBytes() const {
  std::lock_guard<std::recursive_mutex> lock(loadLock_);
  size_t bytes = arena_.bytesAllocated();
  for (const utils::Arena* module : moduleArenas_)
    bytes += module->bytesAllocated();
  return bytes + (shared_ != nullptr ? shared_->arenaBytes() : 0);
}

std::unique_lock<std::recursive_mutex> DefaultModuleParsingPhasesManager::lockForLoading() {
  // A thread filling a module's type caches must not wait here: a loading thread may be waiting
  // for those caches.
  assert(!typeLock().heldByThisThread());
  lockAcquisitions_.fetch_add(1, std::memory_order_relaxed);
  return std::unique_lock<std::recursive_mutex>(loadLock_);
}

const ModuleEntry* DefaultModuleParsingPhasesManager::find(const Key& key) const {
  if (shared_ != nullptr)
    if (const ModuleEntry* entry = shared_->find(key))
      return entry;
  return cache_->find(key);
}

const ModuleEntry* DefaultModuleParsingPhasesManager::find(const Probe& probe) const {
  if (shared_ != nullptr)
    if (const ModuleEntry* entry = shared_->find(probe))
      return entry;
  return cache_->find(probe);
}

bool DefaultModuleParsingPhasesManager::mayExist(const NameIdentifier& name,
                                                 const ParsingContext& ctx) const {
  return activeLoader_->mayKnow(name) || sameName(name, ctx.nameIdentifier()) ||
         ctx.detectCircularImport(name);
}

std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>>
DefaultModuleParsingPhasesManager::parseModule(const NameIdentifier& name, ParsingContext& ctx) {
  if (const ModuleEntry* entry = find(Probe::of(name)))
    return entry->parsed;
  if (!mayExist(name, ctx))
    return std::nullopt;
  auto lock = lockForLoading();
  const ModuleEntry* entry = load(name, ctx);
  return entry != nullptr ? entry->parsed : std::nullopt;
}

std::optional<PhaseResult<ScopeGraphResult>>
DefaultModuleParsingPhasesManager::scopeCheckModule(const NameIdentifier& name, ParsingContext& ctx) {
  if (const ModuleEntry* entry = find(Probe::of(name)))
    return entry->scoped;
  if (!mayExist(name, ctx))
    return std::nullopt;
  auto lock = lockForLoading();
  const ModuleEntry* entry = load(name, ctx);
  return entry != nullptr ? entry->scoped : std::nullopt;
}

const ModuleEntry* DefaultModuleParsingPhasesManager::load(const NameIdentifier& name, ParsingContext& ctx) {
  Key key = Key::of(name);
  // Another thread may have published it while this one waited for the lock.
  if (const ModuleEntry* entry = find(key))
    return entry;
  auto inProgress =
      std::find_if(inProgress_.begin(), inProgress_.end(), [&](const auto& p) { return *p.first == key; });
  if (inProgress != inProgress_.end() && inProgress->second != nullptr)
    return inProgress->second;

  const bool cyclic = inProgress != inProgress_.end();
  Reading* reading = cyclic ? nullptr : claimReading(key);
  // The module's own name: a long-lived copy, located where the requester names it.
  auto* moduleName =
      reading != nullptr ? reading->name : arena_.make<NameIdentifier>(name.name.view(), name.loader);
  moduleName->setLocation(detachedCopy(name.location(), arena_));
  // A module is read, checked and scoped in an arena of its own (kept in the manager's), so that
  // its nodes are numbered from 1 and the tables over its tree hold its nodes only.
  utils::Arena& home = cyclic ? arena_ : reading != nullptr ? *reading->home : *arena_.make<utils::Arena>();
  if (!cyclic)
    moduleArenas_.push_back(&home);
  std::optional<utils::BlockRoom::Use> roomUse;
  if (startupRoom != nullptr && !cyclic)
    roomUse.emplace(*startupRoom, home);
  ParsingContext& child = *ctx.child(*moduleName, home);
  auto* entry = arena_.make<ModuleEntry>();
  MessageCollector* childCollector = &child.messageCollector();

  // Asked again while it is being loaded further up this thread: a cyclic import, whatever the
  // import chain says. The outcome answers the nested requests until the outer load completes.
  if (cyclic) {
    childCollector->error(arena_.make<CyclicTarnelImport>(moduleName, child.getCircularImport(*moduleName)),
                          moduleName->location());
    entry->parsed.emplace(PhaseResult<ParsingResultWithDummyScopeNavigator>::none(childCollector));
    entry->scoped.emplace(PhaseResult<ScopeGraphResult>::none(childCollector));
    inProgress->second = entry;
    return entry;
  }

  Key* keyCopy = arena_.make<Key>(key);
  inProgress_.emplace_back(keyCopy, nullptr);
  struct Done {
    std::vector<std::pair<Key*, const ModuleEntry*>>& list;
    Key* key;
    ~Done() {
      std::erase_if(list, [this](const auto& p) { return p.first == key; });
    }
  } done{inProgress_, keyCopy};

  // A reading taken ahead stands for the loader's call when it succeeded, unless the loader would
  // report a cyclic import instead of reading.
  std::optional<PhaseResult<ParsingResult>> loaded =
      reading != nullptr && reading->succeeded() && !child.detectCircularImport(*moduleName)
          ? std::move(reading->outcome)
          : activeLoader_->loadModule(*moduleName, child);
  if (!loaded)
    return nullptr;

  // The canonical phases, unless reading failed.
  if (loaded->messageCollector()->hasErrors() || !loaded->hasResult()) {
    entry->parsed.emplace(
        PhaseResult<ParsingResultWithDummyScopeNavigator>::none(loaded->messageCollector()));
  } else {
    entry->parsed.emplace(ModuleParser::canonicalPhasePhases()->call(loaded->getResult(), child));
  }

  // The scope phases, in a second context of their own, on the same tree.
  ParsingContext* scopeContext = nullptr;
  if (ParsingResultWithDummyScopeNavigator* parsed = entry->parsed->resultOrNull()) {
    scopeContext = ctx.child(*moduleName, home);
    handOverProvisionalGraph(*parsed, child, *scopeContext);
    entry->scoped.emplace(ModuleParser::scopePhasePhases()->call(*parsed, *scopeContext));
  } else {
    entry->scoped.emplace(PhaseResult<ScopeGraphResult>::none(entry->parsed->messageCollector()));
  }

  // Freeze what every thread will share, then publish.
  if (ScopeGraphResult* scoped = entry->scoped->resultOrNull()) {
    ts::prepareModuleReferenceResolver(scoped->scope->rootScope(), typeLock());
    scoped->scope->prepare();
  }
  if (ParsingResultWithDummyScopeNavigator* parsed = entry->parsed->resultOrNull())
    parsed->dummyScopesNavigator->prepare(); // nothing left to build when the scope phases kept it
  if (ParsingResultWithDummyScopeNavigator* parsed = entry->parsed->resultOrNull()) {
    parsed->input->input.prepareLines();
    ast::AstNodeHelper::freezeTree(parsed->astNode); // every location and span made as it goes
  }
  prepareLines(entry->parsed->messageCollector());
  prepareLines(entry->scoped->messageCollector());
  child.seal();
  if (scopeContext != nullptr)
    scopeContext->seal();
  publish(key, *entry);
  return entry;
}

void DefaultModuleParsingPhasesManager::publish(const Key& key, ModuleEntry& entry) {
  cache_->put(arena_, key, entry);
  cachedModules_.fetch_add(1, std::memory_order_relaxed);
}

DefaultModuleParsingPhasesManager::Reading* DefaultModuleParsingPhasesManager::claimReading(const Key& key) {
  auto found =
      std::find_if(readings_.begin(), readings_.end(), [&](const Reading* r) { return r->key == key; });
  if (found == readings_.end())
    return nullptr;
  Reading* reading = *found;
  readings_.erase(found);
  reading->ready.wait();
  return reading;
}

void DefaultModuleParsingPhasesManager::preload(std::span<const utils::Text> modules,
                                                const ModuleLoaderManager& startupLoader, bool readAhead) {
  auto lock = lockForLoading();
  // The worker is stopped and waited for when the start-up ends: when it fails before taking every
  // reading, the worker may still be using the loader and the arenas.
  std::vector<std::unique_ptr<Reading>> readings;
  std::atomic<bool> stop{false};
  std::thread worker;
  struct Restore {
    DefaultModuleParsingPhasesManager& manager;
    std::atomic<bool>& stop;
    std::thread& worker;
    ~Restore() {
      stop.store(true, std::memory_order_relaxed);
      if (worker.joinable())
        worker.join();
      manager.readings_.clear();
      manager.activeLoader_ = manager.moduleDefinitionLoader_.get();
      startupRoom = nullptr;
    }
  } restore{*this, stop, worker};
  activeLoader_ = &startupLoader;
  // Made before the module arenas in the manager's arena, so that it goes after them.
  utils::BlockRoom* blockRoom = arena_.make<utils::BlockRoom>(kStartupRoomBytes);
  startupRoom = blockRoom;

  // One worker reads the modules after the first, in order, while this thread loads the first (the
  // largest of the library's); a load that comes to a module takes its reading. A reading's context
  // has no manager: reading a text never asks for another module.
  if (readAhead && modules.size() > 1 && usableProcessors() > 1) {
    for (const utils::Text& module : modules.subspan(1)) {
      const NameIdentifier request(module);
      readings.push_back(std::make_unique<Reading>(
          Key::of(request), arena_.make<NameIdentifier>(request.name.view(), request.loader),
          arena_.make<utils::Arena>()));
    }
    try {
      worker = std::thread([&startupLoader, &readings, &stop, blockRoom] {
        // A new thread's heap is fresh memory: made ready at once, as for the start-up's thread,
        // rather than faulted in page by page while the readings grow.
        utils::ReadyHeapRoom room(size_t{256} << 10);
        for (const auto& r : readings) {
          if (stop.load(std::memory_order_relaxed))
            return;
          try {
            utils::Arena scratch;
            utils::BlockRoom::Use use(*blockRoom, *r->home);
            r->outcome =
                startupLoader.loadModule(*r->name, *startupRoot(scratch, nullptr).child(*r->name, *r->home));
          } catch (...) {
            r->outcome.reset(); // read again when it loads
          }
          r->done.set_value();
        }
      });
      for (const auto& r : readings)
        readings_.push_back(r.get());
    } catch (const std::system_error&) {
      // No thread to spare: every module is read when it loads.
    }
  }

  for (const utils::Text& module : modules) {
    // Each module asked under a root context of its own, which only lives for the call: the
    // modules keep their importers as names.
    utils::Arena scratch;
    ParsingContext& root = startupRoot(scratch, this);
    NameIdentifier name(module);
    std::optional<PhaseResult<ScopeGraphResult>> outcome = scopeCheckModule(name, root);
    const std::string text = utils::utf16ToUtf8(module);
    if (!outcome)
      throw ModuleStartupError("The built-in module " + text + " was not found.");
    if (!outcome->hasResult() || outcome->messageCollector()->hasErrors())
      throw ModuleStartupError("The built-in module " + text + " failed to load: " +
                               utils::utf16ToUtf8(outcome->messageCollector()->errorMessageString()));
  }
}

} // namespace korvane::parser::phase

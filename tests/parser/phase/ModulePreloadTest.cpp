// The modules a runtime context starts with: loaded when the context is created (never before),
// found afterwards without any lock; a start-up that cannot load them fails the creation.
#include <sched.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "ModuleTestSupport.h"
#include "parser/phase/RuntimeContext.h"

namespace korvane::parser::phase::test {
namespace {

// The start-up work is a plain function: it reads the setup of the running test from here.
const ModuleManagerSetup* currentSetup = nullptr;
void installTestManager(RuntimeContext& context) {
  installModuleManager(context, *currentSetup);
}

class ModulePreload : public ModuleLoadingFixture {
 protected:
  void SetUp() override {
    module("zr/Core.zrl", "var core = 1");
    module("zr/core/Strings.zrl", "var s = zr::Runtime::fail"); // loads zr::Runtime
    module("zr/core/Binaries.zrl", "var b = 1");
    module("zr/Runtime.zrl", "var fail = zr::module::Mime::m"); // loads zr::module::Mime
    startupOnly_->add("zr/module/Mime.zrl", "var m = 1");
  }
  ModuleManagerSetup preloading(std::vector<utils::Text> modules) {
    ModuleManagerSetup s = setup();
    s.startupLookup = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
        std::vector<std::shared_ptr<const sdk::ModuleSourceProvider>>{sources_, startupOnly_});
    s.preload = std::move(modules);
    return s;
  }
  static std::vector<utils::Text> builtins() {
    std::vector<utils::Text> names;
    for (utils::TextView name : DefaultModuleParsingPhasesManager::builtinModules())
      names.emplace_back(name);
    return names;
  }
  // A manager of the test's setup with `modules` loaded by the start-up, read ahead or not.
  std::unique_ptr<DefaultModuleParsingPhasesManager> preloaded(std::vector<utils::Text> modules,
                                                               bool readAhead) {
    const ModuleManagerSetup s = preloading(std::move(modules));
    auto manager = std::make_unique<DefaultModuleParsingPhasesManager>(
        makeModuleLoaderManager(s.lookup, moduleRule_, scriptRule_));
    manager->preload(s.preload, *makeModuleLoaderManager(s.startupLookup, moduleRule_, scriptRule_),
                     readAhead);
    return manager;
  }
  ParsingContext& requestOn(RuntimeContext& context) {
    arenas_.push_back(std::make_unique<utils::Arena>());
    return *ParsingContext::apply(*arenas_.back(), *ast::NameIdentifier::ANONYMOUS_NAME(),
                                  context.moduleManager());
  }

  std::shared_ptr<sdk::test::InMemorySources> startupOnly_ = std::make_shared<sdk::test::InMemorySources>();
};

TEST_F(ModulePreload, CreatingAContextLoadsTheBuiltInModulesAndRequestsFindThemWithoutLock) {
  const ModuleManagerSetup s = preloading(builtins());
  currentSetup = &s;
  EXPECT_EQ(moduleRule_.parses, 0); // nothing happens before a context is created
  RuntimeContext context(&installTestManager);
  DefaultModuleParsingPhasesManager& modules = *context.moduleManager();
  EXPECT_EQ(modules.cachedModuleCount(), 5u);
  EXPECT_EQ(moduleRule_.parses, 5);

  const uint64_t locks = modules.loadLockAcquisitions();
  for (utils::TextView name : DefaultModuleParsingPhasesManager::builtinModules()) {
    SCOPED_TRACE(u8(name));
    ParsingContext& ctx = requestOn(context);
    auto scoped = modules.scopeCheckModule(ast::NameIdentifier(utils::Text(name)), ctx);
    ASSERT_TRUE(scoped && scoped->hasResult());
    EXPECT_TRUE(scoped->messageCollector()->errorMessages().empty());
    EXPECT_TRUE(scoped->messageCollector()->warningMessages().empty());
    EXPECT_TRUE(modules.parseModule(ast::NameIdentifier(utils::Text(name)), ctx).has_value());
  }
  EXPECT_EQ(modules.loadLockAcquisitions(), locks);
  EXPECT_EQ(moduleRule_.parses, 5);
}

TEST_F(ModulePreload, TheStartupOnlyModuleIsNotFoundByRequests) {
  const ModuleManagerSetup s = preloading({});
  currentSetup = &s;
  RuntimeContext context(&installTestManager);
  EXPECT_EQ(context.moduleManager()->cachedModuleCount(), 0u);
  EXPECT_FALSE(context.moduleManager()->scopeCheckModule(ast::NameIdentifier(u"zr::module::Mime"),
                                                         requestOn(context)));
  // zr::Runtime names it in a qualified reference: the reference does not resolve at run time.
  auto runtime =
      context.moduleManager()->scopeCheckModule(ast::NameIdentifier(u"zr::Runtime"), requestOn(context));
  ASSERT_TRUE(runtime.has_value());
  EXPECT_TRUE(runtime->messageCollector()->hasErrors());
}

TEST_F(ModulePreload, AModuleThatFailsToLoadFailsTheCreation) {
  module("zr/core/Binaries.zrl", "!error");
  const ModuleManagerSetup s = preloading(builtins());
  currentSetup = &s;
  try {
    RuntimeContext context(&installTestManager);
    FAIL() << "created";
  } catch (const ModuleStartupError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(
                  "The built-in module zr::core::Binaries failed to load: Invalid input '!'", 0),
              0u)
        << e.what();
  }
  const ModuleManagerSetup missing = preloading({u"zr::Nowhere"});
  currentSetup = &missing;
  EXPECT_THROW(RuntimeContext context(&installTestManager), ModuleStartupError);
}

TEST_F(ModulePreload, TheLibraryContextPreloadsTheFiveBuiltInModules) {
  const ModuleManagerSetup library = ModuleManagerSetup::library();
  ASSERT_EQ(library.preload.size(), 5u);
  EXPECT_EQ(library.preload.front(), u"zr::Core");
  // Creating the context runs the start-up; it throws when a module is missing or reads with an
  // error, so a context that exists has all five, parsed and scoped.
  RuntimeContext context;
  ASSERT_NE(context.moduleManager(), nullptr);
  EXPECT_EQ(context.moduleManager()->cachedModuleCount(), 5u);
  EXPECT_NE(context.scriptChain(), nullptr);
}

// What a start-up loaded, module by module: the tree read (structure, then every node's span),
// and the messages of the parse and of the scope phases.
struct LoadedModule {
  const ast::AstNode* tree = nullptr;
  std::vector<std::string> messages;
};

std::vector<LoadedModule> loadedBuiltins(DefaultModuleParsingPhasesManager& modules) {
  std::vector<LoadedModule> out;
  utils::Arena arena;
  for (utils::TextView name : DefaultModuleParsingPhasesManager::builtinModules()) {
    ParsingContext& request = *ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), &modules);
    auto parsed = modules.parseModule(ast::NameIdentifier(utils::Text(name)), request);
    auto scoped = modules.scopeCheckModule(ast::NameIdentifier(utils::Text(name)), request);
    LoadedModule module;
    if (parsed && parsed->hasResult())
      module.tree = parsed->getResult().astNode;
    if (parsed)
      module.messages = recorded(*parsed->messageCollector());
    if (scoped)
      for (std::string& m : recorded(*scoped->messageCollector()))
        module.messages.push_back("scope: " + m);
    out.push_back(std::move(module));
  }
  return out;
}

// Equal trees whose nodes span the same text, walked side by side.
void expectSameTrees(const ast::AstNode* expected, const ast::AstNode* actual) {
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(actual, nullptr);
  ASSERT_TRUE(expected->equals(actual)) << u8(expected->toString()) << "\n" << u8(actual->toString());
  std::vector<std::pair<const ast::AstNode*, const ast::AstNode*>> work{{expected, actual}};
  size_t nodes = 0;
  while (!work.empty()) {
    auto [e, a] = work.back();
    work.pop_back();
    ++nodes;
    const location::TarnelLocation &el = e->location(), &al = a->location();
    ASSERT_EQ(el.startPosition.index(), al.startPosition.index()) << u8(e->toString());
    ASSERT_EQ(el.endPosition.index(), al.endPosition.index()) << u8(e->toString());
    ast::NodeList ek = e->children(), ak = a->children();
    ASSERT_EQ(ek.size(), ak.size()) << u8(e->toString());
    for (size_t i = 0; i < ek.size(); ++i)
      if (ek[i] != nullptr && ak[i] != nullptr)
        work.emplace_back(ek[i], ak[i]);
  }
  EXPECT_GT(nodes, 1u);
}

void expectSameLoads(DefaultModuleParsingPhasesManager& expected, DefaultModuleParsingPhasesManager& actual) {
  std::vector<LoadedModule> e = loadedBuiltins(expected), a = loadedBuiltins(actual);
  ASSERT_EQ(e.size(), a.size());
  for (size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE(u8(DefaultModuleParsingPhasesManager::builtinModules()[i]));
    expectSameTrees(e[i].tree, a[i].tree);
    EXPECT_EQ(e[i].messages, a[i].messages);
  }
}

TEST_F(ModulePreload, TheModulesAfterTheFirstAreReadWhileTheFirstLoads) {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) < 2)
    GTEST_SKIP() << "one processor: the start-up reads every module when it loads";
  // zr::Core's parse waits until the four others have begun theirs: only readings on other threads
  // get there. zr::Runtime and zr::module::Mime are also loaded from inside another module's load.
  std::atomic<int> begun{0};
  std::promise<void> allBegun;
  std::future<void> othersBegun = allBegun.get_future();
  moduleRule_.onParse = [&](const ast::NameIdentifier& name) {
    if (name.name == u"zr::Core")
      EXPECT_EQ(othersBegun.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    else if (++begun == 4)
      allBegun.set_value();
  };
  auto readAhead = preloaded(builtins(), true);
  moduleRule_.onParse = nullptr;
  EXPECT_EQ(readAhead->cachedModuleCount(), 5u);
  EXPECT_EQ(moduleRule_.parses, 5); // the loads took the readings instead of reading again

  auto inTurn = preloaded(builtins(), false);
  expectSameLoads(*inTurn, *readAhead);
}

TEST_F(ModulePreload, AReadingThatFailsOnTheWorkerIsDoneAgainWhenItsModuleLoads) {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) < 2)
    GTEST_SKIP() << "one processor: the start-up reads every module when it loads";
  // The worker's reading of zr::Runtime throws (as a reading that ran out of stack would fail):
  // the load reads it again on the start-up's thread, and the start-up succeeds.
  const std::thread::id startup = std::this_thread::get_id();
  moduleRule_.onParse = [startup](const ast::NameIdentifier& name) {
    if (name.name == u"zr::Runtime" && std::this_thread::get_id() != startup)
      throw std::runtime_error("no reading on the worker");
  };
  auto modules = preloaded(builtins(), true);
  moduleRule_.onParse = nullptr;
  EXPECT_EQ(modules->cachedModuleCount(), 5u);
  EXPECT_EQ(moduleRule_.parses, 6); // zr::Runtime twice

  auto inTurn = preloaded(builtins(), false);
  expectSameLoads(*inTurn, *modules);
}

TEST_F(ModulePreload, TheLibraryModulesReadAheadAreTheOnesReadInTurn) {
  const ModuleManagerSetup library = ModuleManagerSetup::library();
  DefaultModuleParsingPhasesManager inTurn(
      makeModuleLoaderManager(library.lookup, *library.moduleRule, *library.scriptRule));
  inTurn.preload(library.preload,
                 *makeModuleLoaderManager(library.startupLookup, *library.moduleRule, *library.scriptRule),
                 false);
  std::unique_ptr<DefaultModuleParsingPhasesManager> readAhead = loadLibraryModules();
  expectSameLoads(inTurn, *readAhead);
}

TEST_F(ModulePreload, AStartupThatFailsFailsAlikeWithTheModulesReadAhead) {
  // A module that does not read, one whose reading throws, each before, among and after the
  // readings still running: the start-up's error, or what the reading threw, either way (a reading
  // ahead that fails is done again on the start-up's thread).
  struct Case {
    const char* path;         // the module read with an error, or
    const char16_t* throwing; // the module whose reading throws
    const char* error;
  };
  const Case cases[] = {
      {"zr/Core.zrl", nullptr, "The built-in module zr::Core failed to load: Invalid input '!'"},
      {"zr/core/Binaries.zrl", nullptr,
       "The built-in module zr::core::Binaries failed to load: Invalid input '!'"},
      {"zr/Runtime.zrl", nullptr, "The built-in module zr::core::Strings failed to load: Invalid input '!'"},
      {nullptr, u"zr::Core", "no reading of zr::Core"},
      {nullptr, u"zr::module::Mime", "no reading of zr::module::Mime"},
  };
  for (const Case& c : cases)
    for (bool readAhead : {false, true}) {
      SCOPED_TRACE(
          (c.path != nullptr ? std::string(c.path) + " reads with an error" : u8(c.throwing) + " throws") +
          (readAhead ? ", read ahead" : ", read in turn"));
      SetUp();
      if (c.path != nullptr)
        module(c.path, "!error");
      else
        moduleRule_.onParse = [&c](const ast::NameIdentifier& name) {
          if (name.name == c.throwing)
            throw std::runtime_error("no reading of " + u8(name.name));
        };
      std::string what = "(nothing thrown)";
      try {
        preloaded(builtins(), readAhead);
      } catch (const std::exception& e) {
        what = e.what();
      }
      moduleRule_.onParse = nullptr;
      EXPECT_EQ(what.rfind(c.error, 0), 0u) << what;
    }
}

TEST_F(ModulePreload, ContextsOverASharedManagerAnswerItsModulesAndLoadOthersForThemselves) {
  module("zr/A.zrl", "var a = zr::Runtime::fail");
  const ModuleManagerSetup s = preloading(builtins());
  currentSetup = &s;
  RuntimeContext first(&installTestManager);
  ModuleManagerSetup over = setup();
  over.shared = first.moduleManager();
  currentSetup = &over;
  auto second = std::make_unique<RuntimeContext>(&installTestManager);
  RuntimeContext third(&installTestManager);
  EXPECT_EQ(moduleRule_.parses, 5); // the other contexts load nothing at creation
  DefaultModuleParsingPhasesManager& shared = *first.moduleManager();
  for (RuntimeContext* context : {second.get(), &third}) {
    DefaultModuleParsingPhasesManager& modules = *context->moduleManager();
    EXPECT_EQ(modules.cachedModuleCount(), 5u);
    EXPECT_EQ(modules.typeResolutionLock(), shared.typeResolutionLock());
    for (utils::TextView name : DefaultModuleParsingPhasesManager::builtinModules()) {
      SCOPED_TRACE(u8(name));
      auto mine = modules.scopeCheckModule(ast::NameIdentifier(utils::Text(name)), requestOn(*context));
      auto theirs = shared.scopeCheckModule(ast::NameIdentifier(utils::Text(name)), requestOn(first));
      ASSERT_TRUE(mine && mine->hasResult() && theirs && theirs->hasResult());
      EXPECT_EQ(mine->getResult().astNode, theirs->getResult().astNode);
    }
  }

  // A module outside the shared set is each context's own; its reference into the set resolves.
  auto a = second->moduleManager()->scopeCheckModule(ast::NameIdentifier(u"zr::A"), requestOn(*second));
  ASSERT_TRUE(a && a->hasResult());
  EXPECT_FALSE(a->messageCollector()->hasErrors());
  EXPECT_EQ(second->moduleManager()->cachedModuleCount(), 6u);
  EXPECT_EQ(third.moduleManager()->cachedModuleCount(), 5u);
  EXPECT_EQ(shared.cachedModuleCount(), 5u);
  EXPECT_EQ(moduleRule_.parses, 6);

  // Tearing a context down leaves the shared modules to the others.
  second.reset();
  auto again = third.moduleManager()->scopeCheckModule(ast::NameIdentifier(u"zr::A"), requestOn(third));
  ASSERT_TRUE(again && again->hasResult());
  EXPECT_FALSE(again->messageCollector()->hasErrors());
  EXPECT_EQ(moduleRule_.parses, 7);
  EXPECT_TRUE(third.moduleManager()->scopeCheckModule(ast::NameIdentifier(u"zr::Core"), requestOn(third)));
}

TEST_F(ModulePreload, LibraryContextsShareOneLoadOfTheBuiltInModulesForTheWholeProcess) {
  auto scopedCore = [](RuntimeContext& context) -> const ast::AstNode* {
    utils::Arena arena;
    ParsingContext& request =
        *ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), context.moduleManager());
    auto core = context.moduleManager()->scopeCheckModule(ast::NameIdentifier(u"zr::Core"), request);
    return core && core->hasResult() ? core->getResult().astNode : nullptr;
  };
  auto first = std::make_unique<RuntimeContext>();
  const ast::AstNode* core = scopedCore(*first);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(first->moduleManager()->shared(), &sharedLibraryModules());
  first.reset();
  // Also a context created after every other one is gone, on several threads at once.
  constexpr int THREADS = 4;
  std::vector<const ast::AstNode*> seen(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      RuntimeContext context;
      seen[t] = scopedCore(context);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const ast::AstNode* node : seen)
    EXPECT_EQ(node, core);
}

TEST_F(ModulePreload, ACachedModuleIsFoundWhileAnotherThreadHoldsTheLoadingLock) {
  module("zr/Slow.zrl", "var slow = 1");
  const ModuleManagerSetup s = preloading(builtins());
  currentSetup = &s;
  RuntimeContext context(&installTestManager);
  DefaultModuleParsingPhasesManager& modules = *context.moduleManager();

  std::promise<void> inside, release;
  std::shared_future<void> released = release.get_future().share();
  moduleRule_.onParse = [&](const ast::NameIdentifier& name) {
    if (name.name != u"zr::Slow")
      return;
    inside.set_value();
    released.wait();
  };
  utils::Arena slowArena;
  ParsingContext& slowCtx =
      *ParsingContext::apply(slowArena, *ast::NameIdentifier::ANONYMOUS_NAME(), context.moduleManager());
  std::thread loader([&] { modules.scopeCheckModule(ast::NameIdentifier(u"zr::Slow"), slowCtx); });
  inside.get_future().wait(); // the loader thread now holds the loading lock

  const uint64_t locks = modules.loadLockAcquisitions();
  auto core = modules.scopeCheckModule(ast::NameIdentifier(u"zr::Core"), requestOn(context));
  EXPECT_TRUE(core && core->hasResult());
  EXPECT_EQ(modules.loadLockAcquisitions(), locks);

  release.set_value();
  loader.join();
  moduleRule_.onParse = nullptr;
  EXPECT_EQ(modules.cachedModuleCount(), 6u);
}

} // namespace
} // namespace korvane::parser::phase::test

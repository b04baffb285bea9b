// The modules a runtime context starts with: loaded when the context is created (never before),
// found afterwards without any lock; a start-up that cannot load them fails the creation.
#include <future>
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

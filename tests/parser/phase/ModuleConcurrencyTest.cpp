// Eight threads importing modules at once (also run under ThreadSanitizer): every module is loaded
// once, every thread gets the same objects, and no request sees a module before it is complete.
#include <thread>

#include "ModuleTestSupport.h"
#include "scope/ScopesNavigator.h"

namespace korvane::parser::phase::test {
namespace {

TEST_F(ModuleLoadingFixture, EightThreadsImportingAtOnceShareOneLoadOfEachModule) {
  constexpr int MODULES = 8, THREADS = 8, ROUNDS = 25;
  // M0 imports M1, ..., M6 imports M7; each declares one variable and reads its import's.
  for (int i = 0; i < MODULES; ++i) {
    std::string text = "var v" + std::to_string(i) + " = ";
    text = i + 1 < MODULES
               ? "import zr::M" + std::to_string(i + 1) + "\n" + text + "v" + std::to_string(i + 1)
               : text + "1";
    module("zr/M" + std::to_string(i) + ".zrl", text);
  }
  manager();

  std::vector<std::vector<const ast::AstNode*>> seen(THREADS, std::vector<const ast::AstNode*>(MODULES));
  std::vector<int> failures(THREADS, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      MappingParser parser(scriptRule_);
      auto chain = parser.scopePhase();
      for (int round = 0; round < ROUNDS; ++round) {
        // Each thread walks the modules in its own order, so that first loads race.
        const int m = (t * 3 + round) % MODULES;
        utils::Arena arena;
        ParsingContext& ctx =
            *ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), manager_.get());
        std::string script = "import zr::M" + std::to_string(m) + "\n---\nv" + std::to_string(m);
        auto* resource = arena.make<TarnelResource>(u"anonymous", u16(script));
        PhaseResult<ScopeGraphResult> result = MappingParser::parse(*chain, *resource, ctx);
        if (!result.hasResult() || ctx.messageCollector().hasErrors())
          ++failures[t];
        auto scoped = manager_->scopeCheckModule(ast::NameIdentifier(u"zr::M" + utils::toText(m)), ctx);
        if (!scoped || !scoped->hasResult()) {
          ++failures[t];
          continue;
        }
        // Read the shared graph as a request would.
        if (!scoped->getResult().scope->invalidRefs().empty() || !scoped->getResult().astNode->isFrozen())
          ++failures[t];
        const ast::AstNode*& mine = seen[t][m];
        if (mine != nullptr && mine != scoped->getResult().astNode)
          ++failures[t];
        mine = scoped->getResult().astNode;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  for (int t = 0; t < THREADS; ++t)
    EXPECT_EQ(failures[t], 0) << "thread " << t;
  for (int m = 0; m < MODULES; ++m)
    for (int t = 1; t < THREADS; ++t)
      if (seen[t][m] != nullptr && seen[0][m] != nullptr) {
        EXPECT_EQ(seen[t][m], seen[0][m]);
      }
  // Each module once, and zr::Core, which they all import implicitly.
  EXPECT_EQ(moduleRule_.parses, MODULES + 1);
  EXPECT_EQ(manager().cachedModuleCount(), static_cast<size_t>(MODULES + 1));
}

} // namespace
} // namespace korvane::parser::phase::test

// Eight threads scope their own scripts against one shared module graph and query it at once, the
// way requests of one runtime context do. The shared module is deliberately not prepared, so the
// members it computes on first use are raced for; run under ThreadSanitizer (-DKORVANE_TSAN=ON).
#include <atomic>
#include <latch>
#include <thread>

#include "scope/AstNavigator.h"
#include "scope/ScopeTestSupport.h"

namespace korvane::scope::test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;

class ScopeConcurrencyTest : public ScopeFixture {};

TEST_F(ScopeConcurrencyTest, ThreadsResolveThroughOneSharedModule) {
  // zr::Core: fun upper(s) = s, var version = 1
  FunctionDirectiveNode* upper = fun(u"upper", lambda({param(u"s")}, ref(u"s")));
  VarDirective* version = var(u"version", lit(u"1"));
  modules.define(u"zr::Core", {upper, version});
  // m: import * from zr::Core; var x = upper(1); fun helper(a) = a + x + zr::Core::version + missing
  VarDirective* x = var(u"x", call(ref(u"upper"), {lit(u"1")}));
  VariableReferenceNode* xInHelper = ref(u"x");
  VariableReferenceNode* missing = ref(u"missing");
  FunctionDirectiveNode* helper =
      fun(u"helper",
          lambda({param(u"a")}, plus(plus(ref(u"a"), xInHelper), plus(ref(u"zr::Core::version"), missing))));
  modules.define(u"m", {importStar(u"zr::Core"), x, helper});
  const ScopesNavigator* shared = script.getScopeGraphForModule(*name(u"m"));
  ASSERT_NE(shared, nullptr);
  modules.scopeGraphForModule(*name(u"zr::Core"))->prepare(); // as the module manager publishes it
  const VariableScope& moduleRoot = shared->rootScope();
  const VariableScope* helperBody = moduleRoot.children()[0]->children()[0];

  // One script per thread: import * from zr::Core; import * from m; import m as M
  //   ---  x + M::helper + m::x + upper + nope
  struct Script {
    DocumentNode* root;
    VariableReferenceNode *x, *helper, *qualifiedX, *upper, *nope;
  };
  std::vector<Script> scripts;
  for (int t = 0; t < kThreads; ++t) {
    Script s{nullptr, ref(u"x"), ref(u"M::helper"), ref(u"m::x"), ref(u"upper"), ref(u"nope")};
    s.root = doc({importStar(u"zr::Core"), importStar(u"m"), importModule(u"m", u"M")},
                 plus(plus(s.x, s.helper), plus(s.qualifiedX, plus(s.upper, s.nope))));
    scripts.push_back(s);
  }

  std::atomic<int> failures{0};
  auto check = [&](bool ok) {
    if (!ok)
      ++failures;
  };
  auto resolvesTo = [](const ScopesNavigator& nav, const VariableReferenceNode* r,
                       const NameIdentifier* declaration, const char16_t* fqn) {
    auto hit = nav.resolveVariable(*r->variable);
    return hit && hit->referencedNode == declaration && hit->fqnReferenceName() == fqn;
  };
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      utils::Arena requestArena;
      ScopeContext context(*NameIdentifier::ANONYMOUS_NAME(), &modules);
      const Script& s = scripts[t];
      const NameIdentifier qualifiedVersion(u"zr::Core::version"); // not in the shared arena
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        ScopesNavigator nav(*ScopeFactory(context, requestArena).create(s.root));
        check(resolvesTo(nav, s.x, x->variable, u"m::x"));
        check(resolvesTo(nav, s.helper, helper->variable, u"m::helper"));
        check(resolvesTo(nav, s.qualifiedX, x->variable, u"m::x"));
        check(resolvesTo(nav, s.upper, upper->variable, u"zr::Core::upper"));
        check(!nav.resolveVariable(*s.nope->variable).has_value());
        check(nav.invalidRefs() == std::vector<NameIdentifier*>{s.nope->variable});

        // Straight into the shared graph: the members it builds on first use.
        check(shared->invalidRefs() == std::vector<NameIdentifier*>{missing->variable});
        check(shared->scopeOf(xInHelper) == helperBody);
        check(shared->resolveReference(*xInHelper) == x->variable);
        auto refs = moduleRoot.resolveReferenceTo(*x->variable);
        check(refs.size() == 1 && refs[0].referencedNode == xInHelper->variable);
        check(moduleRoot.astNavigator().parentWithType<FunctionDirectiveNode>(xInHelper) == helper);
        check(helperBody->scopesNavigator().scopeOf(xInHelper) == helperBody);
        auto hit = helperBody->resolveVariable(qualifiedVersion);
        check(hit && hit->referencedNode == version->variable &&
              hit->fqnReferenceName() == u"zr::Core::version");
      }
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace korvane::scope::test

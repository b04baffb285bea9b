// The record of what the phases know about a tree: a fact is answered only in the generation it was
// recorded in, or in the generations after it of rewrites that declare they keep it.
#include "parser/phase/TreeFacts.h"

#include <gtest/gtest.h>

namespace korvane::parser::phase {
namespace {

constexpr TreeFactUse kAll = TreeFactUse()
                                 .reading({TreeFact::RareKinds, TreeFact::ScopeGraph})
                                 .recording({TreeFact::RareKinds, TreeFact::ScopeGraph});

TEST(TreeFacts, ARewriteForgetsEveryFactItDoesNotDeclareItKeeps) {
  const TreeFacts::RareKinds rare;
  const int navigatorStandIn = 0;
  const auto* navigator = reinterpret_cast<const scope::ScopesNavigator*>(&navigatorStandIn);
  struct Case {
    const char* what;
    TreeFactUse rewrite;
    bool rareKept, graphKept;
  } cases[] = {
      {"keeps nothing", TreeFactUse().rewritingKeeping({}), false, false},
      {"keeps the rare kinds", TreeFactUse().rewritingKeeping({TreeFact::RareKinds}), true, false},
      {"keeps both", TreeFactUse().rewritingKeeping({TreeFact::RareKinds, TreeFact::ScopeGraph}), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TreeFacts facts;
    EXPECT_EQ(facts.rareKinds(kAll), nullptr);
    EXPECT_EQ(facts.scopeGraph(kAll), nullptr);
    facts.recordRareKinds(kAll, &rare);
    facts.recordScopeGraph(kAll, {navigator, nullptr});
    EXPECT_EQ(facts.rareKinds(kAll), &rare);
    ASSERT_NE(facts.scopeGraph(kAll), nullptr);

    facts.rewritten(c.rewrite);
    EXPECT_EQ(facts.generation(), 1u);
    EXPECT_EQ(facts.rareKinds(kAll), c.rareKept ? &rare : nullptr);
    EXPECT_EQ(facts.scopeGraph(kAll) != nullptr, c.graphKept);

    // A fact forgotten once stays forgotten, even under a rewrite that would have kept it.
    facts.rewritten(TreeFactUse().rewritingKeeping({}));
    facts.rewritten(TreeFactUse().rewritingKeeping({TreeFact::RareKinds, TreeFact::ScopeGraph}));
    EXPECT_EQ(facts.generation(), 3u);
    EXPECT_EQ(facts.rareKinds(kAll), nullptr);
    EXPECT_EQ(facts.scopeGraph(kAll), nullptr);
  }
}

TEST(TreeFacts, AFactRecordedAfterARewriteStandsForTheNewTree) {
  TreeFacts::RareKinds before, after;
  TreeFacts facts;
  facts.recordRareKinds(kAll, &before);
  facts.rewritten(TreeFactUse().rewritingKeeping({}));
  facts.recordRareKinds(kAll, &after);
  EXPECT_EQ(facts.rareKinds(kAll), &after);
  // A copy (a new result for the same tree) knows the same and goes on alone.
  TreeFacts copy = facts;
  copy.rewritten(TreeFactUse().rewritingKeeping({}));
  EXPECT_EQ(copy.rareKinds(kAll), nullptr);
  EXPECT_EQ(facts.rareKinds(kAll), &after);
}

// A rewrite that declares it may keep a fact keeps it only where it did not lose it this time.
TEST(TreeFacts, ARewriteKeepsADeclaredFactUnlessItLostItThisTime) {
  constexpr TreeFactUse kListed =
      TreeFactUse().reading({TreeFact::ListedKinds}).recording({TreeFact::ListedKinds});
  constexpr TreeFactUse kMayKeep = TreeFactUse().rewritingKeeping({TreeFact::ListedKinds});
  TreeFacts::ListedKinds listed;
  TreeFacts facts;
  EXPECT_EQ(facts.listedKinds(kListed), nullptr);
  facts.recordListedKinds(kListed, &listed);
  facts.rewritten(kMayKeep);
  EXPECT_EQ(facts.listedKinds(kListed), &listed);
  facts.rewritten(kMayKeep, {TreeFact::ListedKinds});
  EXPECT_EQ(facts.listedKinds(kListed), nullptr);
  facts.rewritten(kMayKeep);
  EXPECT_EQ(facts.listedKinds(kListed), nullptr);
  EXPECT_EQ(facts.generation(), 3u);
}

} // namespace
} // namespace korvane::parser::phase

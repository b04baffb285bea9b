// Trees 100,000 levels deep: building the scopes, both navigators and every query walks them
// without growing the machine stack.
#include <pthread.h>

#include <functional>

#include "TestSupport.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeTestSupport.h"

namespace korvane::scope::test {
namespace {

constexpr int kDepth = 100000;

using korvane::test::runOnSmallStack;

class DeepTreeTest : public ScopeFixture {};

TEST_F(DeepTreeTest, DeepTreesScopeAndNavigate) {
  struct Shape {
    const char* what;
    // Wraps the body one level deeper; `level` counts from the innermost.
    std::function<AstNode*(AstNode* body, int level)> wrap;
    int scopesPerLevel;
  };
  const Shape shapes[] = {
      {"nested function literals", [&](AstNode* body, int) { return lambda({param(u"a")}, body); }, 2},
      {"nested do blocks", [&](AstNode* body, int) { return doBlock({var(u"a", lit(u"1"))}, body); }, 1},
      {"nested match cases",
       [&](AstNode* body, int) {
         return make<PatternMatcherNode>(
             lit(u"0"), make<PatternExpressionsNode>(
                            std::vector<PatternExpressionNode*>{make<DefaultPatternNode>(body, name(u"a"))}));
       },
       1},
      {"a left-leaning operator chain", [&](AstNode* body, int) { return plus(body, lit(u"1")); }, 0},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    VariableReferenceNode* innermostA = ref(u"a");
    VariableReferenceNode* undeclared = ref(u"undeclared");
    AstNode* body = plus(innermostA, undeclared);
    for (int level = 0; level < kDepth; ++level)
      body = shape.wrap(body, level);
    VarDirective* rootA = var(u"a", lit(u"0"));
    VarDirective* rootOnly = var(u"r", lit(u"0"));
    DocumentNode* root = doc({rootA, rootOnly}, body);

    runOnSmallStack([&] {
      ScopesNavigator* nav = scopes(root);
      nav->prepare();
      const VariableScope* innermost = nav->scopeOf(innermostA);
      ASSERT_NE(innermost, nullptr);
      EXPECT_EQ(innermost->index(), kDepth * shape.scopesPerLevel);
      EXPECT_EQ(nav->invalidRefs(), std::vector<NameIdentifier*>{undeclared->variable});

      // `a` resolves to the nearest declaration: the root's for the chain, else the innermost level's.
      auto hit = nav->resolveVariable(*innermostA->variable);
      ASSERT_TRUE(hit.has_value());
      if (shape.scopesPerLevel == 0) {
        EXPECT_EQ(hit->referencedNode, rootA->variable);
        EXPECT_EQ(nav->rootScope().resolveReferenceTo(*rootA->variable).size(), 1u);
      } else {
        EXPECT_EQ(hit->scope, innermost);
        EXPECT_TRUE(nav->rootScope().resolveReferenceTo(*rootA->variable).empty());
        EXPECT_EQ(nav->rootScope().resolveReferenceTo(*hit->referencedNode).size(), 1u);
      }
      // A name declared only at the root is found from the bottom through every level.
      auto fromBottom = innermost->resolveVariable(*name(u"r"));
      ASSERT_TRUE(fromBottom.has_value());
      EXPECT_EQ(fromBottom->referencedNode, rootOnly->variable);

      const AstNavigator& tree = nav->rootScope().astNavigator();
      EXPECT_EQ(tree.parentWithType<DocumentNode>(innermostA), root);
      EXPECT_EQ(tree.parentWithType<HeaderNode>(innermostA), nullptr);
      EXPECT_EQ(tree.allWithType<VariableReferenceNode>().size(), 2u);
    });
  }
}

} // namespace
} // namespace korvane::scope::test

#include "scope/AstNavigator.h"

#include <string>
#include <utility>
#include <vector>

#include "FuzzCorpus.h"
#include "grammar/GrammarRules.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/phase/TreeDepthCheck.h"
#include "scope/ScopeTestSupport.h"
#include "sdk/ModuleSources.h"

namespace korvane::scope::test {
namespace {

NodeList listOf(AstNavigator::NodeSpan nodes) {
  return NodeList(nodes.begin(), nodes.end());
}

class AstNavigatorTest : public ScopeFixture {
 protected:
  void SetUp() override {
    // import a from m
    // fun f(p) = (q) -> g(q)
    // ---
    // g(1)
    imported = importFrom(u"m", {element(u"a")});
    innerRef = ref(u"q");
    innerCall = call(ref(u"g"), {innerRef});
    inner = lambda({param(u"q")}, innerCall);
    outer = lambda({param(u"p")}, inner);
    f = fun(u"f", outer);
    bodyCall = call(ref(u"g"), {lit(u"1")});
    root = doc({imported, f}, bodyCall);
  }

  ImportDirective* imported;
  VariableReferenceNode* innerRef;
  FunctionCallNode* innerCall;
  FunctionNode* inner;
  FunctionNode* outer;
  FunctionDirectiveNode* f;
  FunctionCallNode* bodyCall;
  DocumentNode* root;
};

TEST_F(AstNavigatorTest, ParentsAndGrandParents) {
  AstNavigator nav(root);
  EXPECT_EQ(nav.parentOf(root), nullptr);
  EXPECT_EQ(nav.parentOf(root->header), root);
  EXPECT_EQ(nav.granParentOf(f), root);
  EXPECT_EQ(nav.parentOf(innerRef), innerCall->args);
  EXPECT_EQ(nav.parentOf(ref(u"q")), nullptr); // another tree
  // A document or module node has no parent, wherever it stands.
  auto* nestedModule = make<ModuleNode>(name(u"n"), std::vector<DirectiveNode*>{});
  AstNavigator wrapping(make<ArrayNode>(NodeList{nestedModule}));
  EXPECT_EQ(wrapping.parentOf(nestedModule), nullptr);
  // A navigator over a subtree: its root has no parent either.
  AstNavigator sub(outer);
  EXPECT_EQ(sub.parentOf(outer), nullptr);
  EXPECT_EQ(sub.parentOf(inner), outer);
}

TEST_F(AstNavigatorTest, AncestorsByKind) {
  AstNavigator nav(root);
  EXPECT_EQ(nav.parentWithType<FunctionDirectiveNode>(innerRef), f);
  EXPECT_EQ(nav.parentWithType<DirectiveNode>(innerRef), f); // a family
  EXPECT_EQ(nav.parentWithType<FunctionNode>(innerRef), inner);
  EXPECT_EQ(nav.parentWithType<FunctionNode>(inner), outer); // the node itself is not tested
  EXPECT_EQ(nav.parentWithType<ImportDirective>(innerRef), nullptr);

  // Only ancestors below `until`, and never `until` itself.
  EXPECT_EQ(nav.parentWithTypeUntil<FunctionNode>(innerRef, inner), nullptr);
  EXPECT_EQ(nav.parentWithTypeUntil<FunctionNode>(innerRef, outer), inner);
  EXPECT_EQ(nav.parentWithTypeUntil<FunctionDirectiveNode>(innerRef, outer), nullptr);

  ImportedElement* listed = imported->subElements->elements[0];
  EXPECT_TRUE(nav.isChildOf<ImportedElement>(listed->elementName));
  EXPECT_FALSE(nav.isChildOf<ImportedElement>(listed));
  EXPECT_FALSE(nav.isChildOf<ImportedElement>(root));
}

TEST_F(AstNavigatorTest, AllOfAKind) {
  AstNavigator nav(root);
  EXPECT_EQ(listOf(nav.allWithType<FunctionCallNode>()), (NodeList{bodyCall, innerCall}));
  EXPECT_EQ(listOf(nav.allWithType<FunctionNode>()), (NodeList{outer, inner}));
  EXPECT_TRUE(nav.allWithType<DirectiveNode>().empty()); // a family, not a class
  EXPECT_TRUE(nav.allWithType<UsingNode>().empty());
}

// Kinds the phases list and other kinds come from different indexes, built when first asked for:
// every answer is the same whichever is asked first.
TEST_F(AstNavigatorTest, KindListsDoNotDependOnWhatWasAskedFirst) {
  struct Case {
    Kind kind;
    NodeList expected;
  };
  const std::vector<Case> cases = {
      {Kind::FunctionNode, {outer, inner}},
      {Kind::VariableReferenceNode, {bodyCall->function, innerCall->function, innerRef}},
      {Kind::FunctionDirectiveNode, {f}},
      {Kind::FunctionCallNode, {bodyCall, innerCall}},
      {Kind::ImportDirective, {imported}},
      {Kind::DocumentNode, {root}},
      {Kind::UsingNode, {}},
  };
  for (bool forward : {true, false}) {
    AstNavigator nav(root);
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[forward ? i : cases.size() - 1 - i];
      EXPECT_EQ(listOf(nav.allWithType(c.kind)), c.expected)
          << kindName(c.kind) << (forward ? " first pass" : " reversed");
    }
  }
}

TEST_F(AstNavigatorTest, DiscoveryOrderAndSharedNodes) {
  auto* c = make<ArrayNode>(NodeList{});
  auto* d = make<ArrayNode>(NodeList{});
  auto* a = make<ArrayNode>(NodeList{c});
  auto* b = make<ArrayNode>(NodeList{d});
  auto* r = make<ArrayNode>(NodeList{a, b});
  AstNavigator nav(r);
  EXPECT_EQ(listOf(nav.allWithType<ArrayNode>()), (NodeList{r, a, b, d, c}));

  // One node standing in two places keeps the parent it was reached under last.
  auto* shared = lit(u"1");
  auto* first = make<ArrayNode>(NodeList{shared});
  auto* second = make<ArrayNode>(NodeList{shared});
  auto* top = make<ArrayNode>(NodeList{first, second});
  auto map = AstNavigator::loadChildParentRelationShip(top);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(*map.find(shared), second);
  EXPECT_EQ(AstNavigator(top).parentOf(shared), second);
}

// The listed kinds' nodes the depth check keeps on its walk make the same index as the
// navigator's own walk: every listed kind, for every tree of the seed scripts and the built-in
// modules, and for a hand-made tree where listed nodes stand in two places.
TEST_F(AstNavigatorTest, TheDepthChecksListedNodesMakeTheSameIndex) {
  const auto sameIndex = [](AstNode* root, const std::string& what) {
    parser::phase::ListedNodes listed;
    ASSERT_FALSE(parser::phase::checkTreeDepth(root, parser::phase::MAX_TREE_DEPTH, &listed)) << what;
    ASSERT_TRUE(listed.complete) << what;
    AstNavigator adopted(root);
    adopted.adoptListedKinds(std::move(listed.nodes));
    const AstNavigator built(root);
    for (Kind kind : detail::kListedKinds)
      EXPECT_EQ(listOf(adopted.allWithType(kind)), listOf(built.allWithType(kind)))
          << what << " " << kindName(kind);
  };
  const size_t trees = korvane::test::eachCorpusTree(sameIndex);
  EXPECT_GT(trees, 100u);

  // f stands twice: its literal and its reference are listed once per place.
  ArrayNode* twice = make<ArrayNode>(NodeList{f, ref(u"x")});
  sameIndex(doc({imported, f}, make<ArrayNode>(NodeList{twice, twice, bodyCall})), "shared nodes");
}

} // namespace
} // namespace korvane::scope::test

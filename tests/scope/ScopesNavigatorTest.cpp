#include "scope/ScopesNavigator.h"

#include <string>
#include <utility>
#include <vector>

#include "FuzzCorpus.h"
#include "grammar/GrammarRules.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/phase/DeclaringNodes.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeTestSupport.h"
#include "sdk/ModuleSources.h"

namespace korvane::scope::test {
namespace {

using korvane::test::u8;

class ScopesNavigatorTest : public ScopeFixture {
 protected:
  // Every tree of the seed scripts and of the library's modules that parses, with its name, to `check`
  // (which gets a navigator no query has touched); the number of trees.
  template <class Check> size_t eachCorpusTree(Check&& check) {
    return korvane::test::eachCorpusTree(
        [&](AstNode* root, const std::string& what) { check(*scopes(root), what); });
  }
  // Every scope below and including `root`, each to `visit`.
  template <class Visit> static void eachScope(const VariableScope& root, Visit&& visit) {
    std::vector<const VariableScope*> stack{&root};
    while (!stack.empty()) {
      const VariableScope* s = stack.back();
      stack.pop_back();
      visit(*s);
      for (const VariableScope* child : s->children())
        stack.push_back(child);
    }
  }
  // Every reference name a scope of `nav` recorded, except the names an import lists, to `visit`.
  template <class Visit> static void eachRecordedReference(const ScopesNavigator& nav, Visit&& visit) {
    eachScope(nav.rootScope(), [&](const VariableScope& s) {
      for (size_t i = 0; i < s.references().size(); ++i) {
        if (!s.isListedInImport(i))
          visit(*s.references()[i]);
      }
    });
  }
};

TEST_F(ScopesNavigatorTest, EveryNodeBelongsToTheInnermostScopeOpenedAboveIt) {
  // fun f(x) = x, then the body (a) -> x + ((b) -> a + b)
  FunctionParameter* x = param(u"x");
  VariableReferenceNode* bodyX = ref(u"x");
  FunctionNode* f = lambda({x}, bodyX);
  FunctionDirectiveNode* directive = fun(u"f", f);
  FunctionParameter* a = param(u"a");
  VariableReferenceNode* innerA = ref(u"a");
  FunctionNode* inner = lambda({param(u"b")}, plus(innerA, ref(u"b")));
  FunctionNode* outer = lambda({a}, inner);
  DocumentNode* root = doc({directive}, outer);
  ScopesNavigator* nav = scopes(root);

  const VariableScope& rootScope = nav->rootScope();
  const VariableScope* fSignature = rootScope.children()[0];
  const VariableScope* fBody = fSignature->children()[0];
  EXPECT_EQ(nav->scopeOf(root), &rootScope);
  EXPECT_EQ(nav->scopeOf(directive), &rootScope);
  EXPECT_EQ(nav->scopeOf(directive->variable), &rootScope);
  EXPECT_EQ(nav->scopeOf(f), fSignature);
  EXPECT_EQ(nav->scopeOf(x->variable), fSignature); // the parameter list belongs to the signature
  EXPECT_EQ(nav->scopeOf(bodyX), fBody);
  EXPECT_EQ(nav->scopeOf(bodyX->variable), fBody);
  EXPECT_EQ(target(*nav, bodyX->variable), x->variable);

  // The inner literal is the outer body: it opened the outer body scope and its own signature
  // scope, and keeps the deeper one.
  const VariableScope* outerBody = nav->scopeOf(outer)->children()[0];
  EXPECT_EQ(outerBody->astNode(), inner);
  EXPECT_EQ(nav->scopeOf(inner)->parentScope(), outerBody);
  EXPECT_EQ(nav->scopeOf(inner)->astNode(), inner);
  EXPECT_EQ(target(*nav, innerA->variable), a->variable);

  EXPECT_EQ(nav->scopeOf(ref(u"x")), nullptr);
  EXPECT_FALSE(nav->resolveVariable(*name(u"x")).has_value());
  // A navigator over an inner scope knows only that scope's subtree.
  EXPECT_EQ(fBody->scopesNavigator().scopeOf(bodyX), fBody);
  EXPECT_EQ(fBody->scopesNavigator().scopeOf(outer), nullptr);
}

TEST_F(ScopesNavigatorTest, ResolveReferenceGivesTheDeclaringName) {
  VariableReferenceNode* call = ref(u"f");
  FunctionDirectiveNode* f = fun(u"f", lambda({}, lit(u"1")));
  ScopesNavigator* nav = scopes(doc({f}, this->call(call)));
  EXPECT_EQ(nav->resolveReference(*call), f->variable);
  EXPECT_EQ(nav->resolveReference(*ref(u"f")), nullptr); // not in the tree
}

TEST_F(ScopesNavigatorTest, InvalidRefsInBuilderOrder) {
  VariableReferenceNode* y1 = ref(u"y");
  VariableReferenceNode* y2 = ref(u"y");
  VariableReferenceNode* y3 = ref(u"y");
  VariableReferenceNode* y4 = ref(u"y");
  VariableReferenceNode* y5 = ref(u"y");
  ScopesNavigator* nav =
      scopes(doc({var(u"a", y1), fun(u"f", lambda({}, y2))}, plus(plus(y3, lambda({}, y4)), y5)));
  // Header references, then body references, all of the root; then inner scopes in creation order.
  const std::vector<NameIdentifier*> expected{y1->variable, y3->variable, y5->variable, y2->variable,
                                              y4->variable};
  EXPECT_EQ(nav->invalidRefs(), expected);
  EXPECT_EQ(&nav->invalidRefs(), &nav->invalidRefs());
}

// Listed names are checked against the module, which may resolve them by any means; a reference
// from the script only reaches the module's own declarations.
TEST_F(ScopesNavigatorTest, InvalidRefsOfImports) {
  modules.define(u"t", {var(u"fromT", lit(u"1"))});
  modules.define(u"zr::core::Strings", {importStar(u"t"), var(u"upper", lit(u"1"))});
  ImportDirective* listed =
      importFrom(u"zr::core::Strings", {element(u"upper"), element(u"nope"), element(u"fromT")});
  VariableReferenceNode* useFromT = ref(u"fromT");
  VariableReferenceNode* useUpper = ref(u"upper");
  ScopesNavigator* nav =
      scopes(doc({importStar(u"zr::core::Strings"), listed, importFrom(u"missing", {element(u"gone")})},
                 plus(useUpper, useFromT)));
  const std::vector<NameIdentifier*> expected{useFromT->variable,
                                              listed->subElements->elements[1]->elementName};
  EXPECT_EQ(nav->invalidRefs(), expected);
}

TEST_F(ScopesNavigatorTest, PrepareBuildsWhatQueriesReadLater) {
  VariableReferenceNode* y = ref(u"y");
  ScopesNavigator* nav = scopes(doc({var(u"x", y)}, ref(u"x")));
  nav->prepare();
  const std::vector<NameIdentifier*>* before = &nav->invalidRefs();
  nav->prepare();
  EXPECT_EQ(&nav->invalidRefs(), before);
  EXPECT_EQ(*before, std::vector<NameIdentifier*>{y->variable});
  EXPECT_EQ(nav->scopeOf(y), &nav->rootScope());
}

// A node added to the tree after the map was built has no scope until the map is dropped; then
// the next query rebuilds it, and the new node belongs to the scope of its parent.
TEST_F(ScopesNavigatorTest, DroppingTheMapRebuildsItOverTheTreeAsItNowStands) {
  FunctionNode* f = lambda({param(u"x")}, ref(u"x"));
  FunctionDirectiveNode* directive = fun(u"f", f);
  DocumentNode* root = doc({directive}, lit(u"1"));
  ScopesNavigator* nav = scopes(root);
  const VariableScope* signature = nav->scopeOf(f);
  ASSERT_NE(signature, nullptr);

  VariableReferenceNode* added = ref(u"f");
  f->params->paramList.push_back(make<FunctionParameter>(name(u"y"), added));
  EXPECT_EQ(nav->scopeOf(added), nullptr);
  nav->dropAstNodeToScope();
  EXPECT_EQ(nav->scopeOf(added), signature);
  EXPECT_EQ(nav->scopeOf(root), &nav->rootScope());
  EXPECT_EQ(target(*nav, added->variable), directive->variable);
}

// The first scope query of a tree's graph walks the tree the way the tree navigator's
// child-to-parent index does, and leaves that index behind: the same parent for every node, a node
// standing in two places included. A navigator rooted below the tree's root leaves nothing.
TEST_F(ScopesNavigatorTest, TheFirstScopeQueryLeavesTheTreeNavigatorsParentIndex) {
  AstNode* shared = lit(u"1");
  FunctionNode* inner = lambda({param(u"q")}, make<ArrayNode>(NodeList{shared, ref(u"q")}));
  FunctionNode* outer = lambda({param(u"p")}, make<ArrayNode>(NodeList{shared, inner}));
  DocumentNode* root = doc({fun(u"f", outer)}, call(ref(u"f"), {lit(u"2")}));

  const VariableScope& below = *scopes(root)->rootScope().children().at(0);
  EXPECT_NE(below.scopesNavigator().scopeOf(inner), nullptr);
  EXPECT_FALSE(below.astNavigator().hasChildParent());

  ScopesNavigator* nav = scopes(root);
  const AstNavigator& tree = nav->rootScope().astNavigator();
  ASSERT_FALSE(tree.hasChildParent());
  EXPECT_EQ(nav->scopeOf(shared), nav->scopeOf(inner->body));
  ASSERT_TRUE(tree.hasChildParent());
  const AstNavigator::ChildParentMap expected = AstNavigator::loadChildParentRelationShip(root);
  NodeList stack{root};
  size_t checked = 0;
  while (!stack.empty()) {
    AstNode* node = stack.back();
    stack.pop_back();
    EXPECT_EQ(tree.parentOf(node), expected.get(node)) << node->className();
    ++checked;
    node->appendChildren(stack);
  }
  EXPECT_EQ(checked, expected.size() + 2); // the root, and the shared node reached twice
  EXPECT_EQ(tree.parentOf(shared), inner->body);
}

// Before the translation the graph lets go of the indexes only the phases read (the tree
// navigator's, and the resolutions the unresolved-reference walk kept for the reverse index);
// asked for again after that, every answer is the one a graph that never dropped them gives.
TEST_F(ScopesNavigatorTest, DroppedPhaseIndexesAreBuiltAgainWithTheSameAnswers) {
  FunctionParameter* x = param(u"x");
  VariableReferenceNode* bodyX = ref(u"x");
  FunctionDirectiveNode* f = fun(u"f", lambda({x}, plus(bodyX, ref(u"x"))));
  VariableReferenceNode* callee = ref(u"f");
  DocumentNode* root = doc({f}, plus(call(callee, {lit(u"1")}), plus(ref(u"y"), call(ref(u"f")))));

  struct Answers {
    AstNode* parentOfX;
    std::vector<AstNode*> references;
    std::vector<NameIdentifier*> invalid;
    // Scopes by the node that opened them: the two graphs have scope objects of their own.
    std::vector<std::pair<const NameIdentifier*, const AstNode*>> usesOfF;
    std::vector<std::pair<const NameIdentifier*, const AstNode*>> usesOfX;
    const AstNode* scopeOfX;
    bool operator==(const Answers&) const = default;
  };
  auto uses = [](const std::vector<Reference>& found) {
    std::vector<std::pair<const NameIdentifier*, const AstNode*>> out;
    for (const Reference& use : found)
      out.emplace_back(use.referencedNode, use.scope->astNode());
    return out;
  };
  auto ask = [&](const ScopesNavigator& nav) {
    const AstNavigator& tree = nav.rootScope().astNavigator();
    const AstNavigator::NodeSpan references = tree.allWithType<VariableReferenceNode>();
    const VariableScope* signature = nav.scopeOf(f->literal);
    return Answers{tree.parentOf(bodyX),
                   std::vector<AstNode*>(references.begin(), references.end()),
                   nav.invalidRefs(),
                   uses(nav.rootScope().resolveReferenceTo(*f->variable)),
                   uses(signature->resolveReferenceTo(*x->variable)),
                   nav.scopeOf(bodyX->variable)->astNode()};
  };

  const Answers kept = ask(*scopes(root));

  ScopesNavigator* dropped = scopes(root);
  // The walk that keeps resolutions, and the tree navigator's indexes, before the drop.
  EXPECT_EQ(dropped->invalidRefs().size(), 1u);
  const AstNavigator& before = dropped->rootScope().astNavigator();
  EXPECT_EQ(before.allWithType<VariableReferenceNode>().size(), 5u);
  EXPECT_NE(before.parentOf(bodyX), nullptr);
  dropped->dropPhaseIndexes();
  EXPECT_FALSE(dropped->rootScope().astNavigator().hasChildParent());
  EXPECT_EQ(ask(*dropped), kept);
  EXPECT_EQ(kept.usesOfF.size(), 2u);
  EXPECT_EQ(kept.usesOfX.size(), 2u);
}

// A reference name is answered from the scopes' lists, with the scope the map over the whole tree
// gives it: checked for every recorded reference of the fuzz target's seed scripts and of the
// built-in modules, each parsed and scoped here.
TEST_F(ScopesNavigatorTest, ARecordedReferenceHasTheScopeTheMapGivesIt) {
  size_t checked = 0;
  const size_t trees = eachCorpusTree([&](ScopesNavigator& nav, const std::string& what) {
    const ScopesNavigator::NodeScopeMap map = ScopesNavigator::resolveAstNodeToScope(nav.rootScope());
    eachRecordedReference(nav, [&](const NameIdentifier& name) {
      const NameIdentifier* reference = &name;
      EXPECT_EQ(nav.scopeOf(reference), map.get(reference)) << what << ": " << u8(reference->name);
      ++checked;
    });
    EXPECT_FALSE(nav.rootScope().astNavigator().hasChildParent()) << what;
  });
  EXPECT_GT(trees, 100u);
  EXPECT_GT(checked, 2000u);
}

// Once the walk for the unresolved references has run, a reference name's scope and resolution
// come from what that walk found: the same scope as the map gives it, and the same declaration,
// declaring scope and module as resolving it again from that scope, for every recorded reference
// of the seed scripts and the built-in modules (names recorded in two scopes included).
TEST_F(ScopesNavigatorTest, AfterTheUnresolvedWalkAReferenceResolvesAsFromItsScope) {
  size_t checked = 0;
  const size_t trees = eachCorpusTree([&](ScopesNavigator& nav, const std::string& what) {
    const ScopesNavigator::NodeScopeMap map = ScopesNavigator::resolveAstNodeToScope(nav.rootScope());
    (void)nav.invalidRefs();
    eachRecordedReference(nav, [&](const NameIdentifier& name) {
      const NameIdentifier* reference = &name;
      const VariableScope* scope = map.get(reference);
      EXPECT_EQ(nav.scopeOf(reference), scope) << what << ": " << u8(reference->name);
      const std::optional<Reference> expected =
          scope != nullptr ? scope->resolveVariable(*reference) : std::nullopt;
      const std::optional<Reference> got = nav.resolveVariable(*reference);
      ASSERT_EQ(got.has_value(), expected.has_value()) << what << ": " << u8(reference->name);
      if (got) {
        EXPECT_EQ(got->referencedNode, expected->referencedNode) << what << ": " << u8(reference->name);
        EXPECT_EQ(got->scope, expected->scope) << what << ": " << u8(reference->name);
        EXPECT_EQ(got->moduleSource != nullptr, expected->moduleSource != nullptr) << what;
        if (got->moduleSource != nullptr && expected->moduleSource != nullptr) {
          EXPECT_EQ(got->moduleSource->name, expected->moduleSource->name) << what;
        }
      }
      if (scope != nullptr) {
        const std::optional<Reference> from = nav.resolveVariableFrom(*scope, *reference);
        EXPECT_EQ(from.has_value(), expected.has_value()) << what << ": " << u8(reference->name);
        if (from && expected) {
          EXPECT_EQ(from->referencedNode, expected->referencedNode) << what;
        }
      }
      ++checked;
    });
  });
  EXPECT_GT(trees, 100u);
  EXPECT_GT(checked, 2000u);
}

// The kept answer for a plain reference name is the pair scopeOf and resolveVariableFrom give: the
// scope the map gives the name and the declaration, declaring scope and module that resolving it
// again from there gives, for every recorded reference of the seed scripts and the built-in
// modules that has one; a qualified name has none.
TEST_F(ScopesNavigatorTest, AKeptResolutionIsTheScopeAndTheResolutionFromIt) {
  size_t kept = 0;
  const size_t trees = eachCorpusTree([&](ScopesNavigator& nav, const std::string& what) {
    const ScopesNavigator::NodeScopeMap map = ScopesNavigator::resolveAstNodeToScope(nav.rootScope());
    (void)nav.invalidRefs();
    eachRecordedReference(nav, [&](const NameIdentifier& name) {
      const VariableScope* scope = nullptr;
      std::optional<Reference> resolved;
      if (!nav.keptResolution(name, scope, resolved))
        return;
      EXPECT_EQ(utils::TextView(name.name).find(u"::"), utils::TextView::npos)
          << what << ": " << u8(name.name);
      ASSERT_EQ(scope, map.get(&name)) << what << ": " << u8(name.name);
      const std::optional<Reference> expected = scope->resolveVariable(name);
      ASSERT_EQ(resolved.has_value(), expected.has_value()) << what << ": " << u8(name.name);
      if (resolved) {
        EXPECT_EQ(resolved->referencedNode, expected->referencedNode) << what << ": " << u8(name.name);
        EXPECT_EQ(resolved->scope, expected->scope) << what << ": " << u8(name.name);
        EXPECT_EQ(resolved->moduleSource != nullptr, expected->moduleSource != nullptr) << what;
      }
      ++kept;
    });
  });
  EXPECT_GT(trees, 100u);
  EXPECT_GT(kept, 2000u);
}

// The parameters of every function literal and every variable reference get, without the map
// (nor the child-to-parent index its walk makes), the scope and the resolution the map gives them.
TEST_F(ScopesNavigatorTest, AParameterAndAReferenceHaveTheScopeTheMapGivesThem) {
  size_t parameters = 0;
  size_t references = 0;
  const size_t trees = eachCorpusTree([&](ScopesNavigator& nav, const std::string& what) {
    const ScopesNavigator::NodeScopeMap map = ScopesNavigator::resolveAstNodeToScope(nav.rootScope());
    AstNode* root = nav.rootScope().astNode();
    for (const FunctionNode* function : parser::ast::AstNodeHelper::collectChildrenWith<FunctionNode>(root)) {
      if (function->params == nullptr)
        continue;
      for (const FunctionParameter* p : function->params->paramList) {
        if (p == nullptr || p->variable == nullptr)
          continue;
        EXPECT_EQ(nav.scopeOfParameter(p->variable, *function), map.get(p->variable))
            << what << ": " << u8(p->variable->name);
        ++parameters;
      }
    }
    for (const VariableReferenceNode* reference :
         parser::ast::AstNodeHelper::collectChildrenWith<VariableReferenceNode>(root)) {
      if (reference->variable == nullptr)
        continue;
      const VariableScope* scope = map.get(reference);
      std::optional<Reference> hit =
          scope != nullptr ? scope->resolveVariable(*reference->variable) : std::nullopt;
      EXPECT_EQ(nav.resolveReference(*reference), hit ? hit->referencedNode : nullptr)
          << what << ": " << u8(reference->variable->name);
      ++references;
    }
    EXPECT_FALSE(nav.rootScope().astNavigator().hasChildParent()) << what;
  });
  EXPECT_GT(trees, 100u);
  EXPECT_GT(parameters, 1000u);
  EXPECT_GT(references, 1500u);
}

// The node that declares each declaration of every scope, found through the header's directives
// and the functions' parameters, is its parent by the tree's child-to-parent index.
TEST_F(ScopesNavigatorTest, TheDeclaringNodeOfADeclarationIsItsParent) {
  size_t direct = 0;
  size_t checked = 0;
  const size_t trees = eachCorpusTree([&](ScopesNavigator& nav, const std::string& what) {
    const AstNavigator& tree = nav.rootScope().astNavigator();
    const AstNavigator::ChildParentMap parents =
        AstNavigator::loadChildParentRelationShip(tree.documentNode());
    parser::phase::DeclaringNodes declarers(tree);
    eachScope(nav.rootScope(), [&](const VariableScope& s) {
      for (const NameIdentifier* declared : s.declarations()) {
        EXPECT_EQ(declarers.of(*declared, s), parents.get(declared)) << what << ": " << u8(declared->name);
        ++checked;
      }
    });
    direct += tree.hasChildParent() ? 0 : 1;
  });
  EXPECT_GT(trees, 100u);
  EXPECT_GT(checked, 1500u);
  // The seed scripts declare little beyond header names and parameters.
  EXPECT_GT(direct, trees / 2);
}

// A name node standing in two places that the builder recorded in two different scopes is left
// to the map, which keeps the place its walk reached last; a name recorded in one scope needs no
// walk over the tree.
TEST_F(ScopesNavigatorTest, ANameRecordedInTwoScopesIsAnsweredByTheMap) {
  VariableReferenceNode* shared = ref(u"x");
  VariableReferenceNode* alone = ref(u"y");
  FunctionNode* f = lambda({param(u"x")}, plus(shared, alone));
  DocumentNode* root = doc({}, plus(shared, f));
  ScopesNavigator* nav = scopes(root);
  const VariableScope& rootScope = nav->rootScope();
  const VariableScope* body = rootScope.children().at(0)->children().at(0);

  EXPECT_EQ(nav->scopeOf(alone->variable), body);
  EXPECT_FALSE(rootScope.astNavigator().hasChildParent());
  EXPECT_EQ(nav->scopeOf(shared->variable), body);
  EXPECT_TRUE(rootScope.astNavigator().hasChildParent());
  EXPECT_EQ(target(*nav, shared->variable), f->params->paramList[0]->variable);
  // The same once the unresolved references' walk has resolved both names from both scopes.
  (void)nav->invalidRefs();
  EXPECT_EQ(nav->scopeOf(shared->variable), body);
  EXPECT_EQ(target(*nav, shared->variable), f->params->paramList[0]->variable);
  EXPECT_EQ(nav->scopeOf(alone->variable), body);
}

// The tree queries ask the navigator whether a call is native or recursive.
TEST_F(ScopesNavigatorTest, ServesTheTreeQueries) {
  modules.define(u"zr::Core", {fun(u"native", lambda({param(u"id")}, lit(u"0")))});
  FunctionCallNode* nativeCall = call(ref(u"native"), {make<StringNode>(u"id")});
  FunctionCallNode* selfCall = call(ref(u"g"), {ref(u"n")});
  FunctionDirectiveNode* g = fun(u"g", lambda({param(u"n")}, selfCall));
  FunctionCallNode* otherCall = call(ref(u"g"));
  FunctionDirectiveNode* shadow = fun(u"h", lambda({param(u"g")}, otherCall));
  ScopesNavigator* nav =
      scopes(doc({importStar(u"zr::Core"), g, shadow, fun(u"k", lambda({}, nativeCall))}, lit(u"0")));
  const ReferenceResolver& resolver = nav->asReferenceResolver();

  EXPECT_TRUE(AstNodeHelper::isNativeCall(nativeCall, resolver));
  EXPECT_FALSE(AstNodeHelper::isNativeCall(selfCall, resolver));
  EXPECT_TRUE(AstNodeHelper::isRecursiveFunctionCall(*g->variable, *selfCall, resolver));
  EXPECT_FALSE(
      AstNodeHelper::isRecursiveFunctionCall(*g->variable, *otherCall, resolver)); // g is h's parameter
  EXPECT_EQ(resolver.resolveVariable(*name(u"g")), nullptr);
}

} // namespace
} // namespace korvane::scope::test

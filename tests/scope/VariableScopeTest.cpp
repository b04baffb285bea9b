#include "scope/VariableScope.h"

#include "scope/ScopeTestSupport.h"

namespace korvane::scope::test {
namespace {

using korvane::test::u8;

class VariableScopeTest : public ScopeFixture {
 protected:
  // Declares `names` as vars of a module and returns the declaring name nodes by text.
  std::map<utils::Text, NameIdentifier*> defineVars(const char16_t* module,
                                                    std::vector<const char16_t*> names,
                                                    std::vector<DirectiveNode*> extra = {}) {
    std::map<utils::Text, NameIdentifier*> out;
    for (const char16_t* n : names) {
      VarDirective* v = var(n, lit(u"1"));
      out[n] = v->variable;
      extra.push_back(v);
    }
    modules.define(module, std::move(extra));
    return out;
  }
};

// Every form of a name, resolved from a script's root scope: own declarations, the injected star
// import of the core module, listed and aliased names, whole-module imports with and without
// alias, and fully qualified names of the script's own and of other modules.
TEST_F(VariableScopeTest, NameFormsResolveFromTheRootInOrder) {
  auto core = defineVars(u"zr::Core", {u"upper"});
  auto strings = defineVars(u"zr::core::Strings", {u"upper", u"lower"});
  auto m = defineVars(u"m", {u"x", u"y"});
  auto n = defineVars(u"n", {u"x", u"w"});
  auto ab = defineVars(u"a::b", {u"x"});
  auto r = defineVars(u"r", {u"hidden"});
  defineVars(u"p", {u"q"}, {importStar(u"r")});

  VarDirective* own = var(u"own", lit(u"1"));
  DocumentNode* root =
      doc({importStar(u"zr::Core"), importStar(u"m"), importStar(u"n"), importModule(u"n", u"N"),
           importModule(u"a::b"), importFrom(u"zr::core::Strings", {element(u"lower", u"low")}),
           importStar(u"p"), own},
          lit(u"0"));
  const VariableScope& scope = scopes(root)->rootScope();

  struct Case {
    const char16_t* name;
    const NameIdentifier* declaration; // null: does not resolve
    const char* moduleSource;          // null: none
    const char* fqn;
  };
  const Case cases[] = {
      {u"own", own->variable, nullptr, "anonymous::own"},
      {u"anonymous::own", own->variable, nullptr, "anonymous::own"},
      {u"upper", core[u"upper"], "zr::Core", "zr::Core::upper"},
      {u"zr::Core::upper", core[u"upper"], "zr::Core", "zr::Core::upper"},
      {u"zr::core::Strings::upper", strings[u"upper"], "zr::core::Strings", "zr::core::Strings::upper"},
      {u"low", strings[u"lower"], "zr::core::Strings", "zr::core::Strings::lower"},
      {u"lower", nullptr, nullptr, nullptr},  // listed under its alias only
      {u"x", m[u"x"], "m", "m::x"},           // the first star import that has it
      {u"N::w", n[u"w"], "n", "n::w"},        // whole module under its alias
      {u"n::w", n[u"w"], "n", "n::w"},        // not through the aliased import: fully qualified
      {u"b::x", ab[u"x"], "a::b", "a::b::x"}, // whole module by its last segment
      {u"a::b::x", ab[u"x"], "a::b", "a::b::x"},
      {u"c::x", nullptr, nullptr, nullptr},
      {u"nope::x", nullptr, nullptr, nullptr},
      {u"hidden", nullptr, nullptr, nullptr},         // what p imports is not re-exported
      {u"p::hidden", r[u"hidden"], "p", "p::hidden"}, // but p's full resolution applies
      {u"anonymous::x", nullptr, nullptr, nullptr},   // the own module's names are its declarations only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(u8(c.name));
    auto hit = scope.resolveVariable(*name(c.name));
    if (c.declaration == nullptr) {
      EXPECT_FALSE(hit.has_value()) << u8(hit->toString());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->referencedNode, c.declaration);
    if (c.moduleSource == nullptr) {
      EXPECT_EQ(hit->moduleSource, nullptr);
    } else {
      ASSERT_NE(hit->moduleSource, nullptr);
      EXPECT_EQ(u8(hit->moduleSource->name), c.moduleSource);
    }
    EXPECT_EQ(u8(hit->fqnReferenceName()), c.fqn);
  }
}

// Local declarations win over imports, the nearest scope wins, and a nested scope still sees the
// root's imports.
TEST_F(VariableScopeTest, LocalChainBeforeImports) {
  auto m = defineVars(u"m", {u"x", u"y"});
  VarDirective* rootX = var(u"x", lit(u"1"));
  VariableReferenceNode* innerX = ref(u"x");
  VariableReferenceNode* innerY = ref(u"y");
  FunctionDirectiveNode* f = fun(u"f", lambda({param(u"x")}, plus(innerX, innerY)));
  VariableReferenceNode* bodyX = ref(u"x");
  ScopesNavigator* nav = scopes(doc({importStar(u"m"), rootX, f}, bodyX));

  EXPECT_EQ(target(*nav, bodyX->variable), rootX->variable); // the import is listed first, yet loses
  EXPECT_EQ(target(*nav, innerX->variable), cast<FunctionNode>(f->literal)->params->paramList[0]->variable);
  auto y = nav->resolveVariable(*innerY->variable);
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ(y->referencedNode, m[u"y"]);
  EXPECT_EQ(y->scope, &modules.scopeGraphForModule(*name(u"m"))->rootScope());
  EXPECT_EQ(u8(y->moduleSource->name), "m");
}

// A scope sees its own imports before the root's, and the imports of an intermediate ancestor not
// at all.
TEST_F(VariableScopeTest, OwnImportsThenRootImportsOnly) {
  auto m = defineVars(u"m", {u"x"});
  auto n = defineVars(u"n", {u"x", u"w"});
  VariableReferenceNode* blockX = ref(u"x");
  VariableReferenceNode* blockW = ref(u"w");
  VariableReferenceNode* nestedW = ref(u"w");
  VariableReferenceNode* nestedX = ref(u"x");
  ScopesNavigator* nav = scopes(
      doc({importStar(u"m")},
          doBlock({importStar(u"n")}, plus(plus(blockX, blockW), lambda({}, plus(nestedW, nestedX))))));

  EXPECT_EQ(target(*nav, blockX->variable), n[u"x"]);
  EXPECT_EQ(target(*nav, blockW->variable), n[u"w"]);
  EXPECT_EQ(target(*nav, nestedW->variable), nullptr);
  EXPECT_EQ(target(*nav, nestedX->variable), m[u"x"]);
}

TEST_F(VariableScopeTest, FirstDeclarationWinsAndPositionDoesNotMatter) {
  VarDirective* first = var(u"x", lit(u"1"));
  VariableReferenceNode* early = ref(u"b");
  VarDirective* a = var(u"a", early);
  VarDirective* b = var(u"b", lit(u"2"));
  VariableReferenceNode* body = ref(u"x");
  ScopesNavigator* nav = scopes(doc({first, var(u"x", lit(u"2")), a, b}, body));

  EXPECT_EQ(target(*nav, body->variable), first->variable);
  EXPECT_EQ(target(*nav, early->variable), b->variable);
}

// Small scopes are searched by a scan and larger ones through an index: the first declaration of
// a text wins either way, whatever the scope's size and wherever the text is declared again.
TEST_F(VariableScopeTest, FirstDeclarationWinsInScopesOfEverySize) {
  for (size_t count : {size_t{2}, size_t{6}, size_t{7}, size_t{40}, size_t{5000}}) {
    SCOPED_TRACE(count);
    std::vector<DirectiveNode*> directives;
    std::vector<VarDirective*> declared;
    for (size_t i = 0; i < count; ++i) {
      declared.push_back(var((u"v" + utils::toText(i)).c_str(), lit(u"1")));
      directives.push_back(declared.back());
    }
    // Each text declared again: before the last of the first round, and after all of them.
    directives.insert(directives.end() - 1, var(u"v0", lit(u"2")));
    directives.push_back(var((u"v" + utils::toText(count - 1)).c_str(), lit(u"2")));
    const VariableScope& root = scopes(doc(directives, lit(u"0")))->rootScope();
    for (size_t i = 0; i < count; ++i) {
      auto hit = root.resolveLocalVariable(utils::TextView(u"v" + utils::toText(i)));
      ASSERT_TRUE(hit.has_value()) << i;
      EXPECT_EQ(hit->referencedNode, declared[i]->variable) << i;
    }
    EXPECT_FALSE(root.resolveLocalVariable(utils::TextView(u"v" + utils::toText(count))).has_value());
  }
}

TEST_F(VariableScopeTest, LocalLookupsIgnoreTheLoader) {
  VarDirective* own = var(u"own", lit(u"1"));
  const VariableScope& scope = scopes(doc({own}, lit(u"0")))->rootScope();
  auto hit = scope.resolveVariable(*make<NameIdentifier>(u"own", utils::Text(u"zr")));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->referencedNode, own->variable);
  // A loader on the qualifier makes it another module name: zr!anonymous is not the script.
  EXPECT_FALSE(
      scope.resolveVariable(*make<NameIdentifier>(u"anonymous::own", utils::Text(u"zr"))).has_value());
}

TEST_F(VariableScopeTest, UnknownModuleNeverResolves) {
  const VariableScope& scope = scopes(doc({}, lit(u"0")))->rootScope();
  const int before = modules.requests;
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(scope.resolveVariable(*name(u"nope::x")).has_value());
  EXPECT_EQ(modules.requests - before, 2); // asked each time; the module manager caches the miss
}

// Two modules that import each other: building the first asks for the second, whose import of the
// first is cut by the per-thread guard instead of building the first again without end.
TEST_F(VariableScopeTest, ModulesNeedingEachOtherFailInsteadOfRecursing) {
  auto a = defineVars(u"a", {u"fromA"}, {importStar(u"b")});
  auto b = defineVars(u"b", {u"fromB"}, {importStar(u"a")});
  const ScopesNavigator* graphA = script.getScopeGraphForModule(*name(u"a"));
  ASSERT_NE(graphA, nullptr);
  // a sees b; b, built while a was being built, could not attach a.
  ASSERT_EQ(graphA->rootScope().importedModules().size(), 1u);
  const VariableScope& scopeB = *graphA->rootScope().importedModules()[0].second;
  EXPECT_TRUE(scopeB.importedModules().empty());
  EXPECT_EQ(graphA->rootScope().resolveVariable(*name(u"fromB"))->referencedNode, b[u"fromB"]);
  EXPECT_FALSE(scopeB.resolveVariable(*name(u"fromA")).has_value());
  // Once nothing is in flight, the guard lets every request through again.
  EXPECT_EQ(scopeB.resolveVariable(*name(u"a::fromA"))->referencedNode, a[u"fromA"]);
}

TEST_F(VariableScopeTest, ReverseLookupsListReferencesInScopeOrder) {
  auto m = defineVars(u"m", {u"y"});
  VarDirective* x = var(u"x", lit(u"1"));
  VariableReferenceNode* inF = ref(u"x");
  FunctionDirectiveNode* f = fun(u"f", lambda({param(u"p")}, inF));
  VariableReferenceNode* rootX = ref(u"x");
  VariableReferenceNode* shadowed = ref(u"x");
  VariableReferenceNode* rootY = ref(u"y");
  VariableReferenceNode* lambdaY = ref(u"y");
  VariableReferenceNode* qualifiedX = ref(u"anonymous::x");
  ScopesNavigator* nav =
      scopes(doc({importStar(u"m"), x, f},
                 plus(plus(plus(rootX, lambda({param(u"x")}, shadowed)), plus(rootY, lambda({}, lambdaY))),
                      qualifiedX)));
  const VariableScope& root = nav->rootScope();

  auto refs = root.resolveReferenceTo(*x->variable);
  ASSERT_EQ(refs.size(), 3u);
  // The root's own references first, then the children's in creation order.
  EXPECT_EQ(refs[0].referencedNode, rootX->variable);
  EXPECT_EQ(refs[0].scope, &root);
  EXPECT_EQ(refs[1].referencedNode, qualifiedX->variable);
  EXPECT_EQ(refs[1].scope, &root);
  EXPECT_EQ(refs[2].referencedNode, inF->variable);
  EXPECT_EQ(refs[2].scope, nav->scopeOf(inF));
  EXPECT_EQ(refs[2].moduleSource, nullptr);
  // From a subtree: only the references below it.
  auto fromF = nav->scopeOf(f->literal)->resolveReferenceTo(*x->variable);
  ASSERT_EQ(fromF.size(), 1u);
  EXPECT_EQ(fromF[0].referencedNode, inF->variable);

  // An imported declaration: the local variant leaves out the root's own references (they resolve
  // through the import only) but resolves the children fully.
  const NameIdentifier& y = *m[u"y"];
  auto all = root.resolveReferenceTo(y);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].referencedNode, rootY->variable);
  EXPECT_EQ(all[1].referencedNode, lambdaY->variable);
  auto local = root.resolveLocalReferenceTo(y);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].referencedNode, lambdaY->variable);
  // The root's own name qualified by its module reaches x, but not through the local chain.
  auto localX = root.resolveLocalReferenceTo(*x->variable);
  ASSERT_EQ(localX.size(), 2u);
  EXPECT_EQ(localX[0].referencedNode, rootX->variable);
  EXPECT_EQ(localX[1].referencedNode, inF->variable);
  EXPECT_TRUE(root.resolveReferenceTo(*name(u"x")).empty()); // an equal but other node
}

// The walk for the unresolved references leaves what it resolved to the reverse index: the
// lookups are the same whether it ran first or not, and after it the qualified names are not
// resolved again (their modules are not asked for a second time).
TEST_F(VariableScopeTest, ReverseLookupsReuseTheUnresolvedReferenceWalk) {
  auto m = defineVars(u"m", {u"y"});
  const NameIdentifier& y = *m[u"y"];
  struct Tree {
    ScopesNavigator* nav;
    VarDirective* x;
  };
  auto build = [&] {
    VarDirective* x = var(u"x", ref(u"m::y"));
    ScopesNavigator* nav = scopes(
        doc({importFrom(u"m", {element(u"y")}), x},
            plus(plus(ref(u"x"), ref(u"nope::z")), lambda({param(u"p")}, plus(ref(u"y"), ref(u"m::y"))))));
    return Tree{nav, x};
  };
  auto texts = [](const std::vector<Reference>& found) {
    std::vector<std::string> out;
    for (const Reference& r : found)
      out.push_back(u8(r.referencedNode->name) + "@" + std::to_string(r.scope->index()));
    return out;
  };
  const std::vector<std::string> toY = {"y@0", "m::y@0", "y@2", "m::y@2"};

  Tree walkedFirst = build();
  ASSERT_EQ(walkedFirst.nav->invalidRefs().size(), 1u); // nope::z
  const int afterWalk = modules.requests.load();
  EXPECT_EQ(texts(walkedFirst.nav->rootScope().resolveReferenceTo(y)), toY);
  EXPECT_EQ(texts(walkedFirst.nav->rootScope().resolveReferenceTo(*walkedFirst.x->variable)),
            std::vector<std::string>{"x@0"});
  EXPECT_EQ(modules.requests.load(), afterWalk);

  Tree alone = build();
  const int before = modules.requests.load();
  EXPECT_EQ(texts(alone.nav->rootScope().resolveReferenceTo(y)), toY);
  EXPECT_EQ(texts(alone.nav->rootScope().resolveReferenceTo(*alone.x->variable)),
            std::vector<std::string>{"x@0"});
  EXPECT_GT(modules.requests.load(), before);
}

TEST_F(VariableScopeTest, ScopeFieldsAndChildren) {
  ScopesNavigator* nav = scopes(doc({}, lambda({param(u"a")}, ref(u"a"))));
  const VariableScope& root = nav->rootScope();
  EXPECT_EQ(root.index(), 0);
  EXPECT_EQ(root.parentScope(), nullptr);
  EXPECT_FALSE(root.name().has_value());
  EXPECT_EQ(&root.parsingContext(), &script);
  ASSERT_EQ(root.children().size(), 1u);
  const VariableScope& signature = *root.children()[0];
  ASSERT_EQ(signature.children().size(), 1u);
  const VariableScope& body = *signature.children()[0];
  EXPECT_EQ(body.index(), 2);
  EXPECT_EQ(body.parentScope(), &signature);
  EXPECT_EQ(&body.rootScope(), &root);
  EXPECT_EQ(&body.parsingContext(), &script);
  EXPECT_EQ(&body.astNavigator(), &root.astNavigator());
  EXPECT_EQ(&body.scopesNavigator().rootScope(), &body);
  EXPECT_EQ(&body.scopesNavigator(), &body.scopesNavigator());
  EXPECT_EQ(u8(body.toString()), "VariableScope(VariableReferenceNode,2)");
}

TEST_F(VariableScopeTest, ReferenceEqualityHashAndText) {
  VarDirective* x = var(u"x", lit(u"1"));
  ScopesNavigator* nav = scopes(doc({x}, lambda({}, lit(u"0"))));
  const VariableScope& root = nav->rootScope();
  const VariableScope* other = root.children()[0];
  NameIdentifier* m = name(u"m");

  const Reference plain(x->variable, &root);
  EXPECT_EQ(plain, Reference(name(u"x"), &root)); // names compare by text and loader
  EXPECT_EQ(plain.hash(), Reference(name(u"x"), &root).hash());
  EXPECT_FALSE(plain == Reference(x->variable, other));
  EXPECT_FALSE(plain == Reference(make<NameIdentifier>(u"x", utils::Text(u"l")), &root));
  EXPECT_FALSE(plain == plain.withModule(m));
  EXPECT_EQ(plain.withModule(m), plain.withModule(NameIdentifier::shared(u"m")));
  EXPECT_EQ(u8(plain.toString()), "Reference(x,VariableScope(DocumentNode,0),None)");
  EXPECT_EQ(u8(plain.withModule(m).toString()), "Reference(x,VariableScope(DocumentNode,0),m)");
}

} // namespace
} // namespace korvane::scope::test

// Type selections checked on whole scripts read by the grammar: where each message is recorded
// (at the selector for a missing key, at the reference for a type that is not an object), and how
// cyclic and recursive types end.
#include "grammar/GrammarDocumentParser.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ModuleManagerSetup.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/TypeSelectorValidation.h"
#include "PipelineTestSupport.h"
#include "sdk/InMemorySources.h"
#include "sdk/TarnelResourceResolver.h"
#include "scope/ScopesNavigator.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "scope/AstNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/TypeStore.h"

namespace korvane::parser::phase::test {
namespace {

using Strings = std::vector<std::string>;

// The library's own module texts, zr::Core among them.
DefaultModuleParsingPhasesManager& libraryModules() {
  static DefaultModuleParsingPhasesManager manager(
      makeModuleLoaderManager(ModuleManagerSetup::library().lookup, grammar::GrammarDocumentParser::module(),
                              grammar::GrammarDocumentParser::script()));
  return manager;
}

class TypeSelectors : public PipelineFixture {
 protected:
  // The script chain up to the scope graph, then the type-selector validation alone.
  Strings check(const char* script) {
    ctx_ = newContext(&libraryModules());
    auto chain =
        composite(MappingParser(grammar::GrammarDocumentParser::script()).canonicalAstPhase(),
                  enriched(std::make_unique<ScopeGraphPhase>(), std::make_unique<TypeSelectorValidation>()));
    resource_ = arena_.make<TarnelResource>(u"anonymous", u16(script));
    auto result = MappingParser::parse(*chain, *resource_, *ctx_);
    EXPECT_TRUE(result.hasResult());
    if (result.hasResult())
      scopes_ = result.getResult().scope;
    return recorded();
  }

  // The type the script's only selection stands for, after check().
  ts::TarnelType* selectedType() {
    const scope::AstNavigator::NodeSpan selections =
        scopes_->rootScope().astNavigator().allWithType<ast::TypeSelectorNode>();
    EXPECT_EQ(selections.size(), 1u);
    const auto& selection = *ast::cast<ast::TypeSelectorNode>(selections.front());
    auto* converted =
        ts::dyn_cast<ts::ReferenceType>(ts::TarnelType::apply(selection, ts::referenceResolverOf(*scopes_)));
    return converted != nullptr ? converted->resolveType() : nullptr;
  }

  ts::TypeStore store_{arena_};
  ts::TypeStoreScope scope_{store_};
  const scope::ScopesNavigator* scopes_ = nullptr;
};

TEST_F(TypeSelectors, MessagesAreRecordedAtTheSelectorOrAtTheReference) {
  struct Case {
    const char* what;
    const char* script;
    Strings expected;
  };
  const Case cases[] = {
      {"a present key", "type User = {name: String}\ntype N = User.name\n---\n1", {}},
      {"a missing key, at the selector",
       "type User = {name: String}\ntype A = User.age\n---\n1",
       {"error 2:15 [age] Key with name `age` was not found on type: `User`."}},
      {"not an object, at the reference",
       "type S = String\ntype X = S.a\n---\n1",
       {"error 2:10 [S] Type selection is not allowed on type: `S`."}},
      {"a union member without the key",
       "type U = {a: String} | {b: Number}\ntype A = U.a\n---\n1",
       {"error 2:12 [a] Key with name `a` was not found on type: `U`."}},
      {"every union member with the key", "type U = {a: String} | {a: Number}\ntype A = U.a\n---\n1", {}},
      {"a chained selection, each step examined",
       "type P = {a: {b: String}}\ntype X = P.a.c\n---\n1",
       {"error 2:14 [c] Key with name `c` was not found on type: `P.a`."}},
      {"an interpolated key, at the selector",
       "type User = {name: String}\ntype A = User.\"n$(1)\"\n---\n1",
       {"error 2:15 [\"n$(1)\"] String interpolation is not supported for type selectors."}},
      {"a selection from a built-in type", "type A = String.a\n---\n1", {}},
      {"a generic type with arguments, a missing key",
       "type G<T> = {a: T}\ntype X = G<String>.b\n---\n1",
       {"error 2:20 [b] Key with name `b` was not found on type: `G<String>`."}},
      {"a generic type with arguments, a present key",
       "type G<T> = {a: T}\ntype X = G<String>.a\n---\n1",
       {}},
      // A cycle of aliases is reported at the reference that leads back to a type met before.
      {"an alias of itself",
       "type A = A\ntype X = A.x\n---\n1",
       {"error 1:10 [A] Type selection is not allowed on type: `A`."}},
      {"two aliases of each other",
       "type A = B\ntype B = A\ntype X = A.x\n---\n1",
       {"error 2:10 [A] Type selection is not allowed on type: `A`."}},
      {"a union that leads back to itself", "type U = {a: String} | U\ntype X = U.a\n---\n1", {}},
      {"an intersection that leads back to itself", "type I = {a: String} & I\ntype X = I.a\n---\n1", {}},
      {"an intersection of intersections of one object",
       "type T0 = {a: String}\ntype T1 = T0 & T0\ntype T2 = T1 & T1\ntype X = T2.a\n---\n1",
       {}},
      // Chains of selections from a declared type: every step is examined on the value it selects;
      // a step's value that names a type is named as the step's target, at the step's selector.
      {"a chained step that is no object",
       "type P = {a: String}\ntype X = P.a.b\n---\n1",
       {"error 2:11 [.a] Type selection is not allowed on type: `P.a`."}},
      {"a chained step's missing key, deeper down",
       "type P = {a: {b: {c: String}}}\ntype X = P.a.b.d\n---\n1",
       {"error 2:16 [d] Key with name `d` was not found on type: `P.a.b`."}},
      {"a chained step that names a type that is no object",
       "type S = String\ntype P = {a: S}\ntype X = P.a.b\n---\n1",
       {"error 3:12 [a] Type selection is not allowed on type: `S`."}},
      {"a chained step that names an alias of itself",
       "type A = A\ntype P = {a: A}\ntype X = P.a.x\n---\n1",
       {"error 1:10 [A] Type selection is not allowed on type: `A`."}},
      {"a chained step whose key is repeated",
       "type P = {a: {b: String}, a: {c: String}}\ntype X = P.a.b\n---\n1",
       {"error 2:14 [b] Key with name `b` was not found on type: `P.a`."}},
      {"a chained step whose key is missing",
       "type P = {a: String}\ntype X = P.z.b\n---\n1",
       {"error 2:11 [.z] Type selection is not allowed on type: `P.z`.",
        "error 2:12 [z] Key with name `z` was not found on type: `P`."}},
      {"a chain through a recursive type", "type R = {a: R, b: String}\ntype X = R.a.a.a.b\n---\n1", {}},
      // A chain through object types written in the declaration finds its keys among the written
      // ones; whatever those do not settle is checked on the declared value.
      {"a chain through written objects",
       "type P = {a: {b: {c: String}}, d: Number}\ntype X = P.a.b.c\n---\n1",
       {}},
      {"a chain through an optional written object",
       "type P = {a?: {b: String}}\ntype X = P.a.b\n---\n1",
       {}},
      {"a chain through a written object beside a pattern key",
       "type P = {a: {b: String}, (String): {c: Number}}\ntype X = P.a.c\n---\n1",
       {"error 2:14 [c] Key with name `c` was not found on type: `P.a`."}},
      {"a chain to a written key with a prefix",
       "ns x http://example.com/x\ntype P = {a: {x#b: String}}\ntype X = P.a.b\n---\n1",
       {"error 3:14 [b] Key with name `b` was not found on type: `P.a`."}},
      {"a chain through a recursive type, a missing key",
       "type R = {a: R, b: String}\ntype X = R.a.a.c\n---\n1",
       {"error 2:16 [c] Key with name `c` was not found on type: `R`."}},
      // A key found among the written keys of a declared object needs the same name and no prefix
      // on either side; every other selection is checked on the declared value.
      {"a key written with a prefix, selected without one",
       "ns x http://example.com/x\ntype T = {x#a: String}\ntype A = T.a\n---\n1",
       {"error 3:12 [a] Key with name `a` was not found on type: `T`."}},
      {"a quoted key", "type T = {\"a b\": String, c: Number}\ntype A = T.\"a b\"\n---\n1", {}},
      {"a missing key of a large object",
       "type T = {a0: String, a1: String, a2: String, a3: String, a4: String, a5: String, a6: String, "
       "a7: String, a8: String, a9: String, a10: String, a11: String, a12: String, a13: String, "
       "a14: String, a15: String, a16: String}\ntype A = T.a9\ntype B = T.a17\n---\n1",
       {"error 3:12 [a17] Key with name `a17` was not found on type: `T`."}},
      // The navigator expands the last child it met first: the later directive's selection first.
      {"two selections, in the navigator's order",
       "type S = String\ntype P = {a: String}\ntype X = S.a\ntype Y = P.b\n---\n1",
       {"error 4:12 [b] Key with name `b` was not found on type: `P`.",
        "error 3:10 [S] Type selection is not allowed on type: `S`."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check(c.script), c.expected);
  }
}

// Each level unites two references to the level below: 2^40 paths down to the object, which the
// check walks once per reference target.
TEST_F(TypeSelectors, AUnionOfUnionsIsCheckedOncePerReference) {
  std::string script = "type A0 = {a: String}\ntype A1 = A0 | A0\n";
  for (int i = 2; i <= 40; ++i)
    script +=
        "type A" + std::to_string(i) + " = A" + std::to_string(i - 1) + " | A" + std::to_string(i - 1) + "\n";
  script += "type X = A40.b\n---\n1";
  const std::string missing = "error 42:14 [b] Key with name `b` was not found on type: `A0`.";
  EXPECT_EQ(check(script.c_str()), (Strings{missing, missing}));
}

// The same declaration met along several members is expanded as a repetition, not as a deeper
// level: the selection is the property's type.
TEST_F(TypeSelectors, SelectionsThroughRepeatedIntersectionsGiveThePropertyType) {
  for (const char* script :
       {"type T0 = {a: String}\ntype T1 = T0 & T0\ntype T2 = T1 & T1\ntype X = T2.a\n---\n1",
        "type T0 = {a: String}\ntype T1 = T0 & {b: Number}\ntype T2 = T1 & T1 & T0\n"
        "type X = T2.a\n---\n1"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(check(script), Strings{});
    ts::TarnelType* selected = selectedType();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->kind(), ts::TypeKind::StringType);
  }
}

// A module's selections are checked in the module's chain; its messages stay with the module.
TEST(TypeSelectorsInModules, AModuleSelectingAMissingKeyIsReported) {
  auto sources = std::make_shared<sdk::test::InMemorySources>(
      sdk::test::InMemorySources{{"zr/Core.zrl", "type String = ???"},
                                 {"zr/A.zrl", "type P = {a: String}\ntype Q = P.a\ntype R = P.b"}});
  auto lookup = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
      std::vector<std::shared_ptr<const sdk::ModuleSourceProvider>>{sources});
  DefaultModuleParsingPhasesManager manager(makeModuleLoaderManager(
      lookup, grammar::GrammarDocumentParser::module(), grammar::GrammarDocumentParser::script()));
  utils::Arena arena;
  ts::TypeStore requestTypes(arena);
  ts::TypeStoreScope open(requestTypes);
  ParsingContext& ctx = *ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), &manager);
  auto scoped = manager.scopeCheckModule(ast::NameIdentifier(u"zr::A"), ctx);
  ASSERT_TRUE(scoped.has_value());
  EXPECT_EQ(recorded(*scoped->messageCollector()),
            Strings{"error 3:12 [b] Key with name `b` was not found on type: `P`."});
  // The module's types were made by the module's own resolver, in its shared store.
  ASSERT_TRUE(scoped->hasResult());
  EXPECT_TRUE(ts::referenceResolverOf(*scoped->getResult().scope).isModuleResolver());
}

} // namespace
} // namespace korvane::parser::phase::test

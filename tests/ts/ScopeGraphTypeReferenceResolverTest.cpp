// Named types resolved through the scope graph of real scripts: one value per declaration, type
// arguments substituted and listed in the label, absent answers, concrete type parameters, module
// types converted once by the module's resolver (also from eight threads at once), namespace
// prefixes, and the two recursive shapes that must terminate.
#include "ts/ScopeGraphTypeReferenceResolver.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "ts/ScopedScriptSupport.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "parser/phase/TarnelResource.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/FunctionTypes.h"
#include "ts/Metadata.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeHelper.h"
#include "ts/TypeStore.h"

namespace korvane::ts {
namespace {

using test::u16;
using test::u8;
namespace ast = parser::ast;
namespace phase = parser::phase;

// One compilation of a script up to its scope graph, with a request store open.
class Request : public test_support::ScopedScript {
 public:
  using ScopedScript::ScopedScript;
  ScopeGraphTypeReferenceResolver& resolver() const { return referenceResolverOf(navigator()); }

  // The body of the directive converted with the script's resolver, and what it resolves to.
  TarnelType* body(std::string_view name) const {
    return TarnelType::apply(*directive(name).typeExpression, resolver());
  }
  TarnelType* target(std::string_view name) const {
    TarnelType* type = body(name);
    auto* reference = dyn_cast<ReferenceType>(type);
    return reference != nullptr ? reference->resolveType() : type;
  }
  // Each type reference node written with this name, in tree order.
  std::vector<const ast::TypeReferenceNode*> referencesNamed(std::string_view name) const {
    std::vector<const ast::TypeReferenceNode*> out;
    for (ast::AstNode* node : navigator().rootScope().astNavigator().allWithType<ast::TypeReferenceNode>()) {
      const auto* reference = ast::cast<ast::TypeReferenceNode>(node);
      if (reference->variable->name == u16(name))
        out.push_back(reference);
    }
    return out;
  }
};

class ScopeGraphTypeReferenceResolverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { context_ = new phase::RuntimeContext(); }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  std::unique_ptr<Request> request(const std::string& script) {
    auto r = std::make_unique<Request>(*context_, script);
    EXPECT_TRUE(r->ok()) << script << "\n" << r->errors();
    return r;
  }

  static phase::RuntimeContext* context_;
};
phase::RuntimeContext* ScopeGraphTypeReferenceResolverTest::context_ = nullptr;

TEST_F(ScopeGraphTypeReferenceResolverTest, ReferencesToOneDeclarationShareItsOneValue) {
  auto r = request("type S = String\n/** a list */\ntype L = {next?: L}\ntype A = L\ntype B = L\n---\n1");
  ASSERT_TRUE(r->ok());
  ScopeGraphTypeReferenceResolver& resolver = r->resolver();
  const auto names = r->referencesNamed("L");
  ASSERT_EQ(names.size(), 3u);
  TarnelType* first = resolver.resolveType(*names[1]->variable, nullptr);
  EXPECT_EQ(resolver.resolveType(*names[2]->variable, nullptr), first);
  EXPECT_EQ(resolver.resolveType(*names[0]->variable, nullptr), first);
  EXPECT_EQ(first->label(), std::optional<utils::TextView>(u"L"));
  ASSERT_EQ(first->metadata().size(), 1u);
  EXPECT_EQ(first->metadata()[0]->name, u"Documentation");
  // The inner mention stays a lazy reference until something asks for its target.
  const auto* inner = cast<SimpleReferenceType>(cast<ObjectType>(first)->properties[0]->value);
  EXPECT_EQ(static_cast<const CachedTypeRef*>(inner->typeRef)->cachedTarget(), nullptr);
  // The resolver's own operation answers the same entry whatever label is passed later.
  EXPECT_EQ(resolver.resolveType(*r->directive("L").typeExpression, u"other", std::nullopt), first);
  EXPECT_EQ(first->label(), std::optional<utils::TextView>(u"L"));
}

TEST_F(ScopeGraphTypeReferenceResolverTest, TypeArgumentsAreSubstitutedAndListedInBodyOrder) {
  auto r = request("type P<A, B> = {x: B, y: A}\ntype D<A> = {a: A, b: A}\ntype U<A, B> = {a: A}\n"
                   "type Q = P<String, Number>\ntype E = D<String>\ntype V = U<String, Number>\n---\n1");
  ASSERT_TRUE(r->ok());
  struct Case {
    const char* directive;
    const char* label;
    const char* printed;
  };
  const std::vector<Case> cases = {
      {"Q", "P<Number, String>", "{x: Number, y: String}"},
      {"E", "D<String, String>", "{a: String, b: String}"},
      {"V", "U<String>", "{ a: String }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directive);
    TarnelType* target = r->target(c.directive);
    EXPECT_EQ(u8(target->label().value_or(u"")), c.label);
    EXPECT_EQ(u8(target->toString(false, false)), c.printed);
  }
  // The declared value itself is untouched.
  TarnelType* declared =
      r->resolver().resolveType(*r->directive("P").typeExpression, std::nullopt, std::nullopt);
  EXPECT_EQ(declared->label(), std::optional<utils::TextView>(u"P"));
}

TEST_F(ScopeGraphTypeReferenceResolverTest, NamesThatLeadToNoFittingTypeAnswerNothing) {
  auto r = request("type P<A, B> = {x: B, y: A}\ntype S = String\ntype Q = P<String, Number>\ntype T = S\n"
                   "var v = 1\nfun f() = 1\n---\n[v, f()]");
  ASSERT_TRUE(r->ok());
  ScopeGraphTypeReferenceResolver& resolver = r->resolver();
  TypeList one{StringType::create()};
  const ast::NameIdentifier& generic = *r->referencesNamed("P")[0]->variable;
  const ast::NameIdentifier& plain = *r->referencesNamed("S")[0]->variable;
  EXPECT_EQ(resolver.resolveType(generic, &one), nullptr) << "one argument for two parameters";
  EXPECT_EQ(resolver.resolveType(plain, &one), nullptr) << "arguments for a type without parameters";
  ASSERT_NE(resolver.resolveType(generic, nullptr), nullptr);

  // Names declared by a variable or a function, and a name outside the tree.
  std::vector<const ast::NameIdentifier*> values;
  for (ast::AstNode* node :
       r->navigator().rootScope().astNavigator().allWithType<ast::VariableReferenceNode>())
    values.push_back(ast::cast<ast::VariableReferenceNode>(node)->variable);
  ASSERT_EQ(values.size(), 2u);
  for (const ast::NameIdentifier* name : values)
    EXPECT_EQ(resolver.resolveType(*name, nullptr), nullptr);
  EXPECT_EQ(resolver.resolveType(ast::NameIdentifier(u"Nope"), nullptr), nullptr);

  // Through a lazy reference the absent answer is Any.
  SimpleReferenceType* lazy =
      SimpleReferenceType::create(&generic, &one, DefaultTypeReference::create(&generic, &one, &resolver));
  EXPECT_EQ(lazy->resolveType()->kind(), TypeKind::AnyType);
}

TEST_F(ScopeGraphTypeReferenceResolverTest, ATypeParameterNameResolvesToOneConcreteCopyPerResolver) {
  auto r = request("fun f<T>(x: T, y: T): T = x\n---\n1");
  ASSERT_TRUE(r->ok());
  const auto names = r->referencesNamed("T");
  ASSERT_EQ(names.size(), 3u);
  ScopeGraphTypeReferenceResolver& resolver = r->resolver();
  auto* concrete = dyn_cast<TypeParameter>(resolver.resolveType(*names[0]->variable, nullptr));
  ASSERT_NE(concrete, nullptr);
  ASSERT_TRUE(concrete->instanceId.has_value());
  EXPECT_GE(*concrete->instanceId, 1);
  EXPECT_EQ(resolver.resolveType(*names[1]->variable, nullptr), concrete);
  EXPECT_EQ(resolver.resolveType(*names[2]->variable, nullptr), concrete);

  // Its abstract parameter is the declared one, without id; the copy of a copy is itself.
  auto* abstract = cast<TypeParameter>(resolver.toAbstractType(concrete));
  EXPECT_NE(abstract, concrete);
  EXPECT_FALSE(abstract->instanceId.has_value());
  EXPECT_EQ(resolver.getConcreteTypeOf(abstract), concrete);
  EXPECT_EQ(resolver.getConcreteTypeOf(concrete), concrete);

  // Another resolver over the same tree has a copy of its own with another id.
  ScopeGraphTypeReferenceResolver fresh(r->navigator());
  auto* other = dyn_cast<TypeParameter>(fresh.resolveType(*names[0]->variable, nullptr));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, concrete);
  EXPECT_NE(other->instanceId, concrete->instanceId);
}

TEST_F(ScopeGraphTypeReferenceResolverTest, AModuleTypeIsConvertedOnceByTheModulesResolverForEveryRequest) {
  TarnelType* seen = nullptr;
  for (int round = 0; round < 2; ++round) {
    auto r = request("type R = Result\ntype S = Result<String, Number>\n---\n1");
    ASSERT_TRUE(r->ok());
    const auto names = r->referencesNamed("Result");
    ASSERT_EQ(names.size(), 2u);
    std::optional<scope::Reference> reference = r->navigator().resolveVariable(*names[0]->variable);
    ASSERT_TRUE(reference.has_value());
    ScopeGraphTypeReferenceResolver& core = referenceResolverOf(*reference->scope);
    EXPECT_NE(&core, &r->resolver());
    EXPECT_TRUE(core.isModuleResolver());
    EXPECT_FALSE(r->resolver().isModuleResolver());
    TarnelType* value = r->resolver().resolveType(*names[0]->variable, nullptr);
    EXPECT_EQ(value->store().kind(), TypeStore::Kind::Shared);
    if (seen != nullptr) {
      EXPECT_EQ(value, seen);
    }
    seen = value;

    // With arguments: built in the asking request's store, the module value unchanged.
    TarnelType* instance = r->target("S");
    EXPECT_TRUE(instance->store().isRequest());
    EXPECT_EQ(u8(instance->label().value_or(u"")), "Result<String, Number>");
    EXPECT_EQ(value->label(), std::optional<utils::TextView>(u"Result"));
  }
}

TEST_F(ScopeGraphTypeReferenceResolverTest, NamespacePrefixesResolveToTheirDirectivesUri) {
  auto r = request("ns a http://a.example\nvar b = 1\ntype N = {a#x: String, b#y: String}\n---\n1");
  ASSERT_TRUE(r->ok());
  const auto* object = cast<ObjectType>(r->body("N"));
  const auto ns = [&](int i) {
    return cast<NameType>(cast<KeyType>(object->properties[i]->key)->name)->value->ns;
  };
  EXPECT_EQ(ns(0), std::optional<utils::Text>(u"http://a.example"));
  // A prefix that names no namespace directive, and one that does not resolve at all.
  EXPECT_EQ(ns(1), std::nullopt);
  ast::NameIdentifier stranger(u"a");
  ast::NamespaceNode outside(&stranger);
  EXPECT_EQ(r->resolver().resolveNamespace(outside), std::nullopt);
}

TEST_F(ScopeGraphTypeReferenceResolverTest, RecursiveShapesTerminate) {
  auto r = request("type L<X> = {v: X, next?: L<X>}\ntype A = L<String>\ntype B = L<String>\n"
                   "fun f<T <: Array<T>>(x: T) = x\n---\n1");
  ASSERT_TRUE(r->ok());
  // A recursive generic: every level is the same instantiation, so relations close the cycle.
  TarnelType* a = r->target("A");
  TarnelType* b = r->target("B");
  DoubleRecursionDetector<bool> detector = TypeHelper::createEqualityDetector();
  EXPECT_TRUE(TypeHelper::instance().areEqualStructurally(a, b, detector, false, false));
  const auto* next = cast<ReferenceType>(cast<ObjectType>(a)->properties[1]->value);
  EXPECT_TRUE(next->resolveType()->equals(a));
  EXPECT_EQ(cast<ObjectType>(next->resolveType())->properties, cast<ObjectType>(a)->properties);

  // A bound that names its own parameter.
  const auto names = r->referencesNamed("T");
  ASSERT_EQ(names.size(), 2u);
  auto* t = dyn_cast<TypeParameter>(r->resolver().resolveType(*names[1]->variable, nullptr));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->top, nullptr);
  EXPECT_EQ(t->top->kind(), TypeKind::ArrayType);
  EXPECT_EQ(r->resolver().resolveType(*names[0]->variable, nullptr), t);
  EXPECT_FALSE(t->toString().empty());
}

TEST_F(ScopeGraphTypeReferenceResolverTest, ReturnTypesResolveThroughTheConversion) {
  auto r = request(
      "type Label = String\nfun typed(): Label = \"a\"\nfun dynamic(): ? = 1\nfun plain() = 1\n---\n1");
  ASSERT_TRUE(r->ok());
  // The function literal of each declared function, by name.
  const auto literal = [&](std::string_view name) -> const ast::FunctionNode& {
    for (ast::AstNode* node :
         r->navigator().rootScope().astNavigator().allWithType<ast::FunctionDirectiveNode>()) {
      const auto* directive = ast::cast<ast::FunctionDirectiveNode>(node);
      if (directive->variable->name == u16(name))
        return *ast::cast<ast::FunctionNode>(directive->literal);
    }
    throw std::logic_error("no function " + std::string(name));
  };
  TarnelType* typed = FunctionTypeHelper::resolveReturnType(literal("typed"), r->navigator());
  ASSERT_NE(typed, nullptr);
  ASSERT_EQ(typed->kind(), TypeKind::SimpleReferenceType);
  EXPECT_EQ(cast<ReferenceType>(typed)->resolveType()->kind(), TypeKind::StringType);
  EXPECT_EQ(FunctionTypeHelper::resolveReturnType(literal("dynamic"), r->navigator()), nullptr);
  EXPECT_EQ(FunctionTypeHelper::resolveReturnType(literal("plain"), r->navigator()), nullptr);
}

// Eight threads, each a request of its own on one fresh runtime context, resolve zr::Core's
// Result<T, E> at once: the module's value is converted once and every thread sees that value.
TEST(ScopeGraphTypeReferenceResolverThreads, EightThreadsShareOneConvertedModuleType) {
  constexpr int THREADS = 8;
  phase::RuntimeContext context;
  std::vector<TarnelType*> seen(THREADS, nullptr);
  std::vector<std::string> labels(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      Request r(context, "type R = Result\ntype S = Result<String, Number>\n---\n1");
      if (!r.ok())
        return;
      const auto names = r.referencesNamed("Result");
      if (names.empty())
        return;
      seen[t] = r.resolver().resolveType(*names[0]->variable, nullptr);
      labels[t] = u8(r.target("S")->label().value_or(u""));
      (void)r.target("S")->toString();
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < THREADS; ++t) {
    SCOPED_TRACE(t);
    ASSERT_NE(seen[t], nullptr);
    EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(labels[t], "Result<String, Number>");
  }
}

} // namespace
} // namespace korvane::ts

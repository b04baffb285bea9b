// The type-parameter checker through the script chain, with the grammar and the standard library:
// argument lists completed (Any for an unbounded parameter, the re-qualified bound for a bounded
// one), the two errors, what is let through, the rebuilt node-to-scope map, and the guarantee that a
// shared module tree is never written into.
#include <algorithm>
#include <string>
#include <vector>

#include "parser/MappingParser.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/TypeParameterCheckerPhase.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"

namespace korvane::parser::phase::test {
namespace {

using ast::TypeReferenceNode;

// A type reference as text: the name, then the arguments in angle brackets; an argument the
// compiler injected is followed by "!". Other type nodes print as "#" and their class name.
std::string typeText(const ast::AstNode* node) {
  const auto* ref = ast::dyn_cast<TypeReferenceNode>(node);
  if (ref == nullptr)
    return "#" + std::string(node->className());
  std::string out = u8(ref->variable->name);
  if (node->hasAnnotation<annotation::InjectedNodeAnnotation>())
    out += "!";
  if (!ref->typeArguments)
    return out;
  out += "<";
  for (size_t i = 0; i < ref->typeArguments->size(); ++i)
    out += (i > 0 ? ", " : "") + typeText((*ref->typeArguments)[i]);
  return out + ">";
}

// The declared type of the first parameter of the script's function f.
TypeReferenceNode* parameterTypeOfF(const ScopeGraphResult& result) {
  const auto* document = ast::cast<ast::DocumentNode>(result.astNode);
  for (ast::AstNode* d : document->header->directives) {
    const auto* fun = ast::dyn_cast<ast::FunctionDirectiveNode>(d);
    if (fun == nullptr || fun->variable->name != u"f")
      continue;
    const auto* literal = ast::cast<ast::FunctionNode>(fun->literal);
    return ast::dyn_cast<TypeReferenceNode>(literal->params->paramList.at(0)->wtype);
  }
  ADD_FAILURE() << "no function f";
  return nullptr;
}

LibraryPipeline& pipeline() {
  static LibraryPipeline shared;
  return shared;
}

struct CompletionCase {
  const char* header;
  const char* completed; // typeText of f's parameter type
};

TEST(TypeParameterChecker, CompletesOmittedArgumentsAndLeavesTheRestAsWritten) {
  const CompletionCase cases[] = {
      {"fun f(a: Array) = a", "Array<Any!>"},
      {"fun f(a: Pair) = a", "Pair<Any!, Any!>"},
      {"fun f(a: Array<Pair>) = a", "Array<Pair<Any!, Any!>>"},
      {"fun f(a: Pair<Array, Dictionary>) = a", "Pair<Array<Any!>, Dictionary<Any!>>"},
      {"fun f(a: Array<String>) = a", "Array<String>"},
      {"fun f(a: Pair<Number, Array<Null>>) = a", "Pair<Number, Array<Null>>"},
      {"fun f(a: String) = a", "String"},
      {"fun f<T>(a: T) = a", "T"},
      {"type Box<T <: Array> = {v: T}\nfun f(a: Box) = a", "Box<zr::Core::Array>"},
      {"type Opt<T <: String | Number> = {v: T}\nfun f(a: Opt) = a", "Opt<#UnionTypeNode>"},
      {"var inserted_Tarnel_Fake_Variable_______ = 1\nfun f(a: inserted_Tarnel_Fake_Variable_______) = a",
       "inserted_Tarnel_Fake_Variable_______"},
      // Types bounded by themselves: the bound's own reference to the type stays finite.
      {"type A<T <: A<A>> = {v: T}\nfun f(a: A) = a", "A<anonymous::A<A<Any!>>>"},
      {"type L<T <: Array<L> | String> = {v: T}\nfun f(a: L) = a", "L<#UnionTypeNode>"},
      {"type P<T <: Q> = {v: T}\ntype Q<U <: Array<P>> = {w: U}\nfun f(a: P) = a", "P<anonymous::Q>"},
  };
  for (const CompletionCase& c : cases) {
    SCOPED_TRACE(c.header);
    auto result = pipeline().compile(std::string(c.header) + "\n---\n1");
    EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
    ASSERT_TRUE(result.hasResult());
    EXPECT_EQ(typeText(parameterTypeOfF(result.getResult())), c.completed);
  }
}

TEST(TypeParameterChecker, ReportsReferencesToOtherDeclarationsAndWrongArgumentCounts) {
  const std::pair<const char*, const char*> cases[] = {
      {"var x = 1\nfun f(a: x) = a",
       "error 2:10 [x] Type Reference `x` should reference a Type Directive but got: `VarDirective`."},
      {"fun g() = 1\nfun f(a: g) = a",
       "error 2:10 [g] Type Reference `g` should reference a Type Directive but got: `FunctionDirectiveNode`."},
      {"fun f(b) = b as b",
       "error 1:17 [b] Type Reference `b` should reference a Type Directive but got: `FunctionParameter`."},
      {"fun f(a: Array<String, Number>) = a",
       "error 1:10 [Array<String, Number>] Too many type parameters specified for `Array` expecting 1 but was 2."},
      {"fun f(a: Pair<String>) = a",
       "error 1:10 [Pair<String>] Not enough type parameters specified for `Pair` expecting 2 but was 1."},
      {"fun f(a: String<Number>) = a",
       "error 1:10 [String<Number>] Too many type parameters specified for `String` expecting 0 but was 1."},
      {"fun f<T>(a: T<String>) = a",
       "error 1:13 [T<String>] Too many type parameters specified for `T` expecting 0 but was 1."},
  };
  for (const auto& [header, message] : cases) {
    SCOPED_TRACE(header);
    auto result = pipeline().compile(std::string(header) + "\n---\n1");
    EXPECT_EQ(pipeline().messages(), std::vector<std::string>{message});
    EXPECT_FALSE(result.hasResult());
  }
}

TEST(TypeParameterChecker, EveryInjectedAnyIsANewUnlocatedNodeOutsideTheScopeMap) {
  auto result = pipeline().compile("fun f(a: Pair) = a\n---\n1");
  ASSERT_TRUE(result.hasResult());
  const TypeReferenceNode* pair = parameterTypeOfF(result.getResult());
  ASSERT_TRUE(pair->typeArguments.has_value());
  ASSERT_EQ(pair->typeArguments->size(), 2u);
  const ast::AstNode* left = (*pair->typeArguments)[0];
  const ast::AstNode* right = (*pair->typeArguments)[1];
  EXPECT_NE(left, right);
  for (const ast::AstNode* any : {left, right}) {
    const auto* ref = ast::cast<TypeReferenceNode>(any);
    EXPECT_EQ(ref->storedLocation(), nullptr);
    EXPECT_FALSE(ref->variable->hasAnnotation<annotation::InjectedNodeAnnotation>());
    EXPECT_EQ(ref->variable->loader, std::nullopt);
    // No bound was re-qualified, so the map was not rebuilt: the new names have no scope.
    EXPECT_EQ(result.getResult().scope->scopeOf(ref->variable), nullptr);
  }
}

// The core module's `DataFormat<ReaderSettings <: Settings, WriterSettings <: Settings>`: both
// arguments are the bound, named after the module; the map is rebuilt, so the new names resolve;
// the cached module tree is left exactly as it was.
TEST(TypeParameterChecker, BoundsOfAnImportedTypeAreQualifiedWithTheirModule) {
  utils::Arena arena;
  ParsingContext& asking =
      *ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), &pipeline().manager());
  auto module =
      pipeline().manager().scopeCheckModule(ast::NameIdentifier(u"zr::extension::DataFormat"), asking);
  ASSERT_TRUE(module.has_value() && module->hasResult());
  const ast::AstNode* moduleTree = module->getResult().astNode;
  const utils::Text before = moduleTree->toString();

  auto result =
      pipeline().compile("import * from zr::extension::DataFormat\nfun f(a: DataFormat) = a\n---\n1");
  EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
  ASSERT_TRUE(result.hasResult());
  const TypeReferenceNode* type = parameterTypeOfF(result.getResult());
  EXPECT_EQ(typeText(type),
            "DataFormat<zr::extension::DataFormat::Settings, zr::extension::DataFormat::Settings>");
  const auto* first = ast::cast<TypeReferenceNode>(type->typeArguments->at(0));
  EXPECT_NE(first, type->typeArguments->at(1));
  EXPECT_EQ(first->annotations().size(), 0u);
  ASSERT_NE(result.getResult().scope->scopeOf(first->variable), nullptr);
  auto settings = result.getResult().scope->resolveVariable(*first->variable);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->fqnReferenceName(), u"zr::extension::DataFormat::Settings");
  EXPECT_EQ(moduleTree->toString(), before);
}

TEST(TypeParameterChecker, AnUnresolvedNameIsLeftToTheScopeGraph) {
  auto result = pipeline().compile("fun f(a: Array) = a\n---\n1");
  ASSERT_TRUE(result.hasResult());
  const scope::VariableScope& root = result.getResult().scope->rootScope();
  ParsingContext& ctx = pipeline().last();
  for (bool withArguments : {false, true}) {
    auto* nowhere = ctx.arena().make<TypeReferenceNode>(
        ctx.arena().make<ast::NameIdentifier>(u"Nowhere"),
        withArguments ? std::optional<ast::TypeNodeList>(ast::TypeNodeList{}) : std::nullopt, nullptr,
        nullptr);
    EXPECT_FALSE(TypeParameterCheckerPhase::injectTypeParametersOnTypeReferenceNode(ctx.nameIdentifier(),
                                                                                    root, *nowhere, ctx));
    EXPECT_EQ(nowhere->typeArguments.has_value(), withArguments);
  }
  EXPECT_FALSE(ctx.messageCollector().hasErrors());
}

// Within the compiled tree a bound's own argument nodes are completed in place and shared by the
// argument built from the bound.
TEST(TypeParameterChecker, BoundsOfTheUnitsOwnTypesShareTheirArguments) {
  auto result = pipeline().compile("type Box<T <: Array<Pair>> = {v: T}\nfun f(a: Box) = a\n---\n1");
  EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
  ASSERT_TRUE(result.hasResult());
  const TypeReferenceNode* box = parameterTypeOfF(result.getResult());
  EXPECT_EQ(typeText(box), "Box<zr::Core::Array<Pair<Any!, Any!>>>");
  const auto* document = ast::cast<ast::DocumentNode>(result.getResult().astNode);
  const auto* declaration = ast::cast<ast::TypeDirective>(document->header->directives.at(0));
  const auto* bound =
      ast::cast<TypeReferenceNode>(declaration->typeParametersListNode->typeParameters.at(0)->base);
  EXPECT_EQ(ast::cast<TypeReferenceNode>(box->typeArguments->at(0))->typeArguments->at(0),
            bound->typeArguments->at(0));
}

// The bound of the first type parameter of the script's type directive `name`.
const TypeReferenceNode* boundOf(const ScopeGraphResult& result, const char16_t* name) {
  const auto* document = ast::cast<ast::DocumentNode>(result.astNode);
  for (ast::AstNode* d : document->header->directives) {
    const auto* type = ast::dyn_cast<ast::TypeDirective>(d);
    if (type != nullptr && type->variable->name == name)
      return ast::dyn_cast<TypeReferenceNode>(type->typeParametersListNode->typeParameters.at(0)->base);
  }
  ADD_FAILURE() << "no type directive";
  return nullptr;
}

// f comes first, so its reference is completed last, when G0's bound already holds an argument
// built from G1's bound before that bound was completed (an unqualified G2 without arguments). The
// argument built for f completes a copy of that G2: the bound of G0 reads as it did.
TEST(TypeParameterChecker, CompletingAReferenceLeavesTheBoundsItWasBuiltFromAsTheyWere) {
  auto result = pipeline().compile("fun f(a: G0) = a\n"
                                   "type G2<C <: String> = {c: C}\n"
                                   "type G1<B <: G2> = {b: B}\n"
                                   "type G0<A <: G1> = {a: A}\n---\n1");
  EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
  ASSERT_TRUE(result.hasResult());
  EXPECT_EQ(typeText(parameterTypeOfF(result.getResult())),
            "G0<anonymous::G1<anonymous::G2<zr::Core::String>>>");
  const TypeReferenceNode* bound = boundOf(result.getResult(), u"G0");
  EXPECT_EQ(typeText(bound), "G1<anonymous::G2>");
  const auto* built =
      ast::cast<TypeReferenceNode>(parameterTypeOfF(result.getResult())->typeArguments->at(0));
  EXPECT_NE(built->typeArguments->at(0), bound->typeArguments->at(0));
}

// The nodes a walk over the tree meets (a node held in several places once per place), counted up
// to `limit`.
size_t nodesMet(const ast::AstNode* root, size_t limit) {
  ast::NodeList stack{const_cast<ast::AstNode*>(root)};
  size_t met = 0;
  while (!stack.empty() && met < limit) {
    const ast::AstNode* node = stack.back();
    stack.pop_back();
    if (node == nullptr)
      continue;
    ++met;
    node->appendChildren(stack);
  }
  return met;
}

// Chains of generic types each bounded by the next: each reference's arguments are built from
// bounds whose own arguments were built the same way, so written out in full they double with
// every declaration. Whatever the order of the declarations and the form of the bound, a walk over
// the completed tree meets a number of nodes in proportion to the script.
TEST(TypeParameterChecker, ChainsOfBoundedTypesKeepTheTreeInProportionToTheScript) {
  struct Chain {
    const char* name;
    const char* parameters; // with $ for the next declaration's name
    bool reversed;          // declared from the last to the first
    const char* completed;  // how f's parameter type begins (the bounds as written, past a size)
  };
  const Chain chains[] = {
      {"two parameters, each bounded by the next", "<A <: $, B <: $>", false,
       "G0<anonymous::G1<anonymous::G2<"},
      {"the same declared from the end", "<A <: $, B <: $>", true,
       "G0<anonymous::G1<anonymous::G2, anonymous::G2>, anonymous::G1<anonymous::G2, anonymous::G2>>"},
      {"a bound naming the next twice", "<A <: Pair<$, $>>", false, "G0<zr::Core::Pair<G1, G1>>"},
      {"the same declared from the end", "<A <: Pair<$, $>>", true,
       "G0<zr::Core::Pair<G1<zr::Core::Pair<G2<"},
      {"bounds that are unions", "<A <: $ | String, B <: $ | String>", false,
       "G0<#UnionTypeNode, #UnionTypeNode>"},
  };
  constexpr int kDeclarations = 64;
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    std::vector<std::string> lines;
    for (int i = 0; i < kDeclarations; ++i) {
      std::string parameters = chain.parameters;
      for (size_t at = parameters.find('$'); at != std::string::npos; at = parameters.find('$'))
        parameters.replace(at, 1, "G" + std::to_string(i + 1));
      lines.push_back("type G" + std::to_string(i) + parameters + " = {a: A}");
    }
    lines.push_back("type G" + std::to_string(kDeclarations) + " = {z: String}");
    if (chain.reversed)
      std::reverse(lines.begin(), lines.end());
    // f first: its reference is completed last, from bounds completed before it.
    std::string script = "fun f(a: G0) = a\n";
    for (const std::string& line : lines)
      script += line + "\n";
    script += "---\n1";

    auto result = pipeline().compile(script);
    EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
    ASSERT_TRUE(result.hasResult());
    const std::string completed = typeText(parameterTypeOfF(result.getResult()));
    EXPECT_EQ(completed.rfind(chain.completed, 0), 0u) << completed.substr(0, 200);
    const size_t limit = 20 * script.size();
    const size_t met = nodesMet(result.getResult().astNode, limit);
    EXPECT_LT(met, limit);
  }
}

// A module published without its own type references completed: lib::Boxes declares
// `Box<T <: Array<Pair>>`, and its `Pair` has no arguments. The checker of a script completes a copy
// of that `Pair`; the shared tree stays as it was published.
class UncompletedModuleManager final : public ModuleParsingPhasesManager {
 public:
  UncompletedModuleManager(ModuleParsingPhasesManager& library, const char* text) : library_(library) {
    ParsingContext& ctx = *ParsingContext::apply(arena_, name_, this);
    auto* resource = arena_.make<TarnelResource>(u"lib/Boxes.zrl", u16(text));
    ParsingContentInput& input = makeParsingContentInput(*resource, ctx);
    ast::AstNode* root = grammar::GrammarDocumentParser::module().parse(input, ctx).root;
    auto canonical =
        ModuleParser::canonicalPhasePhases()->call(*arena_.make<ParsingResult>(input, *root), ctx);
    EXPECT_EQ(recorded(ctx.messageCollector()), std::vector<std::string>{});
    canonical.getResult().dummyScopesNavigator->prepare();
    const scope::ScopesNavigator& graph = buildScopeGraph(*root, ctx);
    graph.prepare();
    ast::AstNodeHelper::freezeTree(root);
    tree = root;
    parsed_.emplace(canonical);
    scoped_.emplace(PhaseResult<ScopeGraphResult>::of(*arena_.make<ScopeGraphResult>(input, *root, graph),
                                                      &ctx.messageCollector()));
  }
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>>
  parseModule(const ast::NameIdentifier& name, ParsingContext& ctx) override {
    return name.equals(&name_) ? parsed_ : library_.parseModule(name, ctx);
  }
  std::optional<PhaseResult<ScopeGraphResult>> scopeCheckModule(const ast::NameIdentifier& name,
                                                                ParsingContext& ctx) override {
    return name.equals(&name_) ? scoped_ : library_.scopeCheckModule(name, ctx);
  }

  ast::AstNode* tree = nullptr;

 private:
  ModuleParsingPhasesManager& library_;
  utils::Arena arena_;
  const ast::NameIdentifier name_{u"lib::Boxes"};
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> parsed_;
  std::optional<PhaseResult<ScopeGraphResult>> scoped_;
};

TEST(TypeParameterChecker, NeverWritesIntoASharedModuleTree) {
  UncompletedModuleManager boxes(pipeline().manager(), "%zr 2.0\ntype Box<T <: Array<Pair>> = {v: T}\n");
  const ast::TypeDirective* declaration = nullptr;
  for (ast::DirectiveNode* d : ast::cast<ast::ModuleNode>(boxes.tree)->elements)
    if (auto* type = ast::dyn_cast<ast::TypeDirective>(d))
      declaration = type;
  ASSERT_NE(declaration, nullptr);
  const auto* bound =
      ast::cast<TypeReferenceNode>(declaration->typeParametersListNode->typeParameters.at(0)->base);
  ASSERT_EQ(typeText(bound), "Array<Pair>");
  const utils::Text before = boxes.tree->toString();

  auto result = pipeline().compileWith(boxes, "import * from lib::Boxes\nfun f(a: Box) = a\n---\n1");
  EXPECT_EQ(pipeline().messages(), std::vector<std::string>{});
  ASSERT_TRUE(result.hasResult());
  EXPECT_EQ(typeText(parameterTypeOfF(result.getResult())), "Box<zr::Core::Array<Pair<Any!, Any!>>>");
  EXPECT_EQ(typeText(bound), "Array<Pair>");
  EXPECT_EQ(boxes.tree->toString(), before);
}

} // namespace
} // namespace korvane::parser::phase::test

// The scope-graph phases in the script chain: unresolved references, the provisional graph, and
// imported modules whose messages reach the script through the context.
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/ParsingMessages.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;

// The occurrence counts from 0 and includes matches inside other words. In "var a = 1\n---\n[a]"
// the letter is found in var, in the declaration and in the array, so the use in the array is
// number 2.
AstNode* ref(TreeBuilder& b, std::string_view name, int occurrence) {
  return b.make<VariableReferenceNode>(b.at(b.name(name), name, occurrence));
}
DocumentNode* document(TreeBuilder& b, std::vector<DirectiveNode*> directives, AstNode* body) {
  return b.make<DocumentNode>(b.make<HeaderNode>(std::move(directives)), body);
}
// The fragment is the source text of the whole directive and sets its location; the name is
// located separately. The value is the number 1 whatever the fragment says.
VarDirective* var(TreeBuilder& b, std::string_view name, std::string_view fragment) {
  return b.at(
      b.make<VarDirective>(b.at(b.name(name), name), b.make<NumberNode>(u"1"), nullptr, CodeAnnotations{}),
      fragment);
}

// A module manager holding zr::Core and one module, zr::M, that declares `m`; the outcome of zr::M
// may carry an error.
class OneModuleManager final : public ModuleParsingPhasesManager {
 public:
  // Prepares both outcomes once, and later requests return the stored ones. They share one
  // collector, so parsing and scope checking the module lead to the same messages.
  explicit OneModuleManager(bool failed) {
    ParsingContext& ctx = *ParsingContext::apply(arena_, name_, nullptr);
    auto* declared = arena_.make<VarDirective>(arena_.make<NameIdentifier>(u"m"),
                                               arena_.make<NumberNode>(u"1"), nullptr, CodeAnnotations{});
    // The module node points to the member name_, not to a copy in the arena, so the tree is
    // usable only as long as this manager lives.
    auto* root = arena_.make<ModuleNode>(&name_, std::vector<DirectiveNode*>{declared});
    auto* resource = arena_.make<TarnelResource>(u"zr/M.zrl", u"var m = 1");
    auto* input = arena_.make<ParsingContentInput>(*resource, name_);
    if (failed) {
      ctx.messageCollector().error(arena_.make<DuplicatedVariableMessage>(u"broken"),
                                   location::TarnelLocation::unknown());
      // A failed module has an error and no value, and no scope graph is built for it.
      outcome_.emplace(PhaseResult<ScopeGraphResult>::none(&ctx.messageCollector()));
    } else {
      ctx.messageCollector().warning(arena_.make<DuplicatedVariableMessage>(u"noted"),
                                     location::TarnelLocation::unknown());
      // One graph serves both outcomes, the parsed one and the scope-checked one.
      const scope::ScopesNavigator& graph = buildScopeGraph(*root, ctx);
      outcome_.emplace(PhaseResult<ScopeGraphResult>::of(*arena_.make<ScopeGraphResult>(*input, *root, graph),
                                                         &ctx.messageCollector()));
      parsed_.emplace(PhaseResult<ParsingResultWithDummyScopeNavigator>::of(
          *arena_.make<ParsingResultWithDummyScopeNavigator>(*input, *root, graph), &ctx.messageCollector()));
    }
    // True only for the failed module. It gets a result without value, which says that the module
    // is known but broken; std::nullopt is kept for names this manager does not know.
    if (!parsed_)
      parsed_.emplace(PhaseResult<ParsingResultWithDummyScopeNavigator>::none(&ctx.messageCollector()));
  }
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> parseModule(const NameIdentifier& name,
                                                                               ParsingContext& ctx) override {
    // zr::Core is answered first and returns before the counter is raised, so the tests can expect
    // exact counts. Other names are counted before they are compared.
    if (name.equals(NameIdentifier::CORE_MODULE()))
      return core_.parseModule(name, ctx);
    ++parsed;
    if (!name.equals(&name_))
      return std::nullopt;
    return parsed_;
  }
  std::optional<PhaseResult<ScopeGraphResult>> scopeCheckModule(const NameIdentifier& name,
                                                                ParsingContext& ctx) override {
    if (name.equals(NameIdentifier::CORE_MODULE()))
      return core_.scopeCheckModule(name, ctx);
    ++asked;
    if (!name.equals(&name_))
      return std::nullopt;
    return outcome_;
  }
  // How often zr::M was asked for; zr::Core, which every script imports, is not counted.
  int asked = 0;
  int parsed = 0;

 private:
  CoreModuleManager core_;
  utils::Arena arena_;
  NameIdentifier name_{u"zr::M"};
  std::optional<PhaseResult<ScopeGraphResult>> outcome_;
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> parsed_;
};

class ScopeGraphPhases : public PipelineFixture {
 protected:
  // Like runScriptWith in the base fixture, but with the chain that goes on to the scope graph.
  // The document parser is kept in parsers_ because MappingParser is built over it and the fixture
  // has to keep it alive.
  PhaseResult<ScopeGraphResult> runWhole(std::string_view source,
                                         std::function<AstNode*(TreeBuilder&)> build) {
    parsers_.push_back(std::make_unique<FakeDocumentParser>(
        [build](TreeBuilder& b) { return DocumentParser::Outcome::tree(build(b)); }));
    MappingParser parser(*parsers_.back());
    auto chain = parser.scopePhase();
    resource_ = arena_.make<TarnelResource>(u"anonymous", u16(source));
    return MappingParser::parse(*chain, *resource_, *ctx_);
  }
  PhaseResult<ScopeGraphResult> runImporting(ModuleParsingPhasesManager& manager) {
    // Replaces the fixture's context with one over the given manager, so recorded() afterwards
    // reads the messages of this run. The manager has to outlive the run.
    ctx_ = ParsingContext::apply(arena_, *NameIdentifier::ANONYMOUS_NAME(), &manager);
    return runWhole("import * from zr::M\n---\n[m]", [](TreeBuilder& b) {
      auto* all = b.make<ImportedElements>(
          std::vector<ImportedElement*>{b.make<ImportedElement>(b.name("*"), nullptr)});
      auto* import = b.at(
          b.make<ImportDirective>(b.make<ImportedElement>(b.name("zr::M"), nullptr), all, CodeAnnotations{}),
          "import * from zr::M");
      return document(b, {import}, b.make<ArrayNode>(NodeList{ref(b, "m", 0)}));
    });
  }
};

TEST_F(ScopeGraphPhases, AScriptWhoseNamesResolveGetsItsGraph) {
  AstNode* root = nullptr;
  auto result = runWhole("var a = 1\n---\n[a]", [&root](TreeBuilder& b) {
    // Also stored outside the lambda, because the test later compares this pointer with the
    // result's tree and with the root scope's node.
    root = document(b, {var(b, "a", "var a = 1")}, b.make<ArrayNode>(NodeList{ref(b, "a", 2)}));
    return root;
  });
  ASSERT_TRUE(result.hasResult());
  EXPECT_EQ(result.getResult().astNode, root);
  ASSERT_NE(result.getResult().scope, nullptr);
  EXPECT_EQ(result.getResult().scope->rootScope().astNode(), root);
  EXPECT_EQ(recorded(), Strings{});
}

TEST_F(ScopeGraphPhases, EveryUseOfAnUnresolvedNameIsReported) {
  auto build = [](TreeBuilder& b) {
    return document(b, {}, b.make<ArrayNode>(NodeList{ref(b, "x", 0), ref(b, "x", 1)}));
  };
  // In "[x, x]" the names start at indexes 1 and 4, which are columns 2 and 5. Two entries are
  // expected because reports are made per use and not per name.
  const Strings expected{"error 1:2 [x] Unable to resolve reference of: `x`.",
                         "error 1:5 [x] Unable to resolve reference of: `x`."};
  // The phase still yields the graph...
  auto canonical = runScript("[x, x]", build);
  ASSERT_TRUE(canonical.hasResult());
  // Calls the phase directly, outside a chain. It records two errors and still returns its graph,
  // so stopping is left to the chaining rule.
  EXPECT_TRUE(ScopeGraphPhase().call(canonical.getResult(), *ctx_).hasResult());
  EXPECT_EQ(recorded(), expected);
  // ...and in the script chain the stopping rule ends the chain after it.
  ctx_ = newContext();
  // Runs under a fresh context; with the earlier one, the two errors already recorded would be
  // counted again.
  EXPECT_FALSE(runWhole("[x, x]", build).hasResult());
  EXPECT_EQ(recorded(), expected);
}

TEST_F(ScopeGraphPhases, TheProvisionalGraphReportsNothing) {
  auto canonical = runScript(
      "[x]", [](TreeBuilder& b) { return document(b, {}, b.make<ArrayNode>(NodeList{ref(b, "x", 0)})); });
  ASSERT_TRUE(canonical.hasResult());
  ASSERT_NE(canonical.getResult().dummyScopesNavigator, nullptr);
  // The unresolved name is noted in the graph itself but does not reach the collector, so the
  // canonical chain still succeeds.
  EXPECT_EQ(canonical.getResult().dummyScopesNavigator->invalidRefs().size(), 1u);
  EXPECT_EQ(recorded(), Strings{});
}

TEST_F(ScopeGraphPhases, TheProvisionalGraphIsKeptWhileItStandsForTheTreeUnderTheSameContext) {
  AstNode* root = nullptr;
  auto canonical = runScript("var a = 1\n---\n[a]", [&root](TreeBuilder& b) {
    root = document(b, {var(b, "a", "var a = 1")}, b.make<ArrayNode>(NodeList{ref(b, "a", 2)}));
    return root;
  });
  ASSERT_TRUE(canonical.hasResult());
  ParsingResultWithDummyScopeNavigator& parsed = canonical.getResult();
  const scope::ScopesNavigator* provisional = parsed.dummyScopesNavigator;
  ASSERT_NE(provisional, nullptr);

  auto kept = ScopeGraphPhase().call(parsed, *ctx_);
  ASSERT_TRUE(kept.hasResult());
  // Equal pointers mean that the phase took over the provisional graph instead of building a
  // second one.
  EXPECT_EQ(kept.getResult().scope, provisional);

  // Under another context, or once a phase has said the tree changed, a graph of its own.
  ParsingContext* other = newContext();
  // Same tree and same facts, but a different context, which alone is enough for a new graph.
  auto elsewhere = ScopeGraphPhase().call(parsed, *other);
  ASSERT_TRUE(elsewhere.hasResult());
  EXPECT_NE(elsewhere.getResult().scope, provisional);
  // Declares the tree rewritten with nothing kept, although no node was touched. The phase goes by
  // this statement and does not compare trees, so a phase that changes the tree has to make it, or
  // the old graph is reused.
  parsed.facts.rewritten(TreeFactUse().rewritingKeeping({}));
  auto rebuilt = ScopeGraphPhase().call(parsed, *ctx_);
  ASSERT_TRUE(rebuilt.hasResult());
  EXPECT_NE(rebuilt.getResult().scope, provisional);
  EXPECT_EQ(rebuilt.getResult().scope->rootScope().astNode(), root);
  EXPECT_EQ(recorded(), Strings{});
}

TEST_F(ScopeGraphPhases, ImportedNamesResolveAndTheModulesWarningsArriveOnce) {
  OneModuleManager manager(false);
  auto result = runImporting(manager);
  ASSERT_TRUE(result.hasResult());
  // Parsed by the import validation, asked by the provisional graph and again by the final one;
  // its warning is recorded once.
  EXPECT_EQ(manager.parsed, 1);
  EXPECT_EQ(manager.asked, 2);
  // The warning has an unknown location without an input, hence position 0:0 and the empty source
  // text between the brackets.
  EXPECT_EQ(recorded(), Strings{"warning 0:0 [] Duplicated variable: `noted`."});
}

TEST_F(ScopeGraphPhases, AFailedModuleStopsTheScriptAtTheImportValidation) {
  OneModuleManager manager(true);
  auto result = runImporting(manager);
  EXPECT_FALSE(result.hasResult());
  // No graph was built: `m` does not resolve, and nobody reported it.
  EXPECT_EQ(manager.parsed, 1);
  // Zero shows that the chain ended before any graph asked for the module. The module's own error
  // was passed on to the script's collector, and that is what stops the strict chain.
  EXPECT_EQ(manager.asked, 0);
  EXPECT_EQ(recorded(), Strings{"error 0:0 [] Duplicated variable: `broken`."});
}

} // namespace
} // namespace korvane::parser::phase::test

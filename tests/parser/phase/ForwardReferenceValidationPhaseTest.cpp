// Names used, in one scope, before the declaration they resolve to: whole scripts read by the
// grammar and run through the script chain, a module through the module manager's chains, and
// hand-built trees for what the grammar cannot write.
#include "grammar/GrammarDocumentParser.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ForwardReferenceValidationPhase.h"
#include "parser/phase/ModuleManagerSetup.h"
#include "PipelineTestSupport.h"
#include "sdk/InMemorySources.h"
#include "sdk/TarnelResourceResolver.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;

std::string early(const char* where, const char* name) {
  return std::string("error ") + where + " [" + name + "] Variable: `" + name + "` is not yet initialized.";
}

struct Case {
  const char* what;
  const char* script;
  Strings expected; // every recorded message, as `recorded` lists them
  const char16_t* implicitInput = nullptr;
};

class ForwardReferences : public PipelineFixture {
 protected:
  // The script chain through the forward-reference validation (the phases after it left out, so
  // that its result is seen also after an error), with a parse by `rule`.
  static PhasePtr<ParsingContentInput, ScopeGraphResult>
  chainThroughForwardReferences(const DocumentParser& rule) {
    return composite(
        MappingParser(rule).canonicalAstPhase(),
        enriched(std::make_unique<ScopeGraphPhase>(), std::make_unique<ForwardReferenceValidationPhase>()));
  }

  // The script chain over the grammar's script rule, in a fresh context whose zr::Core declares the
  // functions the scripts call.
  PhaseResult<ScopeGraphResult> compile(const Case& c) {
    ctx_ = newContext(&core_);
    if (c.implicitInput != nullptr)
      ctx_->addImplicitInput({c.implicitInput});
    auto chain = chainThroughForwardReferences(grammar::GrammarDocumentParser::script());
    resource_ = arena_.make<TarnelResource>(u"anonymous", u16(c.script));
    return MappingParser::parse(*chain, *resource_, *ctx_);
  }

  CoreModuleManager core_{{u"++", u"map"}};
};

TEST_F(ForwardReferences, WholeScripts) {
  const Case cases[] = {
      {"a variable used before its directive", "var a = b\nvar b = 1\n---\na", {}},
      {"a variable inside its own definition", "var a = a ++ \"x\"\n---\na", {early("1:9", "a")}},
      {"every use inside the definition",
       "var a = [a, 1, a]\n---\na",
       {early("1:10", "a"), early("1:16", "a")}},
      {"recursion through a function body", "fun f(n) = if (n > 0) f(n - 1) else 0\n---\nf(1)", {}},
      {"recursion through a lambda", "var f = (n) -> f(n)\n---\nf(1)", {}},
      {"a function used above its directive", "var y = g(1)\nfun g(x) = x\n---\ny", {early("1:9", "g")}},
      {"a function used below its directive", "fun g(x) = x\nvar y = g(1)\n---\ny", {}},
      {"a using variable in the next one's value", "using (a = 1, b = a) b", {}},
      {"a using variable in its own value", "using (a = a) a", {early("1:12", "a")}},
      {"header declarations used in the body", "var a = 1\nfun f(x) = x\n---\nf(a)", {}},
      {"an input used above its directive",
       "var a = payload\ninput payload application/json\n---\na",
       {early("1:9", "payload")}},
      {"an injected input counts as declared first", "var a = payload\n---\na", {}, u"payload"},
      {"a do block's variable inside its own definition",
       "do {\n  var a = a\n  ---\n  a\n}",
       {early("2:11", "a")}},
      {"a do block using the script's later variable",
       "var b = do { var a = c --- a }\nvar c = 1\n---\nb",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = compile(c);
    EXPECT_EQ(recorded(), c.expected);
    // The phase always passes the graph on; the stopping rule ends the chain.
    ASSERT_TRUE(result.hasResult());
    EXPECT_EQ(result.getResult().astNode->kind(), Kind::DocumentNode);
  }
}

// Hand-built: `var X = X` in the header and X in the body, for what a script cannot write: the
// implicit parameter names, and a use the compiler wrote (without a location).
TEST_F(ForwardReferences, NamesTheSourceDoesNotHoldAreNeverReported) {
  const struct {
    const char* name;
    bool located; // whether the use inside the definition has a location
    Strings expected;
  } rows[] = {{"$", true, {}}, {"$$", true, {}}, {"it", false, {}}, {"it", true, {early("1:10", "it")}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.located ? " located" : " injected"));
    ctx_ = newContext();
    const std::string name = row.name;
    const bool located = row.located;
    parsers_.push_back(std::make_unique<FakeDocumentParser>([name, located](TreeBuilder& b) {
      auto use = [&](int occurrence) {
        if (!located && occurrence == 1)
          return b.make<VariableReferenceNode>(b.name(name));
        return b.at(b.make<VariableReferenceNode>(b.at(b.name(name), name, occurrence)), name, occurrence);
      };
      auto* var = b.at(b.make<VarDirective>(b.at(b.name(name), name, 0), use(1), nullptr, CodeAnnotations{}),
                       "var " + name + " = " + name);
      return DocumentParser::Outcome::tree(
          b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{var}), use(2)));
    }));
    auto chain = chainThroughForwardReferences(*parsers_.back());
    resource_ =
        arena_.make<TarnelResource>(u"anonymous", u16("var " + name + " = " + name + "\n---\n" + name));
    auto result = MappingParser::parse(*chain, *resource_, *ctx_);
    EXPECT_TRUE(result.hasResult());
    EXPECT_EQ(recorded(), row.expected);
  }
}

// A module read by the grammar through the module manager's chains gets the error.
TEST(ForwardReferencesInModules, AModuleWithAnEarlyUseIsReported) {
  auto sources = std::make_shared<sdk::test::InMemorySources>(
      sdk::test::InMemorySources{{"zr/Core.zrl", "var c = 1"}, {"zr/A.zrl", "var a = g(1)\nfun g(x) = x"}});
  auto lookup = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
      std::vector<std::shared_ptr<const sdk::ModuleSourceProvider>>{sources});
  DefaultModuleParsingPhasesManager manager(makeModuleLoaderManager(
      lookup, grammar::GrammarDocumentParser::module(), grammar::GrammarDocumentParser::script()));
  utils::Arena arena;
  ParsingContext& ctx = *ParsingContext::apply(arena, *NameIdentifier::ANONYMOUS_NAME(), &manager);
  auto scoped = manager.scopeCheckModule(NameIdentifier(u"zr::A"), ctx);
  ASSERT_TRUE(scoped.has_value());
  EXPECT_EQ(recorded(*scoped->messageCollector()), Strings{early("1:9", "g")});
}

} // namespace
} // namespace korvane::parser::phase::test

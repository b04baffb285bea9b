// Running hand-built trees through the pipeline: a document parser that builds its tree with a
// test's function (locating nodes over the real parser input, so that message snippets are exact),
// and a fixture that runs the script chain and lists what the collector recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/phase/DocumentParser.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "utils/Arena.h"

namespace korvane::parser::phase::test {

using korvane::test::u16;
using korvane::test::u8;

// What a fake parse has at hand: the input being parsed and the arena of the compilation.
class TreeBuilder {
 public:
  TreeBuilder(ParsingContentInput& input, utils::Arena& arena) : input_(input), arena_(arena) {}

  template <class T, class... Args> T* make(Args&&... args) {
    return arena_.make<T>(std::forward<Args>(args)...);
  }
  // Locates the node over [start, end) of the source.
  template <class T> T* at(T* node, int32_t start, int32_t end) {
    node->setLocation(arena_.make<location::TarnelLocation>(location::Position::indexed(start, &input_.input),
                                                            location::Position::indexed(end, &input_.input),
                                                            input_.nameIdentifier));
    return node;
  }
  // Locates the node over the n-th occurrence (from 0) of a fragment of the source.
  template <class T> T* at(T* node, std::string_view fragment, int occurrence = 0) {
    utils::Text f = u16(fragment);
    size_t pos = input_.input.content().find(f);
    for (int i = 0; i < occurrence && pos != utils::Text::npos; ++i)
      pos = input_.input.content().find(f, pos + 1);
    if (pos == utils::Text::npos)
      ADD_FAILURE() << "fragment not in source: " << fragment;
    if (pos == utils::Text::npos)
      return node;
    return at(node, static_cast<int32_t>(pos), static_cast<int32_t>(pos + f.size()));
  }
  ast::NameIdentifier* name(std::string_view text) { return make<ast::NameIdentifier>(u16(text)); }

  ParsingContentInput& input() { return input_; }
  utils::Arena& arena() { return arena_; }

 private:
  ParsingContentInput& input_;
  utils::Arena& arena_;
};

class FakeDocumentParser final : public DocumentParser {
 public:
  using Build = std::function<Outcome(TreeBuilder&)>;
  explicit FakeDocumentParser(Build build) : build_(std::move(build)) {}
  Outcome parse(ParsingContentInput& input, ParsingContext& ctx) const override {
    ++calls;
    TreeBuilder builder(input, ctx.arena());
    return build_(builder);
  }
  mutable int calls = 0;

 private:
  Build build_;
};

// "error 3:1 [var a = 2] Duplicated variable: `a`.": severity, line and column of the start, the
// located source text, and the message text.
inline std::string describe(const char* severity, const MessageEntry& entry) {
  const location::TarnelLocation& at = entry.first;
  std::string where =
      std::to_string(at.startPosition.line()) + ":" + std::to_string(at.startPosition.column());
  std::string text;
  if (const SafeStringBasedParserInput* input = at.startPosition.input())
    text = u8(input->sliceView(at.startPosition.index(), at.endPosition.index()));
  return std::string(severity) + " " + where + " [" + text + "] " + u8(entry.second->message());
}

// The errors, then the warnings, each list in recording order.
inline std::vector<std::string> recorded(const MessageCollector& collector) {
  std::vector<std::string> out;
  for (const MessageEntry& e : collector.errorMessages())
    out.push_back(describe("error", e));
  for (const MessageEntry& e : collector.warningMessages())
    out.push_back(describe("warning", e));
  return out;
}

// The one module every script and module imports without saying so: a module manager that knows
// zr::Core (declaring `var <name> = 1` for each given name, without messages) and no other module.
class CoreModuleManager final : public ModuleParsingPhasesManager {
 public:
  explicit CoreModuleManager(const std::vector<utils::Text>& declaredNames = {}) {
    ParsingContext& ctx = *ParsingContext::apply(arena_, *ast::NameIdentifier::CORE_MODULE(), nullptr);
    std::vector<ast::DirectiveNode*> declarations;
    for (const utils::Text& name : declaredNames)
      declarations.push_back(arena_.make<ast::VarDirective>(arena_.make<ast::NameIdentifier>(name),
                                                            arena_.make<ast::NumberNode>(u"1"), nullptr,
                                                            ast::CodeAnnotations{}));
    auto* root =
        arena_.make<ast::ModuleNode>(arena_.make<ast::NameIdentifier>(u"zr::Core"), std::move(declarations));
    auto* resource = arena_.make<TarnelResource>(u"zr/Core.zrl", u"");
    auto* input = arena_.make<ParsingContentInput>(*resource, ctx.nameIdentifier());
    const scope::ScopesNavigator& graph = buildScopeGraph(*root, ctx);
    parsed_.emplace(PhaseResult<ParsingResultWithDummyScopeNavigator>::of(
        *arena_.make<ParsingResultWithDummyScopeNavigator>(*input, *root, graph), &ctx.messageCollector()));
    scoped_.emplace(PhaseResult<ScopeGraphResult>::of(*arena_.make<ScopeGraphResult>(*input, *root, graph),
                                                      &ctx.messageCollector()));
  }
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>>
  parseModule(const ast::NameIdentifier& name, ParsingContext&) override {
    if (!name.equals(ast::NameIdentifier::CORE_MODULE()))
      return std::nullopt;
    return parsed_;
  }
  std::optional<PhaseResult<ScopeGraphResult>> scopeCheckModule(const ast::NameIdentifier& name,
                                                                ParsingContext&) override {
    if (!name.equals(ast::NameIdentifier::CORE_MODULE()))
      return std::nullopt;
    return scoped_;
  }

 private:
  utils::Arena arena_;
  std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> parsed_;
  std::optional<PhaseResult<ScopeGraphResult>> scoped_;
};

class PipelineFixture : public ::testing::Test {
 protected:
  // A fresh script context ("anonymous") over the given module manager, by default one that knows
  // only zr::Core.
  ParsingContext* newContext(ModuleParsingPhasesManager* manager = nullptr) {
    return ParsingContext::apply(arena_, *ast::NameIdentifier::ANONYMOUS_NAME(),
                                 manager != nullptr ? manager : &core_);
  }

  // Runs the script chain through the canonical phases on `source`, with a parse that builds its
  // tree with `build`.
  PhaseResult<ParsingResultWithDummyScopeNavigator>
  runScript(std::string_view source, std::function<ast::AstNode*(TreeBuilder&)> build) {
    return runScriptWith(source, [build](TreeBuilder& b) { return DocumentParser::Outcome::tree(build(b)); });
  }
  PhaseResult<ParsingResultWithDummyScopeNavigator> runScriptWith(std::string_view source,
                                                                  FakeDocumentParser::Build build) {
    parsers_.push_back(std::make_unique<FakeDocumentParser>(std::move(build)));
    MappingParser parser(*parsers_.back());
    auto chain = parser.canonicalAstPhase();
    resource_ = arena_.make<TarnelResource>(u"anonymous", u16(source));
    return MappingParser::parse(*chain, *resource_, *ctx_);
  }
  std::vector<std::string> recorded() const { return test::recorded(ctx_->messageCollector()); }

  utils::Arena arena_;
  CoreModuleManager core_;
  ParsingContext* ctx_ = newContext();
  TarnelResource* resource_ = nullptr;
  std::vector<std::unique_ptr<FakeDocumentParser>> parsers_;
};

} // namespace korvane::parser::phase::test

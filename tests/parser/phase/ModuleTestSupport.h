// Module loading on small in-memory modules: a document parser for a tiny line-based language
// that stands in for the grammar, and a fixture holding a module manager over in-memory sources.
//
// The line language, one directive per line (each node located over its text):
//   %zr 2.0          version directive          import zr::A     import * from zr::A
//   var a = 1        var with a number          var a = zr::B::b var with a (qualified) reference
//   fun f            function returning 1       input x / output an input / output directive
//   ---              ends the header of a script; the module rule refuses it (a syntax error)
//   !error           a syntax error in both rules
// A script's body is the line after "---": a number or a (qualified) name.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ModuleLoader.h"
#include "parser/phase/ModuleManagerSetup.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "PipelineTestSupport.h"
#include "sdk/InMemorySources.h"

namespace korvane::parser::phase::test {

class LineDocumentParser final : public DocumentParser {
 public:
  enum class Rule { Script, Module };
  explicit LineDocumentParser(Rule rule) : rule_(rule) {}

  // Called with the compiled name before each parse (a test may block a parse here).
  std::function<void(const ast::NameIdentifier&)> onParse;
  mutable std::atomic<int> parses{0};

  Outcome parse(ParsingContentInput& input, ParsingContext& ctx) const override {
    ++parses;
    if (onParse)
      onParse(*input.nameIdentifier);
    TreeBuilder b(input, ctx.arena());
    const utils::Text& text = input.input.content();
    std::vector<ast::DirectiveNode*> directives;
    size_t start = 0;
    bool inHeader = true;
    ast::AstNode* body = nullptr;
    while (start <= text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == utils::Text::npos)
        end = text.size();
      std::string line = u8(utils::TextView(text).substr(start, end - start));
      const int32_t s = static_cast<int32_t>(start), e = static_cast<int32_t>(end);
      if (line == "!error" || (line == "---" && rule_ == Rule::Module))
        return Outcome::syntaxError(errorAt(input, s));
      if (line == "---") {
        inHeader = false;
      } else if (!inHeader) {
        if (body == nullptr && !line.empty())
          body = expression(b, line, s);
      } else if (!line.empty()) {
        ast::DirectiveNode* d = directive(b, line, s);
        if (d == nullptr)
          return Outcome::syntaxError(errorAt(input, s));
        directives.push_back(b.at(d, s, e));
      }
      start = end + 1;
    }
    if (rule_ == Rule::Module)
      return Outcome::tree(
          b.make<ast::ModuleNode>(input.nameIdentifier->doClone(ctx.arena()), std::move(directives)));
    if (body == nullptr)
      body = b.make<ast::NumberNode>(u"0");
    return Outcome::tree(b.make<ast::DocumentNode>(b.make<ast::HeaderNode>(std::move(directives)), body));
  }

 private:
  static peg::ParseError errorAt(ParsingContentInput& input, int32_t at) {
    std::vector<peg::RuleTrace> traces;
    traces.emplace_back(std::vector<peg::NonTerminal>{}, peg::Terminal::fail(u"directive"));
    return peg::ParseError(peg::Position::apply(at, input.input), peg::Position::apply(at, input.input),
                           std::move(traces));
  }
  static ast::NameIdentifier* nameAt(TreeBuilder& b, const std::string& text, int32_t at) {
    return b.at(b.name(text), at, at + static_cast<int32_t>(text.size()));
  }
  static ast::AstNode* expression(TreeBuilder& b, const std::string& text, int32_t at) {
    if (!text.empty() && isdigit(static_cast<unsigned char>(text[0])))
      return b.make<ast::NumberNode>(u16(text));
    return b.at(b.make<ast::VariableReferenceNode>(nameAt(b, text, at)), at,
                at + static_cast<int32_t>(text.size()));
  }
  static ast::DirectiveNode* directive(TreeBuilder& b, const std::string& line, int32_t at) {
    auto rest = [&](size_t n) { return line.substr(n); };
    if (line.rfind("%zr ", 0) == 0) {
      std::string v = rest(4);
      size_t dot = v.find('.');
      return b.make<ast::VersionDirective>(b.make<ast::VersionMajor>(u16(v.substr(0, dot))),
                                           b.make<ast::VersionMinor>(u16(v.substr(dot + 1))),
                                           ast::CodeAnnotations{});
    }
    if (line.rfind("import ", 0) == 0) {
      auto* all = b.make<ast::ImportedElements>(
          std::vector<ast::ImportedElement*>{b.make<ast::ImportedElement>(b.name("*"), nullptr)});
      return b.make<ast::ImportDirective>(b.make<ast::ImportedElement>(nameAt(b, rest(7), at + 7), nullptr),
                                          all, ast::CodeAnnotations{});
    }
    if (line.rfind("var ", 0) == 0) {
      size_t eq = line.find(" = ");
      std::string name = line.substr(4, eq - 4);
      return b.make<ast::VarDirective>(nameAt(b, name, at + 4),
                                       expression(b, line.substr(eq + 3), at + static_cast<int32_t>(eq) + 3),
                                       nullptr, ast::CodeAnnotations{});
    }
    if (line.rfind("fun ", 0) == 0) {
      auto* literal =
          b.make<ast::FunctionNode>(b.make<ast::FunctionParameters>(std::vector<ast::FunctionParameter*>{}),
                                    b.make<ast::NumberNode>(u"1"));
      return b.make<ast::FunctionDirectiveNode>(nameAt(b, rest(4), at + 4), literal, ast::CodeAnnotations{});
    }
    if (line.rfind("input ", 0) == 0)
      return b.make<ast::InputDirective>(nameAt(b, rest(6), at + 6), nullptr, nullptr, std::nullopt, nullptr,
                                         ast::CodeAnnotations{});
    if (line == "output")
      return b.make<ast::OutputDirective>(nullptr, b.make<ast::ContentType>(u"application/json"),
                                          std::nullopt, nullptr, ast::CodeAnnotations{});
    return nullptr;
  }

  Rule rule_;
};

// A module manager over in-memory sources read with the line language.
class ModuleLoadingFixture : public ::testing::Test {
 protected:
  // Every script and module imports zr::Core without saying so: an empty one is always there.
  ModuleLoadingFixture() { module("zr/Core.zrl", ""); }

  // The modules a test adds before its first request: path ("zr/A.zrl") -> text.
  void module(std::string path, std::string text) { sources_->add(std::move(path), std::move(text)); }

  ModuleManagerSetup setup() {
    ModuleManagerSetup s;
    s.scriptRule = &scriptRule_;
    s.moduleRule = &moduleRule_;
    s.lookup = std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
        std::vector<std::shared_ptr<const sdk::ModuleSourceProvider>>{sources_});
    return s;
  }
  DefaultModuleParsingPhasesManager& manager() {
    if (!manager_)
      manager_ = std::make_unique<DefaultModuleParsingPhasesManager>(
          makeModuleLoaderManager(setup().lookup, moduleRule_, scriptRule_));
    return *manager_;
  }
  // A new request context ("anonymous") on the manager, in its own arena.
  ParsingContext& request(const char16_t* name = u"anonymous") {
    arenas_.push_back(std::make_unique<utils::Arena>());
    auto* contextName = arenas_.back()->make<ast::NameIdentifier>(name);
    return *ParsingContext::apply(*arenas_.back(), *contextName, &manager());
  }
  // Runs a script through the whole script chain in a new request; the context is `last`.
  PhaseResult<ScopeGraphResult> compile(std::string source) {
    ParsingContext& ctx = request();
    last = &ctx;
    MappingParser parser(scriptRule_);
    auto chain = parser.scopePhase();
    auto* resource = ctx.arena().make<TarnelResource>(u"anonymous", u16(source));
    return MappingParser::parse(*chain, *resource, ctx);
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const MessageEntry& e : last->messageCollector().errorMessages())
      out.push_back(describe("error", e));
    return out;
  }

  std::shared_ptr<sdk::test::InMemorySources> sources_ = std::make_shared<sdk::test::InMemorySources>();
  LineDocumentParser scriptRule_{LineDocumentParser::Rule::Script};
  LineDocumentParser moduleRule_{LineDocumentParser::Rule::Module};
  std::unique_ptr<DefaultModuleParsingPhasesManager> manager_;
  std::vector<std::unique_ptr<utils::Arena>> arenas_;
  ParsingContext* last = nullptr;
};

} // namespace korvane::parser::phase::test

// Scripts through the whole script chain with the grammar and the standard library: a module
// manager over the module texts compiled into the library and, before them, the in-memory modules
// a test adds (path "lib/Access.zrl" for the module lib::Access). Modules load on first use and
// stay cached for the fixture's lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "grammar/GrammarDocumentParser.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ModuleManagerSetup.h"
#include "parser/phase/PipelineTestSupport.h"
#include "sdk/InMemorySources.h"
#include "sdk/TarnelResourceResolver.h"

namespace korvane::parser::phase::test {

class LibraryPipeline {
 public:
  explicit LibraryPipeline(std::initializer_list<std::pair<const std::string, std::string>> modules = {})
      : sources_(std::make_shared<sdk::test::InMemorySources>(modules)),
        manager_(makeModuleLoaderManager(
            std::make_shared<sdk::ClassLoaderTarnelResourceResolver>(
                std::vector<std::shared_ptr<const sdk::ModuleSourceProvider>>{
                    sources_, std::make_shared<sdk::EmbeddedModuleSourceProvider>()}),
            grammar::GrammarDocumentParser::module(), grammar::GrammarDocumentParser::script())) {}

  // Runs the script chain on `source` in a new request whose unit is `unit`; its context becomes
  // last().
  PhaseResult<ScopeGraphResult> compile(const std::string& source, const char16_t* unit = u"anonymous") {
    return compileWith(manager_, source, unit);
  }
  // The same over another module manager (which may hand other requests on to manager()).
  PhaseResult<ScopeGraphResult> compileWith(ModuleParsingPhasesManager& manager, const std::string& source,
                                            const char16_t* unit = u"anonymous") {
    arenas_.push_back(std::make_unique<utils::Arena>());
    utils::Arena& arena = *arenas_.back();
    ParsingContext& ctx = *ParsingContext::apply(arena, *arena.make<ast::NameIdentifier>(unit), &manager);
    last_ = &ctx;
    MappingParser parser(grammar::GrammarDocumentParser::script());
    auto chain = parser.scopePhase();
    auto* resource = arena.make<TarnelResource>(u"anonymous", u16(source));
    return MappingParser::parse(*chain, *resource, ctx);
  }

  // The pipeline over the standard library alone, made once per test process and shared by the
  // tests that only compile scripts (its modules load once).
  static LibraryPipeline& shared() {
    static LibraryPipeline* const pipeline = new LibraryPipeline();
    return *pipeline;
  }

  ParsingContext& last() const { return *last_; }
  // The errors, then the warnings, that the last request recorded about its own source (those of
  // the modules it loaded left out), described as `describe` does.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    const MessageCollector& collector = last_->messageCollector();
    for (const auto* list : {&collector.errorMessages(), &collector.warningMessages()})
      for (const MessageEntry& e : *list)
        if (e.first.resourceName != nullptr && e.first.resourceName->name == last_->nameIdentifier().name)
          out.push_back(describe(list == &collector.errorMessages() ? "error" : "warning", e));
    return out;
  }
  DefaultModuleParsingPhasesManager& manager() { return manager_; }

 private:
  std::shared_ptr<sdk::test::InMemorySources> sources_;
  DefaultModuleParsingPhasesManager manager_;
  std::vector<std::unique_ptr<utils::Arena>> arenas_;
  ParsingContext* last_ = nullptr;
};

} // namespace korvane::parser::phase::test

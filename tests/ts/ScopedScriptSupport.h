// One script compiled up to its scope graph, with a request store open while it lives, and its
// type directives found by name: for the tests that read the written types of a real script.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "TestSupport.h"
#include "parser/MappingParser.h"
#include "parser/MessageCollector.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/phase/DefaultModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/RuntimeContext.h"
#include "parser/phase/TarnelResource.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/TypeStore.h"
#include "utils/Arena.h"

namespace korvane::ts::test_support {

class ScopedScript {
 public:
  ScopedScript(parser::phase::RuntimeContext& context, const std::string& script) {
    namespace ast = parser::ast;
    ctx_ = parser::phase::ParsingContext::apply(arena_, *ast::NameIdentifier::ANONYMOUS_NAME(),
                                                context.moduleManager());
    auto* resource = arena_.make<parser::phase::TarnelResource>(u"anonymous", test::u16(script));
    auto result = parser::MappingParser::parse(*context.scriptChain(), *resource, *ctx_);
    if (result.hasResult() && !ctx_->messageCollector().hasErrors())
      navigator_ = result.getResult().scope;
  }
  ScopedScript(const ScopedScript&) = delete;
  ScopedScript& operator=(const ScopedScript&) = delete;

  // Whether the script compiled up to its scope graph without errors.
  bool ok() const { return navigator_ != nullptr; }
  std::string errors() const { return test::u8(ctx_->messageCollector().errorMessageString()); }
  const scope::ScopesNavigator& navigator() const { return *navigator_; }

  // The type directive of the name.
  const parser::ast::TypeDirective& directive(std::string_view name) const {
    namespace ast = parser::ast;
    for (ast::AstNode* node : navigator_->rootScope().astNavigator().allWithType<ast::TypeDirective>()) {
      const auto* directive = ast::cast<ast::TypeDirective>(node);
      if (directive->variable->name == test::u16(name))
        return *directive;
    }
    throw std::logic_error("no type directive " + std::string(name));
  }

 private:
  utils::Arena arena_;
  TypeStore store_{arena_};
  TypeStoreScope open_{store_};
  parser::phase::ParsingContext* ctx_ = nullptr;
  const scope::ScopesNavigator* navigator_ = nullptr;
};

} // namespace korvane::ts::test_support

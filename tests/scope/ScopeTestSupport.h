// Builders of small hand-made trees and a stand-in for the module manager, shared by the tests of
// the scope graph.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "grammar/OpIdentifier.h"
#include "parser/ast/NodeTestSupport.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "scope/ScopeContext.h"
#include "scope/ScopeFactory.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"

namespace korvane::scope::test {

using namespace parser::ast;

// The module manager's part as the scope graph sees it: modules defined by the test, scoped on
// their first request and kept. Building is not synchronised: tests that share modules between
// threads request them all before starting the threads.
class FakeModules : public ModuleScopeProvider {
 public:
  explicit FakeModules(utils::Arena& arena) : arena_(arena) {}

  // Defines module `name` with these elements; its scopes are built on the first request.
  ModuleNode* define(const char16_t* name, std::vector<DirectiveNode*> elements) {
    auto* node = arena_.make<ModuleNode>(arena_.make<NameIdentifier>(name), std::move(elements));
    modules_[node->name->fullQualifiedName()].node = node;
    return node;
  }

  const ScopesNavigator* scopeGraphForModule(const NameIdentifier& module) override {
    ++requests;
    auto it = modules_.find(module.fullQualifiedName());
    if (it == modules_.end())
      return nullptr;
    Entry& e = it->second;
    if (e.navigator == nullptr) {
      // Like the module manager: the module's scopes carry a context named after the module.
      auto* context = arena_.make<ScopeContext>(*e.node->name, this);
      VariableScope* root = ScopeFactory(*context, arena_).create(e.node);
      e.navigator = arena_.make<ScopesNavigator>(*root);
    }
    return e.navigator;
  }

  std::atomic<int> requests{0};

 private:
  struct Entry {
    ModuleNode* node = nullptr;
    const ScopesNavigator* navigator = nullptr;
  };
  utils::Arena& arena_;
  std::map<utils::Text, Entry> modules_;
};

class ScopeFixture : public parser::ast::test::NodeFixture {
 protected:
  // ---- directives ----
  ImportedElement* element(const char16_t* text, const char16_t* alias = nullptr) {
    return make<ImportedElement>(name(text), alias != nullptr ? name(alias) : nullptr);
  }
  // import m [as alias]
  ImportDirective* importModule(const char16_t* module, const char16_t* alias = nullptr) {
    return make<ImportDirective>(element(module, alias),
                                 make<ImportedElements>(std::vector<ImportedElement*>{}), CodeAnnotations{});
  }
  // import a, b as c from m
  ImportDirective* importFrom(const char16_t* module, std::vector<ImportedElement*> elements) {
    return make<ImportDirective>(element(module), make<ImportedElements>(std::move(elements)),
                                 CodeAnnotations{});
  }
  ImportDirective* importStar(const char16_t* module) { return importFrom(module, {element(u"*")}); }
  VarDirective* var(const char16_t* text, AstNode* value) {
    return make<VarDirective>(name(text), value, nullptr, CodeAnnotations{});
  }
  FunctionDirectiveNode* fun(const char16_t* text, AstNode* literal) {
    return make<FunctionDirectiveNode>(name(text), literal, CodeAnnotations{});
  }

  // ---- expressions ----
  FunctionParameter* param(const char16_t* text, AstNode* defaultValue = nullptr, AstNode* wtype = nullptr) {
    return make<FunctionParameter>(name(text), defaultValue, wtype);
  }
  FunctionNode* lambda(std::vector<FunctionParameter*> params, AstNode* body, AstNode* returnType = nullptr,
                       AstNode* typeParameters = nullptr) {
    return make<FunctionNode>(make<FunctionParameters>(std::move(params)), body, returnType, typeParameters);
  }
  FunctionCallNode* call(AstNode* function, NodeList args = {}) {
    return make<FunctionCallNode>(function, make<FunctionCallParametersNode>(std::move(args)));
  }
  BinaryOpNode* plus(AstNode* lhs, AstNode* rhs) {
    return make<BinaryOpNode>(grammar::AdditionOpId, lhs, rhs);
  }
  TypeReferenceNode* typeRef(const char16_t* text) {
    return make<TypeReferenceNode>(name(text), std::nullopt, nullptr, nullptr);
  }
  HeaderNode* header(std::vector<DirectiveNode*> directives) {
    return make<HeaderNode>(std::move(directives));
  }
  DocumentNode* doc(std::vector<DirectiveNode*> directives, AstNode* body) {
    return make<DocumentNode>(header(std::move(directives)), body);
  }
  DoBlockNode* doBlock(std::vector<DirectiveNode*> directives, AstNode* body) {
    return make<DoBlockNode>(header(std::move(directives)), body);
  }

  // ---- scopes ----
  // The scope tree of a script ("anonymous") over the fake modules, wrapped in a navigator.
  ScopesNavigator* scopes(AstNode* root) {
    VariableScope* rootScope = ScopeFactory(script, arena).create(root);
    return make<ScopesNavigator>(*rootScope);
  }
  // The declaring node a name node resolves to from its own scope, or null.
  const NameIdentifier* target(const ScopesNavigator& nav, const NameIdentifier* n) {
    auto hit = nav.resolveVariable(*n);
    return hit ? hit->referencedNode : nullptr;
  }

  FakeModules modules{arena};
  ScopeContext script{*NameIdentifier::ANONYMOUS_NAME(), &modules};
};

} // namespace korvane::scope::test

// The node that declares a name of a tree: the name's parent, found without the tree's
// child-to-parent index where the scope graph says where to look (the index costs 8 bytes per node
// of the tree, and a script's phases often need it for nothing else). Looked up directly:
//  - the names the directives of a script's header or of a module declare, among those
//    directives' name children, and the type parameters of those type directives;
//  - a function's parameters, among the parameters of the function whose body's scope declares
//    them (the scope builder declares them there, below the scope of the signature, whose node is
//    the function), and its type parameters, among those of the function whose signature's scope
//    declares them.
// Any other name asks the index. Only the directives' names are kept, in a table over the tree's
// numbers (a header of tens of thousands of directives costs a slot per name, not a map entry per
// child). One object per phase run over one tree, not synchronised.
#pragma once

#include <optional>

#include "parser/ast/AstNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "scope/AstNavigator.h"
#include "scope/VariableScope.h"

namespace korvane::parser::phase {

class DeclaringNodes {
 public:
  explicit DeclaringNodes(const scope::AstNavigator& tree) : tree_(tree) {}

  // The parent of `declared`, a declaration of `scope` (a scope of this navigator's tree).
  const ast::AstNode* of(const ast::NameIdentifier& declared, const scope::VariableScope& scope) {
    if (!directiveOf_)
      listDirectives();
    if (const ast::AstNode* const* directive = directiveOf_->find(&declared))
      return *directive;
    if (const ast::AstNode* parameter = parameterOf(declared, scope))
      return parameter;
    return tree_.parentOf(&declared);
  }

 private:
  void listDirectives() {
    const ast::AstNode* root = tree_.documentNode();
    directiveOf_.emplace(root);
    if (const auto* document = ast::dyn_cast<ast::DocumentNode>(root)) {
      if (document->header != nullptr)
        listChildrenOf(document->header->directives);
    } else if (const auto* module = ast::dyn_cast<ast::ModuleNode>(root)) {
      listChildrenOf(module->elements);
    }
  }

  template <class Directives> void listChildrenOf(const Directives& directives) {
    ast::NodeList children;
    const auto eachName = [&](auto&& take) {
      for (const ast::AstNode* directive : directives) {
        if (directive == nullptr)
          continue;
        children.clear();
        directive->appendChildren(children);
        for (const ast::AstNode* child : children)
          if (ast::isa<ast::NameIdentifier>(child))
            take(child, directive);
        if (const auto* type = ast::dyn_cast<ast::TypeDirective>(directive);
            type != nullptr && type->typeParametersListNode != nullptr)
          for (const ast::TypeParameterNode* parameter : type->typeParametersListNode->typeParameters)
            if (parameter != nullptr && parameter->name != nullptr)
              take(parameter->name, parameter);
      }
    };
    eachName([this](const ast::AstNode* name, const ast::AstNode*) { directiveOf_->mark(name); });
    directiveOf_->seal();
    eachName([this](const ast::AstNode* name, const ast::AstNode* parent) {
      directiveOf_->insertOrAssign(name, parent);
    });
  }

  // The parameter or type parameter of a function that the scope declares the name as, or null.
  static const ast::AstNode* parameterOf(const ast::NameIdentifier& declared,
                                         const scope::VariableScope& scope) {
    if (const auto* function = ast::dyn_cast<ast::FunctionNode>(scope.astNode())) {
      if (const auto* list = ast::dyn_cast<ast::TypeParametersListNode>(function->typeParameterList))
        for (const ast::TypeParameterNode* parameter : list->typeParameters)
          if (parameter != nullptr && parameter->name == &declared)
            return parameter;
    }
    const scope::VariableScope* signature = scope.parentScope();
    if (signature == nullptr)
      return nullptr;
    const auto* function = ast::dyn_cast<ast::FunctionNode>(signature->astNode());
    if (function == nullptr || function->body == nullptr || function->body != scope.astNode() ||
        function->params == nullptr)
      return nullptr;
    for (const ast::FunctionParameter* parameter : function->params->paramList)
      if (parameter != nullptr && parameter->variable == &declared)
        return parameter;
    return nullptr;
  }

  const scope::AstNavigator& tree_;
  std::optional<ast::SparseNodeTable<const ast::AstNode*>> directiveOf_;
};

} // namespace korvane::parser::phase

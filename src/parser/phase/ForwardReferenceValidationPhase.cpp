#include "parser/phase/ForwardReferenceValidationPhase.h"

#include <optional>

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

using ast::AstNode;
using ast::VariableReferenceNode;

namespace {

// Whether the use `name` (the name of a reference) comes too early for the declaration it
// resolved to (`declared`, of the use's own scope, whose parent node is `declaringNode`).
bool isForwardReference(const ast::NameIdentifier& name, const ast::NameIdentifier& declared,
                        const AstNode* declaringNode) {
  if (ast::isa<ast::VarDirective>(declaringNode) || ast::isa<ast::UsingVariableAssignment>(declaringNode))
    // Usable anywhere in the scope but inside the own definition.
    return ast::AstNodeHelper::containsChild(declaringNode, &name);
  // A declaration without a location (injected) starts at offset 0: never after a use.
  location::TarnelLocation declaredAt, usedAt;
  return declared.peekLocation(declaredAt).startPosition.index() >
         name.peekLocation(usedAt).startPosition.index();
}

// The node that declares a name: its parent. The names the directives of a script's header or of
// a module declare are found among those directives' children, without the tree's child-to-parent
// index (a script often needs it for nothing else); any other name asks that index. Only names are
// asked for, so only the directives' name children are kept, in a table over the tree's numbers
// (a header of tens of thousands of directives costs a slot per name, not a map entry per child).
class DeclaringNodes {
 public:
  explicit DeclaringNodes(const scope::AstNavigator& tree) : tree_(tree) {}

  const AstNode* of(const ast::NameIdentifier& declared) {
    if (!directiveOf_)
      listDirectives();
    if (const AstNode* const* directive = directiveOf_->find(&declared))
      return *directive;
    return tree_.parentOf(&declared);
  }

 private:
  void listDirectives() {
    const AstNode* root = tree_.documentNode();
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
      for (const AstNode* directive : directives) {
        if (directive == nullptr)
          continue;
        children.clear();
        directive->appendChildren(children);
        for (const AstNode* child : children)
          if (ast::isa<ast::NameIdentifier>(child))
            take(child, directive);
      }
    };
    eachName([this](const AstNode* name, const AstNode*) { directiveOf_->mark(name); });
    directiveOf_->seal();
    eachName([this](const AstNode* name, const AstNode* directive) {
      directiveOf_->insertOrAssign(name, directive);
    });
  }

  const scope::AstNavigator& tree_;
  std::optional<ast::SparseNodeTable<const AstNode*>> directiveOf_;
};

} // namespace

PhaseResult<ScopeGraphResult> ForwardReferenceValidationPhase::doCall(ScopeGraphResult& input,
                                                                      ParsingContext& ctx) const {
  const scope::ScopesNavigator& scopes = *input.scope;
  const scope::AstNavigator& tree = scopes.rootScope().astNavigator();
  MessageCollector& messages = ctx.messageCollector();
  DeclaringNodes declarers(tree);
  for (AstNode* node : tree.allWithType<VariableReferenceNode>()) {
    const auto& reference = *ast::cast<VariableReferenceNode>(node);
    const ast::NameIdentifier* name = reference.variable;
    // The implicit parameters of a lambda ($, $$, ...) are never early.
    if (name == nullptr || name->name.starts_with(u'$'))
      continue;
    // A name the compiler wrote has no place in the source, so it comes before nothing.
    if (!name->hasStoredLocation())
      continue;
    // The name's scope is the reference's (a name opens none), and the graph knows it from the
    // scopes' own lists.
    const scope::VariableScope* scope = scopes.scopeOf(name);
    if (scope == nullptr)
      continue;
    // A plain name resolves to a declaration of the use's own scope only where that scope declares
    // it (resolution looks there, or in an imported module's scope): most names are not.
    if (name->name.find(ast::NameIdentifier::SEPARATOR) == utils::TextView::npos &&
        !scope->resolveLocalVariable(*name))
      continue;
    // A name that resolves to nothing was reported by the scope-graph phase.
    std::optional<scope::Reference> resolved = scope->resolveVariable(*name);
    if (!resolved || resolved->scope == nullptr || resolved->referencedNode == nullptr)
      continue;
    // Only declarations of the use's own scope: an enclosing scope's, an imported module's or a
    // qualified name's declaration is made before anything in this scope runs.
    if (resolved->scope->astNode() != scope->astNode())
      continue;
    const ast::NameIdentifier& declared = *resolved->referencedNode;
    if (!isForwardReference(*name, declared, declarers.of(declared)))
      continue;
    messages.error(ctx.arena().make<ForwardReference>(name), reference.location());
  }
  return PhaseResult<ScopeGraphResult>::of(input, &messages);
}

} // namespace korvane::parser::phase

#include "parser/phase/ForwardReferenceValidationPhase.h"

#include <optional>

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/DeclaringNodes.h"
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
  if (!declared.hasStoredLocation())
    return false;
  // Locations kept as offsets start at their first offset.
  int32_t declaredStart = 0, declaredEnd = 0, usedStart = 0, usedEnd = 0;
  if (declared.locationOffsets(declaredStart, declaredEnd) && name.locationOffsets(usedStart, usedEnd))
    return declaredStart > usedStart;
  location::TarnelLocation declaredAt, usedAt;
  return declared.peekLocation(declaredAt).startPosition.index() >
         name.peekLocation(usedAt).startPosition.index();
}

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
    const scope::VariableScope* scope = nullptr;
    std::optional<scope::Reference> resolved;
    if (scopes.keptResolution(*name, scope, resolved)) {
      // A plain name the scope-graph phase's walk resolved: resolution looks in the use's own
      // scope first, so the name is declared there exactly where it resolves to that scope.
      if (!resolved || resolved->scope != scope)
        continue;
    } else {
      scope = scopes.scopeOf(name);
      if (scope == nullptr)
        continue;
      // A plain name resolves to a declaration of the use's own scope only where that scope
      // declares it (resolution looks there, or in an imported module's scope): most names are not.
      if (name->name.find(ast::NameIdentifier::SEPARATOR) == utils::TextView::npos &&
          !scope->resolveLocalVariable(*name))
        continue;
      // A name that resolves to nothing was reported by the scope-graph phase (whose walk left the
      // graph what it resolved).
      resolved = scopes.resolveVariableFrom(*scope, *name);
    }
    if (!resolved || resolved->scope == nullptr || resolved->referencedNode == nullptr)
      continue;
    // Only declarations of the use's own scope: an enclosing scope's, an imported module's or a
    // qualified name's declaration is made before anything in this scope runs.
    if (resolved->scope->astNode() != scope->astNode())
      continue;
    const ast::NameIdentifier& declared = *resolved->referencedNode;
    if (!isForwardReference(*name, declared, declarers.of(declared, *resolved->scope)))
      continue;
    messages.error(ctx.arena().make<ForwardReference>(name), reference.location());
  }
  return PhaseResult<ScopeGraphResult>::of(input, &messages);
}

} // namespace korvane::parser::phase

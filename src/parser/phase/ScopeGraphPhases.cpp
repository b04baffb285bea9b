#include "parser/phase/ScopeGraphPhases.h"

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/ParsingContext.h"
#include "scope/ScopeContext.h"
#include "scope/ScopeFactory.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

const scope::ScopesNavigator& buildScopeGraph(ast::AstNode& root, ParsingContext& ctx) {
  utils::Arena& arena = ctx.arena();
  // The scopes keep their context: it lives as long as they do, in the same arena.
  const auto* scopeContext = arena.make<scope::ScopeContext>(ctx.nameIdentifier(), &ctx);
  scope::VariableScope* rootScope = scope::ScopeFactory(*scopeContext, arena).create(&root);
  return *arena.make<scope::ScopesNavigator>(*rootScope);
}

PhaseResult<ParsingResultWithDummyScopeNavigator> DummyScopesNavigatorPhases::doCall(ParsingResult& input,
                                                                                     ParsingContext& ctx) const {
  const scope::ScopesNavigator& navigator = buildScopeGraph(*input.astNode, ctx);
  return PhaseResult<ParsingResultWithDummyScopeNavigator>::of(
      *ctx.arena().make<ParsingResultWithDummyScopeNavigator>(*input.input, *input.astNode, navigator),
      &ctx.messageCollector());
}

PhaseResult<ScopeGraphResult> ScopeGraphPhase::doCall(ParsingResult& input, ParsingContext& ctx) const {
  const scope::ScopesNavigator& navigator = buildScopeGraph(*input.astNode, ctx);
  // Resolving every reference here also loads the modules named only in qualified references.
  for (const ast::NameIdentifier* reference : navigator.invalidRefs())
    ctx.messageCollector().error(ctx.arena().make<InvalidReferenceMessage>(reference), reference->location());
  return PhaseResult<ScopeGraphResult>::of(*ctx.arena().make<ScopeGraphResult>(*input.input, *input.astNode, navigator),
                                           &ctx.messageCollector());
}

}  // namespace korvane::parser::phase

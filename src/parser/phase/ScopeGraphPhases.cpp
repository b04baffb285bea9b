#include "parser/phase/ScopeGraphPhases.h"

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeContext.h"
#include "scope/ScopeFactory.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

const scope::ScopesNavigator& buildScopeGraph(ast::AstNode& root, ParsingContext& ctx,
                                              scope::AskedModules* asked) {
  utils::Arena& arena = ctx.arena();
  // The scopes keep their context: it lives as long as they do, in the same arena.
  const auto* scopeContext = arena.make<scope::ScopeContext>(ctx.nameIdentifier(), &ctx);
  scope::VariableScope* rootScope = scope::ScopeFactory(*scopeContext, arena).create(&root, asked);
  return *arena.make<scope::ScopesNavigator>(*rootScope);
}

PhaseResult<ParsingResultWithDummyScopeNavigator>
DummyScopesNavigatorPhases::doCall(ParsingResult& input, ParsingContext& ctx) const {
  scope::AskedModules asked(ctx.arena());
  const scope::ScopesNavigator& navigator = buildScopeGraph(*input.astNode, ctx, &asked);
  if (TreeFacts::ListedKinds* listed = input.facts.listedKinds(kTreeFacts);
      listed != nullptr && listed->root == input.astNode &&
      navigator.rootScope().astNode() == input.astNode) {
    navigator.rootScope().astNavigator().adoptListedKinds(std::move(listed->nodes));
    listed->root = nullptr; // taken
  }
  auto& result =
      *ctx.arena().make<ParsingResultWithDummyScopeNavigator>(*input.input, *input.astNode, navigator);
  result.facts = input.facts;
  result.facts.recordScopeGraph(kTreeFacts, {&navigator, &ctx});
  result.askedModules = std::move(asked);
  return PhaseResult<ParsingResultWithDummyScopeNavigator>::of(result, &ctx.messageCollector());
}

namespace {

// The provisional graph of the input when it still stands for the tree, was built under this same
// context, is still private to this compilation (not prepared for sharing) and a build now would
// get the same module graphs; null otherwise. The modules are asked for again, as a build would ask
// for them, so that their messages and the module manager see the same requests.
const scope::ScopesNavigator* currentProvisionalGraph(ParsingResult& input, ParsingContext& ctx) {
  auto* provisional = dynamic_cast<ParsingResultWithDummyScopeNavigator*>(&input);
  const TreeFacts::ScopeGraph* graph = input.facts.scopeGraph(ScopeGraphPhase::kTreeFacts);
  if (provisional == nullptr || graph == nullptr || graph->context != &ctx ||
      graph->navigator != provisional->dummyScopesNavigator || provisional->dummyScopesNavigator == nullptr ||
      provisional->dummyScopesNavigator->prepared() ||
      provisional->dummyScopesNavigator->rootScope().astNode() != input.astNode)
    return nullptr;
  const scope::ScopeContext asking(ctx.nameIdentifier(), &ctx);
  bool same = true;
  for (const auto& [module, graph] : provisional->askedModules)
    same = asking.getScopeGraphForModule(*module) == graph && same;
  return same ? provisional->dummyScopesNavigator : nullptr;
}

} // namespace

PhaseResult<ScopeGraphResult> ScopeGraphPhase::doCall(ParsingResult& input, ParsingContext& ctx) const {
  // A tree that no phase changed since its provisional graph was built would get the same graph
  // again: that one is kept.
  const scope::ScopesNavigator* kept = currentProvisionalGraph(input, ctx);
  const scope::ScopesNavigator& navigator = kept != nullptr ? *kept : buildScopeGraph(*input.astNode, ctx);
  // Resolving every reference here also loads the modules named only in qualified references.
  for (const ast::NameIdentifier* reference : navigator.invalidRefs())
    ctx.messageCollector().error(ctx.arena().make<InvalidReferenceMessage>(reference), reference->location());
  auto& result = *ctx.arena().make<ScopeGraphResult>(*input.input, *input.astNode, navigator);
  result.facts = input.facts;
  return PhaseResult<ScopeGraphResult>::of(result, &ctx.messageCollector());
}

} // namespace korvane::parser::phase

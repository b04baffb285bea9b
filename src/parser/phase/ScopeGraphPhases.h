// The two phases that build the scope graph of a tree, each anew from the tree as it is when they
// run. Imported modules are asked of the context while the graph is built, so their messages
// arrive (and may stop the chain) in the phase that builds it.
//  - DummyScopesNavigatorPhases: a provisional graph in the middle of the canonical phases, for the
//    phases after it that resolve names. Records nothing of its own; its tree navigator takes the
//    listed kinds' nodes the depth check met (TreeFacts::ListedKinds) while they stand for the tree.
//  - ScopeGraphPhase: opens the scope phases; reports every reference that does not resolve and
//    hands the graph to the phases after it. When its input is the provisional graph's result and
//    no phase has changed the tree since (see ParsingResultWithDummyScopeNavigator), it asks the
//    same modules again and keeps that graph instead of building an equal one.
// Scopes, navigators and the scope context live in the compilation's arena.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {

class DummyScopesNavigatorPhases final
    : public CompilationPhase<ParsingResult, ParsingResultWithDummyScopeNavigator> {
 public:
  std::string_view phaseName() const override { return "DummyScopesNavigatorPhases"; }

  // The listed kinds' nodes of the tree as it is go to the new graph's tree navigator.
  static constexpr TreeFactUse kTreeFacts =
      TreeFactUse().reading({TreeFact::ListedKinds}).recording({TreeFact::ScopeGraph});

 protected:
  PhaseResult<ParsingResultWithDummyScopeNavigator> doCall(ParsingResult& input,
                                                           ParsingContext& ctx) const override;
};

class ScopeGraphPhase final : public CompilationPhase<ParsingResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "ScopeGraphPhase"; }

  // A provisional graph that still stands for the tree is kept instead of building the same again.
  static constexpr TreeFactUse kTreeFacts = TreeFactUse().reading({TreeFact::ScopeGraph});

 protected:
  // Yields the graph also when references failed to resolve; the stopping rule ends the chain.
  PhaseResult<ScopeGraphResult> doCall(ParsingResult& input, ParsingContext& ctx) const override;
};

// The navigator of a fresh scope graph of `root`, built under `ctx`; the modules it asked for are
// listed in `asked` when given.
const scope::ScopesNavigator& buildScopeGraph(ast::AstNode& root, ParsingContext& ctx,
                                              scope::AskedModules* asked = nullptr);

} // namespace korvane::parser::phase

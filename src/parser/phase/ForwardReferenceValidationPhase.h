// Reports a name used, within one scope, before the declaration it resolves to is made.
//
// Two kinds of declarations: a `var` directive and a variable of a `using` block may be used from
// anywhere in their scope except from inside their own definition; every other declaration (a
// function, an input, a parameter, a pattern binding...) must start before a use made from the same
// scope. A use from a nested scope (a function body, a lambda, a do block, the next variable of a
// `using` block, a match case) never counts, so recursion through a body or a lambda is allowed.
//
// The phase records errors only, never changes the tree and always passes its input on. It holds no
// state; it reads the indexes the navigators build once.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {

class ForwardReferenceValidationPhase final : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "ForwardReferenceValidationPhase"; }

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase

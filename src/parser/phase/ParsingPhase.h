// The first phase of every chain: runs a start rule of the grammar over the source and yields the
// tree. A syntax error that recovery could not absorb becomes one InvalidSyntaxMessage error at
// the reported position, and the phase yields nothing. The finished tree is measured at once (see
// TreeDepthCheck.h): a tree too deep for the walkers after this phase is refused here.
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"
#include "parser/phase/TreeDepthCheck.h"

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::parser::phase {

class DocumentParser;

class ParsingPhase final : public CompilationPhase<ParsingContentInput, ParsingResult> {
 public:
  std::string_view phaseName() const override { return "ParsingPhase"; }

  explicit ParsingPhase(const DocumentParser& rootRule) : rootRule_(rootRule) {}

  const DocumentParser& rootRule() const { return rootRule_; }

  // The result records the nodes of the listed kinds its depth check met (TreeFacts::ListedKinds).
  static constexpr TreeFactUse kTreeFacts = TreeFactUse().recording({TreeFact::ListedKinds});

  // The root node, or null after recording why there is none. With `listed`, the depth check
  // fills it (see TreeDepthCheck.h).
  ast::AstNode* doParse(ParsingContentInput& input, ParsingContext& ctx, ListedNodes* listed = nullptr) const;

 protected:
  PhaseResult<ParsingResult> doCall(ParsingContentInput& input, ParsingContext& ctx) const override;

 private:
  const DocumentParser& rootRule_;
};

} // namespace korvane::parser::phase

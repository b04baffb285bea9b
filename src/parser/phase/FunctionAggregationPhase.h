// Overloads: a script, a module or a do block may declare several functions of one name. This
// phase turns each such set into one declaration, so that every later phase meets one declaration
// per name in each directive list: in the header of the script, the elements of the module and the
// header of every do block, the `fun` directives of one name become a single FunctionDirectiveNode
// whose value is an OverloadedFunctionNode holding the declarations as written. A name declared
// once keeps its directive unchanged. Declarations of different lists are never merged.
//
// The phase edits the tree in place and reports nothing. A frozen list (a published module's tree,
// already aggregated when it was loaded) is left as it is.
#pragma once

#include <span>
#include <vector>

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser::ast {
class DirectiveNode;
}

namespace korvane::parser::phase {

class FunctionAggregationPhase final : public CompilationPhase<ParsingResult, ParsingResult> {
 public:
  std::string_view phaseName() const override { return "FunctionAggregationPhase"; }

  // The do blocks come from the rare kinds when they are known. Regrouping adds and removes no node
  // of the rare kinds; the listed kinds' nodes are kept where no list changed.
  static constexpr TreeFactUse kTreeFacts =
      TreeFactUse()
          .reading({TreeFact::RareKinds})
          .rewritingKeeping({TreeFact::RareKinds, TreeFact::ListedKinds});

  // The aggregated form of one directive list, as a new list; the given list is not changed.
  // Overloads are grouped by name text (case-sensitive), over the `fun` directives whose value is a
  // function literal. The group's declaration takes the place of its last member: the result is
  // ordered by where each directive ends in the source (stably; a directive without location counts
  // as ending at 0).
  //
  // The grouping declaration is made in `arena`: a copy of the first member's name, the group as
  // an OverloadedFunctionNode, no annotations and no marks, the first member's comments, and a
  // location from the earliest start to the latest end of the members.
  static std::vector<ast::DirectiveNode*> mapDirectives(std::span<ast::DirectiveNode* const> directives,
                                                        utils::Arena& arena);

 protected:
  // The root must be a DocumentNode or a ModuleNode (anything else is a fault of the caller and
  // throws std::logic_error). Yields a new ParsingResult of the same input and root.
  PhaseResult<ParsingResult> doCall(ParsingResult& input, ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase

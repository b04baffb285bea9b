#include "parser/phase/ParsingPhase.h"

#include <stdexcept>

#include "parser/MessageCollector.h"
#include "parser/ParsingMessages.h"
#include "parser/ast/AstNode.h"
#include "parser/location/TarnelLocation.h"
#include "parser/phase/DocumentParser.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/TreeDepthCheck.h"
#include "peg/ErrorFormatter.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

namespace {

// A position of the syntax error: the runtime's index less one, its line and column as they are,
// and the line's text read from the input when asked.
location::Position errorPosition(const peg::Position& p, const ParsingContentInput& input,
                                 utils::Arena& arena) {
  return location::Position::simple(p.index - 1, p.line, p.column,
                                    arena.make<location::InputLineSource>(&input.input, p.line));
}

void recordSyntaxError(const peg::ParseError& error, ParsingContentInput& input, ParsingContext& ctx) {
  // The problem, the expected items and the position, then ":" and a line break; no source line,
  // no trace listing.
  static const peg::ErrorFormatter formatter{peg::ErrorFormatter::Settings{}};
  utils::Arena& arena = ctx.arena();
  location::TarnelLocation where(errorPosition(error.position(), input, arena),
                                 errorPosition(error.principalPosition(), input, arena),
                                 input.nameIdentifier);
  ctx.messageCollector().error(arena.make<InvalidSyntaxMessage>(formatter.format(error, input.input)), where);
}

void recordTooComplex(utils::Text text, const location::TarnelLocation& where, ParsingContext& ctx) {
  ctx.messageCollector().error(
      ctx.arena().make<DefaultMessage>(utils::Text(MessageKind::SOURCE_TOO_COMPLEX_MESSAGE_KIND),
                                       std::move(text), MessageCategory::ParsingPhaseCategory),
      where);
}

} // namespace

ast::AstNode* ParsingPhase::doParse(ParsingContentInput& input, ParsingContext& ctx,
                                    ListedNodes* listed) const {
  DocumentParser::Outcome outcome = [&] {
    // The nodes of the final tree are numbered by the depth check below.
    utils::Arena::HeldBackNumbers heldBack(ctx.arena());
    return rootRule_.parse(input, ctx);
  }();
  if (outcome.syntaxErrorValue) {
    recordSyntaxError(*outcome.syntaxErrorValue, input, ctx);
    return nullptr;
  }
  if (outcome.failureValue) {
    // A limit of the parser (nesting, work, value stack) ends the compilation with its message; a
    // fault of the grammar itself is an internal error and leaves the chain.
    if (outcome.failureValue->kind == peg::ParseFailureKind::GrammarFault)
      throw std::logic_error(utils::utf16ToUtf8(outcome.failureValue->message));
    recordTooComplex(outcome.failureValue->message, location::TarnelLocation::unknown(), ctx);
    return nullptr;
  }
  if (outcome.root == nullptr)
    throw std::logic_error("the document parser yielded neither a tree nor an error");
  if (std::optional<TreeTooDeep> tooDeep = checkTreeDepth(outcome.root, outcome.maxTreeDepth, listed)) {
    recordTooComplex(formatMessage(MessageText::TREE_TOO_DEEP, {utils::toText(outcome.maxTreeDepth)}),
                     *tooDeep->location, ctx);
    return nullptr;
  }
  return outcome.root;
}

PhaseResult<ParsingResult> ParsingPhase::doCall(ParsingContentInput& input, ParsingContext& ctx) const {
  ListedNodes listed;
  ast::AstNode* root = doParse(input, ctx, &listed);
  if (root == nullptr)
    return PhaseResult<ParsingResult>::none(&ctx.messageCollector());
  auto& result = *ctx.arena().make<ParsingResult>(input, *root);
  if (listed.complete) {
    auto* record = ctx.arena().make<TreeFacts::ListedKinds>();
    record->root = root;
    record->nodes = std::move(listed.nodes);
    result.facts.recordListedKinds(kTreeFacts, record);
  }
  return PhaseResult<ParsingResult>::of(result, &ctx.messageCollector());
}

} // namespace korvane::parser::phase

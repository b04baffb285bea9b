#include "grammar/GrammarDocumentParser.h"

#include <memory>

#include "grammar/Grammar.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::grammar {

const GrammarDocumentParser& GrammarDocumentParser::script() {
  static const GrammarDocumentParser parser(StartRule::Document);
  return parser;
}

const GrammarDocumentParser& GrammarDocumentParser::module() {
  static const GrammarDocumentParser parser(StartRule::Module);
  return parser;
}

GrammarDocumentParser::Outcome GrammarDocumentParser::parse(parser::phase::ParsingContentInput& input,
                                                            parser::phase::ParsingContext& ctx) const {
  // On the heap: the parser's own state stays off the host thread's stack, which the rules need.
  auto grammar = std::make_unique<Grammar>(input.input, ctx.arena(), input.nameIdentifier, ctx.errorTrace(),
                                           ctx.attachDocumentation());
  // A module's tree is published to every request of the context, so its locations are made now.
  grammar->deferLocationObjects = startRule_ == StartRule::Document;
  const peg::ParseResult result =
      grammar->runRule(startRule_ == StartRule::Document ? &Grammar::document : &Grammar::module);
  if (result.isSyntaxError())
    return Outcome::syntaxError(result.error());
  if (result.isFailure())
    return Outcome::failure(result.failure());
  // Every tree that nesting builds within the parser's nesting limit passes the depth check.
  return Outcome::tree(result.value().asNode(), utils::kTreeLevelsPerNesting * grammar->nestingLimit());
}

} // namespace korvane::grammar

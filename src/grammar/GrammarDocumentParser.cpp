#include "grammar/GrammarDocumentParser.h"

#include <memory>
#include <new>
#include <utility>

#include "grammar/Grammar.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "utils/ThreadObject.h"

namespace korvane::grammar {

namespace {

// The room of a thread's grammar. A parse makes its grammar there when the room is free (one parse
// at a time on a thread), so a request asks the allocator for none; a parse that starts while
// another runs on its thread, or on a thread that is ending, makes its own on the heap. Either way
// the parser's state stays off the host thread's stack, which the rules need.
struct GrammarRoom {
  alignas(Grammar) unsigned char bytes[sizeof(Grammar)];
  bool busy = false;
};

class ThreadGrammar {
 public:
  template <class... A> explicit ThreadGrammar(A&&... args) {
    GrammarRoom* room = utils::ThreadObject<GrammarRoom>::get();
    if (room != nullptr && !room->busy) {
      grammar_ = new (room->bytes) Grammar(std::forward<A>(args)...);
      room->busy = true;
      room_ = room;
    } else {
      owned_ = std::make_unique<Grammar>(std::forward<A>(args)...);
      grammar_ = owned_.get();
    }
  }
  ThreadGrammar(const ThreadGrammar&) = delete;
  ThreadGrammar& operator=(const ThreadGrammar&) = delete;
  ~ThreadGrammar() {
    if (room_ != nullptr) {
      grammar_->~Grammar();
      room_->busy = false;
    }
  }
  Grammar* operator->() const { return grammar_; }

 private:
  Grammar* grammar_ = nullptr;
  GrammarRoom* room_ = nullptr;
  std::unique_ptr<Grammar> owned_;
};

} // namespace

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
  ThreadGrammar grammar(input.input, ctx.arena(), input.nameIdentifier, ctx.errorTrace(),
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

// The grammar behind the pipeline's DocumentParser interface: one object per start rule (scripts
// and modules). Each parse makes a new Grammar over the input with the context's settings.
#pragma once

#include "parser/phase/DocumentParser.h"

namespace korvane::grammar {

class GrammarDocumentParser final : public parser::phase::DocumentParser {
 public:
  enum class StartRule { Document, Module };

  explicit GrammarDocumentParser(StartRule startRule) : startRule_(startRule) {}

  // The shared parsers of the two start rules (stateless: any thread may use them).
  static const GrammarDocumentParser& script();
  static const GrammarDocumentParser& module();

  StartRule startRule() const { return startRule_; }

  Outcome parse(parser::phase::ParsingContentInput& input, parser::phase::ParsingContext& ctx) const override;

 private:
  StartRule startRule_;
};

} // namespace korvane::grammar

#include "parser/MappingParser.h"

#include "parser/phase/AstNodeTransformer.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/ParsingValidations.h"
#include "parser/phase/ParsingContext.h"
#include "utils/Arena.h"

namespace korvane::parser {

using namespace phase;

namespace {
// ParsingPhase(rule) → AstNodeTransformationPhase(parsing validations)
PhasePtr<ParsingContentInput, ParsingResult> parseAndValidate(const DocumentParser& rule) {
  return composite(std::make_unique<ParsingPhase>(rule),
                   std::make_unique<AstNodeTransformationPhase<ParsingResult>>(phase::parsingValidations()));
}
}  // namespace

ParsingContentInput& makeParsingContentInput(const TarnelResource& resource, ParsingContext& ctx) {
  return *ctx.arena().make<ParsingContentInput>(resource, ctx.nameIdentifier());
}

TransformerArray MappingParser::parsingValidations() { return phase::parsingValidations(); }

PhasePtr<ParsingContentInput, ParsingResult> MappingParser::canonicalAstPhase() const {
  return parseAndValidate(scriptRule_);
}

PhasePtr<ParsingContentInput, ParsingResult> ModuleParser::parsingPhases() const {
  return parseAndValidate(moduleRule_);
}

}  // namespace korvane::parser

#include "parser/MappingParser.h"

#include "parser/phase/ForwardReferenceValidationPhase.h"
#include "parser/phase/FunctionAggregationPhase.h"
#include "parser/phase/ImplicitFunctionTransformer.h"
#include "parser/phase/ImplicitTransformers.h"
#include "parser/phase/ImportsValidation.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/ParsingValidations.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/TypeParameterCheckerPhase.h"
#include "utils/Arena.h"
#include "versioncheck/VersionCheckerPhase.h"
#include "visibility/AccessCheckPhase.h"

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

TransformerArray PipelinePhases::parsingValidations() { return phase::parsingValidations(); }

PhasePtr<ParsingResult, ParsingResultWithDummyScopeNavigator> PipelinePhases::canonicalPhasePhases(
    TransformerArray compilationTransformations) {
  return composite(
      composite(composite(composite(std::make_unique<versioncheck::VersionCheckerPhase>(),
                                    std::make_unique<FunctionAggregationPhase>()),
                          std::make_unique<AstNodeTransformationPhase<ParsingResult>>(compilationTransformations)),
                std::make_unique<DummyScopesNavigatorPhases>()),
      std::make_unique<ImplicitFunctionTransformer>());
}

TransformerArray MappingParser::compilationTransformations() {
  // The implicit import exists before the import validation reaches the root, so zr::Core is
  // loaded and checked like a written import.
  static const AstNodeTransformer* const transformations[] = {
      &ImplicitOutputTransformer::instance(), &ImplicitInputsTransformer::instance(),
      &ImplicitImportsTransformer::instance(), &ImportsValidation::instance()};
  return transformations;
}

PhasePtr<ParsingResult, ParsingResultWithDummyScopeNavigator> MappingParser::canonicalPhasePhases() {
  return PipelinePhases::canonicalPhasePhases(compilationTransformations());
}

TransformerArray ModuleParser::compilationTransformations() {
  // A module never gets the implicit inputs or output of a script.
  static const AstNodeTransformer* const transformations[] = {&ValidModuleDirectivesValidator::instance(),
                                                              &ImplicitImportsTransformer::instance(),
                                                              &ImportsValidation::instance()};
  return transformations;
}

PhasePtr<ParsingResult, ParsingResultWithDummyScopeNavigator> ModuleParser::canonicalPhasePhases() {
  return PipelinePhases::canonicalPhasePhases(compilationTransformations());
}

PhasePtr<ParsingResult, ScopeGraphResult> PipelinePhases::scopePhasePhases() {
  // The phases after the scope graph enrich its result.
  return enriched(enriched(enriched(std::make_unique<ScopeGraphPhase>(), std::make_unique<ForwardReferenceValidationPhase>()),
                           std::make_unique<TypeParameterCheckerPhase>()),
                  std::make_unique<visibility::AccessCheckPhase>());
}

PhasePtr<ParsingContentInput, ParsingResultWithDummyScopeNavigator> MappingParser::canonicalAstPhase() const {
  // The canonical phases are nested as one unit behind the parse and its validations.
  return composite(parseAndValidate(scriptRule_), canonicalPhasePhases());
}

PhasePtr<ParsingContentInput, ScopeGraphResult> MappingParser::scopePhase() const {
  return composite(canonicalAstPhase(), scopePhasePhases());
}

PhasePtr<ParsingContentInput, ParsingResult> ModuleParser::parsingPhases() const {
  return parseAndValidate(moduleRule_);
}

}  // namespace korvane::parser

/*
 * Assembles the phase chains that take a script or module from source text to a tree with its
 * scope graph. Building a chain runs nothing; work starts when a caller calls the finished chain.
 * The result type of one stage is the input type of the next: ParsingResult, then
 * ParsingResultWithDummyScopeNavigator, then ScopeGraphResult. Scripts and modules go through the
 * same builders and differ in their start rule, their transformation array and one scope phase.
 * Only the script side joins all three stages into a single chain here; the module side hands them
 * out separately.
 */
#include "parser/MappingParser.h"

#include "parser/phase/AnnotationProcessorPhases.h"
#include "parser/phase/AnnotationScopePhases.h"
#include "parser/phase/ForwardReferenceValidationPhase.h"
#include "parser/phase/FunctionAggregationPhase.h"
#include "parser/phase/ImplicitFunctionTransformer.h"
#include "parser/phase/ImplicitTransformers.h"
#include "parser/phase/ImportsValidation.h"
#include "parser/phase/MaterializeVariableMarkerPhase.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingPhase.h"
#include "parser/phase/ParsingValidations.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/StreamingCapableVariableMarkerPhase.h"
#include "parser/phase/TailRecursiveMarkerPhase.h"
#include "parser/phase/TypeParameterCheckerPhase.h"
#include "parser/phase/TypeSelectorValidation.h"
#include "utils/Arena.h"
#include "versioncheck/LanguageLevelVersionCheckPhase.h"
#include "versioncheck/VersionCheckerPhase.h"
#include "visibility/AccessCheckPhase.h"

namespace korvane::parser {

using namespace phase;

namespace {
// (ParsingPhase(rule) → AstNodeTransformationPhase(parsing validations)) → ParsingAnnotationProcessorPhase
PhasePtr<ParsingContentInput, ParsingResult> parseAndValidate(const DocumentParser& rule) {
  // The validations only report.
  auto chain = composite(std::make_unique<ParsingPhase>(rule),
                         std::make_unique<AstNodeTransformationPhase<ParsingResult>>(
                             phase::parsingValidations(), true, "ParsingValidations", true));
  // Under the stopping rule, an error reported by the validations ends the chain before this
  // phase, so annotation processing sees only trees that passed them.
  return composite(std::move(chain), std::make_unique<ParsingAnnotationProcessorPhase>());
}

// Selects whether scopeChain links the language-level check; nothing else in the chain depends on
// it.
enum class ScopeChainOf { Script, Module };

// The scope phases, one link per phase in run order. The links right behind the scope-graph phase
// (up to the type-parameter checker) are enriched ones; the rest are composite.
PhasePtr<ParsingResult, ScopeGraphResult> scopeChain(ScopeChainOf unit) {
  // Held by its base type so that each statement below can move the chain into a new link and
  // store that link back in the same variable. Each later statement therefore adds a phase that
  // runs after all those above it.
  PhasePtr<ParsingResult, ScopeGraphResult> chain = std::make_unique<ScopeGraphPhase>();
  chain = enriched(std::move(chain), std::make_unique<ForwardReferenceValidationPhase>());
  chain = enriched(std::move(chain), std::make_unique<TypeParameterCheckerPhase>());
  chain = composite(std::move(chain), std::make_unique<MaterializeVariableMarkerPhase>());
  chain = composite(std::move(chain), std::make_unique<StreamingCapableVariableMarkerPhase>());
  chain = composite(std::move(chain), std::make_unique<TailRecursiveMarkerPhase>());
  chain = composite(std::move(chain), std::make_unique<AnnotationArgumentNodeDefaultValuePhase>());
  chain = composite(std::move(chain), std::make_unique<AnnotationProcessingPhase>());
  // A script chain has eleven phases and a module chain ten: for a module, AccessCheckPhase
  // directly follows AnnotationProcessingPhase.
  if (unit == ScopeChainOf::Script)
    chain = composite(std::move(chain), std::make_unique<versioncheck::LanguageLevelVersionCheckPhase>());
  chain = composite(std::move(chain), std::make_unique<visibility::AccessCheckPhase>());
  chain = composite(std::move(chain), std::make_unique<TypeSelectorValidation>());
  return chain;
}
} // namespace

ParsingContentInput& makeParsingContentInput(const TarnelResource& resource, ParsingContext& ctx) {
  // The arena owns the input, so the returned reference must not be used after ctx's arena is
  // gone.
  return *ctx.arena().make<ParsingContentInput>(resource, ctx.nameIdentifier());
}

TransformerArray PipelinePhases::parsingValidations() {
  // The qualifier is needed: an unqualified call would find this member first and recurse without
  // end.
  return phase::parsingValidations();
}

PhasePtr<ParsingResult, ParsingResultWithDummyScopeNavigator>
PipelinePhases::canonicalPhasePhases(TransformerArray compilationTransformations) {
  // One link per phase, in run order.
  PhasePtr<ParsingResult, ParsingResult> upToGraph = std::make_unique<versioncheck::VersionCheckerPhase>();
  // Reached only when the version check left no error.
  upToGraph = composite(std::move(upToGraph), std::make_unique<FunctionAggregationPhase>());
  // The compilation transformations add output, input and import directives (none of the listed
  // kinds, nor holding any) and remove nothing.
  upToGraph = composite(std::move(upToGraph),
                        std::make_unique<AstNodeTransformationPhase<ParsingResult>>(
                            compilationTransformations, false, "CompilationTransformations", true));
  // The result type changes here, hence the second variable. Phases that map a ParsingResult to a
  // ParsingResult belong before this link, and those that need the scope navigator after it. The
  // navigator is thus made from the tree that already holds the implicit directives.
  PhasePtr<ParsingResult, ParsingResultWithDummyScopeNavigator> chain =
      composite(std::move(upToGraph), std::make_unique<DummyScopesNavigatorPhases>());
  chain = composite(std::move(chain), std::make_unique<CanonicalAnnotationProcessorPhase>());
  chain = composite(std::move(chain), std::make_unique<ImplicitFunctionTransformer>());
  return chain;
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
  // The class name is required, because the overload without parameters hides the inherited one
  // that takes the array.
  return PipelinePhases::canonicalPhasePhases(compilationTransformations());
}

// Three entries against the script's four, with the implicit import again ahead of the import
// validation.
TransformerArray ModuleParser::compilationTransformations() {
  // A module never gets the implicit inputs or output of a script.
  static const AstNodeTransformer* const transformations[] = {&ValidModuleDirectivesValidator::instance(),
                                                              &ImplicitImportsTransformer::instance(),
                                                              &ImportsValidation::instance()};
  return transformations;
}

PhasePtr<ParsingResult, ParsingResultWithDummyScopeNavigator> ModuleParser::canonicalPhasePhases() {
  // The unqualified argument resolves to ModuleParser's own array, which is what makes this chain
  // differ from the script's.
  return PipelinePhases::canonicalPhasePhases(compilationTransformations());
}

PhasePtr<ParsingResult, ScopeGraphResult> MappingParser::scopePhasePhases() {
  return scopeChain(ScopeChainOf::Script);
}

PhasePtr<ParsingResult, ScopeGraphResult> ModuleParser::scopePhasePhases() {
  return scopeChain(ScopeChainOf::Module);
}

PhasePtr<ParsingContentInput, ParsingResultWithDummyScopeNavigator> MappingParser::canonicalAstPhase() const {
  // The canonical phases are nested as one unit behind the parse and its validations.
  return composite(parseAndValidate(scriptRule_), canonicalPhasePhases());
}

PhasePtr<ParsingContentInput, ScopeGraphResult> MappingParser::scopePhase() const {
  // The canonical chain is the first part, so an error in parsing or in a canonical phase ends the
  // run before the scope graph is built.
  return composite(canonicalAstPhase(), scopePhasePhases());
}

PhasePtr<ParsingContentInput, ParsingResult> ModuleParser::parsingPhases() const {
  // Ends at a ParsingResult, the input type of canonicalPhasePhases, so the later stages can be
  // run on it separately.
  return parseAndValidate(moduleRule_);
}

} // namespace korvane::parser

// The two parser objects that put the pipeline together: MappingParser for scripts, ModuleParser
// for modules. Each holds the parse function of its start rule (the grammar's script or module
// rule, behind the DocumentParser interface), wraps a source into a parser input and runs a chain
// on it, and builds the chains of phases. Chains nest to the left; under the stopping rule a chain
// runs its phases in order and ends after the first phase that leaves an error in the collector.
//
// The chains, in full:
//   script:  (((ParsingPhase(script rule) → parsing validations) → ParsingAnnotationProcessorPhase)
//            → canonical phases) → script scope phases
//   module:  (ParsingPhase(module rule) → parsing validations) → ParsingAnnotationProcessorPhase,
//            built by the module loader; the module manager runs the module's canonical phases and
//            later its scope phases on the result
//   canonical phases: VersionCheckerPhase → FunctionAggregationPhase → compilation transformations
//                     → DummyScopesNavigatorPhases → CanonicalAnnotationProcessorPhase
//                     → ImplicitFunctionTransformer
//                     (script transformations: ImplicitOutputTransformer, ImplicitInputsTransformer,
//                     ImplicitImportsTransformer, ImportsValidation; module transformations:
//                     ValidModuleDirectivesValidator, ImplicitImportsTransformer, ImportsValidation)
//   scope phases:     ((ScopeGraphPhase ⇒ ForwardReferenceValidationPhase) ⇒ TypeParameterCheckerPhase)
//                     → MaterializeVariableMarkerPhase → StreamingCapableVariableMarkerPhase
//                     → TailRecursiveMarkerPhase
//                     → AnnotationArgumentNodeDefaultValuePhase → AnnotationProcessingPhase
//                     → LanguageLevelVersionCheckPhase (scripts only) → AccessCheckPhase
//                     → TypeSelectorValidation
//                     (A ⇒ B: B enriches A's result; A → B: composite)
//
// Each phase answers its name (phaseName) to the listeners of a compilation: its class name, and for
// the two arrays of transformers ParsingValidations and CompilationTransformations.
#pragma once

#include "parser/phase/AstNodeTransformer.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {
class DocumentParser;
}

namespace korvane::parser {

// A parser input over `resource`, named after `ctx`, in ctx's arena. The resource must live as
// long as the results.
phase::ParsingContentInput& makeParsingContentInput(const phase::TarnelResource& resource,
                                                    phase::ParsingContext& ctx);

// Wraps `resource` into a parser input and runs `chain` on it.
template <class Out>
phase::PhaseResult<Out> runOnResource(const phase::CompilationPhase<phase::ParsingContentInput, Out>& chain,
                                      const phase::TarnelResource& resource, phase::ParsingContext& ctx) {
  return chain.call(makeParsingContentInput(resource, ctx), ctx);
}

// The phases the script and module chains share. Every builder call makes new phase objects (the
// transformer arrays excepted); a chain holds no state and may be run any number of times, on any
// thread.
class PipelinePhases {
 public:
  // The ten parsing validations, in the order they run: one array for scripts and modules.
  static phase::TransformerArray parsingValidations();

 protected:
  // From a parsed tree to the canonical tree with its provisional scope graph, with the given
  // compilation transformations.
  static phase::PhasePtr<phase::ParsingResult, phase::ParsingResultWithDummyScopeNavigator>
  canonicalPhasePhases(phase::TransformerArray compilationTransformations);
};

class MappingParser : public PipelinePhases {
 public:
  // `scriptRule` runs the grammar's script start rule; it must outlive the parser and its chains.
  explicit MappingParser(const phase::DocumentParser& scriptRule) : scriptRule_(scriptRule) {}

  // The parse function of the script start rule.
  const phase::DocumentParser& scriptRule() const { return scriptRule_; }

  // The transformations of a script's canonical phases, in the order they run on each node.
  static phase::TransformerArray compilationTransformations();
  // From a parsed script to the canonical tree with its provisional scope graph.
  static phase::PhasePtr<phase::ParsingResult, phase::ParsingResultWithDummyScopeNavigator>
  canonicalPhasePhases();
  // From a canonical script tree to the tree with its scope graph.
  static phase::PhasePtr<phase::ParsingResult, phase::ScopeGraphResult> scopePhasePhases();

  // The script chain from text through the canonical phases.
  phase::PhasePtr<phase::ParsingContentInput, phase::ParsingResultWithDummyScopeNavigator>
  canonicalAstPhase() const;
  // The whole script chain, from text to the tree with its scope graph.
  phase::PhasePtr<phase::ParsingContentInput, phase::ScopeGraphResult> scopePhase() const;

  // Runs a chain on a source: wraps it into a parser input named after ctx and calls the chain.
  template <class Out>
  static phase::PhaseResult<Out> parse(const phase::CompilationPhase<phase::ParsingContentInput, Out>& chain,
                                       const phase::TarnelResource& resource, phase::ParsingContext& ctx) {
    return runOnResource(chain, resource, ctx);
  }

 private:
  const phase::DocumentParser& scriptRule_;
};

class ModuleParser : public PipelinePhases {
 public:
  // `moduleRule` runs the grammar's module start rule; it must outlive the parser and its chains.
  explicit ModuleParser(const phase::DocumentParser& moduleRule) : moduleRule_(moduleRule) {}

  const phase::DocumentParser& moduleRule() const { return moduleRule_; }

  // The transformations of a module's canonical phases, in the order they run on each node.
  static phase::TransformerArray compilationTransformations();
  // From a parsed module to the canonical tree with its provisional scope graph; the module manager
  // runs it on what the module loader read.
  static phase::PhasePtr<phase::ParsingResult, phase::ParsingResultWithDummyScopeNavigator>
  canonicalPhasePhases();
  // From a canonical module tree to the tree with its scope graph; the module manager runs it
  // while it holds the module's scope lock. The script list without the language-level check.
  static phase::PhasePtr<phase::ParsingResult, phase::ScopeGraphResult> scopePhasePhases();

  // The module parsing chain as the module loader runs it: ParsingPhase(module rule) → parsing
  // validations → ParsingAnnotationProcessorPhase.
  phase::PhasePtr<phase::ParsingContentInput, phase::ParsingResult> parsingPhases() const;

  template <class Out>
  static phase::PhaseResult<Out> parse(const phase::CompilationPhase<phase::ParsingContentInput, Out>& chain,
                                       const phase::TarnelResource& resource, phase::ParsingContext& ctx) {
    return runOnResource(chain, resource, ctx);
  }

 private:
  const phase::DocumentParser& moduleRule_;
};

} // namespace korvane::parser

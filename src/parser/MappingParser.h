// The two parser objects that put the pipeline together: MappingParser for scripts, ModuleParser
// for modules. Each holds the parse function of its start rule (the grammar's script or module
// rule, behind the DocumentParser interface), wraps a source into a parser input and runs a chain
// on it, and builds the chains of phases.
//
// The chains hold the phases that exist so far:
//   script: ParsingPhase(script rule) → parsing validations
//   module: ParsingPhase(module rule) → parsing validations (built by the module loader)
// The parsing annotation processors, the canonical phases (version check, function aggregation,
// compilation transformations, provisional scopes, canonical annotation processors, implicit
// lambdas) and the scope phases join them as they are built (see docs/ARCHITECTURE.md).
#pragma once

#include "parser/phase/CompilationPhase.h"
#include "parser/phase/AstNodeTransformer.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {
class DocumentParser;
}

namespace korvane::parser {

// Wraps `resource` into a parser input named after `ctx` (allocated in ctx's arena) and runs
// `phase` on it. The resource must live as long as the results.
template <class Out>
phase::PhaseResult<Out> runOnResource(const phase::CompilationPhase<phase::ParsingContentInput, Out>& phase,
                                      const phase::TarnelResource& resource, phase::ParsingContext& ctx);
phase::ParsingContentInput& makeParsingContentInput(const phase::TarnelResource& resource,
                                                    phase::ParsingContext& ctx);

template <class Out>
phase::PhaseResult<Out> runOnResource(const phase::CompilationPhase<phase::ParsingContentInput, Out>& phase,
                                      const phase::TarnelResource& resource, phase::ParsingContext& ctx) {
  return phase.call(makeParsingContentInput(resource, ctx), ctx);
}

class MappingParser {
 public:
  // `scriptRule` runs the grammar's script start rule; it must outlive the parser and its chains.
  explicit MappingParser(const phase::DocumentParser& scriptRule) : scriptRule_(scriptRule) {}

  // The parse function of the script start rule.
  const phase::DocumentParser& scriptRule() const { return scriptRule_; }

  // The ten parsing validations, in the order they run (the same array as ModuleParser's).
  static phase::TransformerArray parsingValidations();

  // The script chain from text through the phases that exist so far. Every call builds new phase
  // objects; a chain holds no state and may be run any number of times, on any thread.
  phase::PhasePtr<phase::ParsingContentInput, phase::ParsingResult> canonicalAstPhase() const;

  // Runs a chain on a source: wraps it into a parser input named after ctx and calls the chain.
  template <class Out>
  static phase::PhaseResult<Out> parse(const phase::CompilationPhase<phase::ParsingContentInput, Out>& chain,
                                       const phase::TarnelResource& resource, phase::ParsingContext& ctx) {
    return runOnResource(chain, resource, ctx);
  }

 private:
  const phase::DocumentParser& scriptRule_;
};

class ModuleParser {
 public:
  // `moduleRule` runs the grammar's module start rule; it must outlive the parser and its chains.
  explicit ModuleParser(const phase::DocumentParser& moduleRule) : moduleRule_(moduleRule) {}

  const phase::DocumentParser& moduleRule() const { return moduleRule_; }

  static phase::TransformerArray parsingValidations() { return MappingParser::parsingValidations(); }

  // The module parsing chain as the module loader runs it: ParsingPhase(module rule) → parsing
  // validations.
  phase::PhasePtr<phase::ParsingContentInput, phase::ParsingResult> parsingPhases() const;

  template <class Out>
  static phase::PhaseResult<Out> parse(const phase::CompilationPhase<phase::ParsingContentInput, Out>& chain,
                                       const phase::TarnelResource& resource, phase::ParsingContext& ctx) {
    return runOnResource(chain, resource, ctx);
  }

 private:
  const phase::DocumentParser& moduleRule_;
};

}  // namespace korvane::parser

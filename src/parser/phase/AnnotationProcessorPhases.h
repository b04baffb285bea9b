// The two earlier stages that apply annotation processors, and the canonical-stage processors.
//  - ParsingAnnotationProcessorPhase, right after the parsing validations of the script and module
//    parse chains: looks processors up by the annotation's local name. Its table starts empty in
//    every context, so it costs one emptiness test.
//  - CanonicalAnnotationProcessorPhase, right after the provisional scope graph: resolves each
//    annotation's name in that graph and looks the declaration's fully qualified name up
//    (`zr::Core::Labels`), so an import alias reaches the processor of the declaration it names and
//    a script's own `annotation Labels(...)` (anonymous::Labels) runs nothing. Names that do not
//    resolve are skipped silently: the scope-graph phase reports them.
// Both walk the tree only when their table is not empty, run each processor with the annotated node
// (the annotation's parent), and yield their input object itself. Neither reports anything.
//
// The canonical-stage processors, registered in every context under zr::Core::Internal and
// zr::Core::Labels, only append marks (read by no later phase of this library):
//  - InternalAnnotationProcessor: one InternalAstNodeAnnotation per usage (two usages, two marks).
//  - LabelsAnnotationProcessor: a LabelsAstNodeAnnotation with the literal texts of the "labels"
//    array (other elements skipped; a missing argument or one that is no array gives no label). On
//    a `fun` directive the mark goes to its function literal, and on an overload group one mark
//    object goes to every overload's literal; any other node gets the mark itself.
#pragma once

#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {

class ParsingAnnotationProcessorPhase final : public CompilationPhase<ParsingResult, ParsingResult> {
 public:
  std::string_view phaseName() const override { return "ParsingAnnotationProcessorPhase"; }

  // A processor may change the tree as it likes.
  static constexpr TreeFactUse kTreeFacts = TreeFactUse().rewritingKeeping({});

 protected:
  PhaseResult<ParsingResult> doCall(ParsingResult& input, ParsingContext& ctx) const override;
};

class CanonicalAnnotationProcessorPhase final
    : public CompilationPhase<ParsingResultWithDummyScopeNavigator, ParsingResultWithDummyScopeNavigator> {
 public:
  std::string_view phaseName() const override { return "CanonicalAnnotationProcessorPhase"; }

  // While the provisional graph stands for the tree, its tree navigator answers the parents. The
  // processors only append marks: the tree keeps its nodes.
  static constexpr TreeFactUse kTreeFacts = TreeFactUse().reading({TreeFact::ScopeGraph});

 protected:
  PhaseResult<ParsingResultWithDummyScopeNavigator> doCall(ParsingResultWithDummyScopeNavigator& input,
                                                           ParsingContext& ctx) const override;
};

class InternalAnnotationProcessor final : public AnnotationProcessor {
 public:
  static const InternalAnnotationProcessor& instance();
  void run(ast::AstNode& node, const scope::AstNavigator& astNavigator,
           const scope::ScopesNavigator* scopesNavigator, MessageCollector& messageCollector,
           const ast::AnnotationNode& annotation, utils::Arena& arena) const override;
};

class LabelsAnnotationProcessor final : public AnnotationProcessor {
 public:
  static const LabelsAnnotationProcessor& instance();
  void run(ast::AstNode& node, const scope::AstNavigator& astNavigator,
           const scope::ScopesNavigator* scopesNavigator, MessageCollector& messageCollector,
           const ast::AnnotationNode& annotation, utils::Arena& arena) const override;
};

} // namespace korvane::parser::phase

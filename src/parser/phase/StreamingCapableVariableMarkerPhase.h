// Streaming: which inputs and function parameters can be consumed as a stream (read once, front
// to back, without being held whole), and the check of `@StreamCapable`.
//
//  - StreamingCapableVariableMarkerPhase (after the materialize marker, before the tail-recursion
//    marker, in the scope chains of scripts and modules) gives every input of a script (header
//    order) and every parameter of every function literal (the tree navigator's order) one
//    StreamingCapableVariableAnnotation on its declaring name: a name the materialize marker says
//    must be held whole takes that mark's reasons; otherwise each use of the name is walked up to
//    the search root (the document for an input, the body for a parameter) and every node on the
//    way decides (an argument asks the callee's parameter, a `var` or `using` asks its own uses, a
//    match asks its cases, operators, indexes and ranges by their own rules). The parameters of a
//    native function stream only when written `@StreamCapable`. Reports nothing: the reasons live in
//    the marks only.
//    A call reaching a function whose parameters are not decided yet decides them then (on
//    demand); a call back into a function being decided is taken to stream. Decisions nested in
//    decisions (on-demand functions, `var`s, `using`s and match cases) stop at
//    MAX_NESTED_DECISIONS: deeper, the answer is "no" without a reason and nothing is marked (the
//    main loop later decides such a function on its own), so thousands of functions each calling
//    the next fit a small thread stack. Marks go only on nodes of the tree being compiled: a callee
//    of another (published) tree keeps the mark it got at its own load; one without is decided for
//    this run alone.
//  - StreamValidatorAnnotationProcessor, the scope-stage processor of zr::Core::StreamCapable,
//    records ParameterIsNotStreamCapable (with the mark's reasons) at the name of an annotated
//    parameter, `var` or `input` whose mark says it cannot stream. A `var` is never marked, so it is
//    never reported.
#pragma once

#include <cstdint>

#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"
#include "utils/Text.h"

namespace korvane::parser::phase {

class StreamingCapableVariableMarkerPhase final
    : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "StreamingCapableVariableMarkerPhase"; }

  // The deepest nesting of decisions inside decisions. In the optimised build a level costs about
  // 0.85 KiB of stack through a call (measured with chains of functions each passing its parameter
  // to the next: 31 KiB for the whole compile of 2 functions, 135 KiB for 128) and about 0.2 KiB
  // through a `var`, so the deepest nesting takes about 110 KiB of a 512 KiB thread and leaves the
  // rest to the type operations a decision may start.
  static constexpr int32_t MAX_NESTED_DECISIONS = 128;

  // An index that streams: a decimal 64-bit signed integer (optional sign, digits only) that is 0
  // or more. "+5" passes; "1.5", "1e3", "-1" and values out of range do not.
  static bool isPositiveNumber(utils::TextView text);

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

class StreamValidatorAnnotationProcessor final : public AnnotationProcessor {
 public:
  static const StreamValidatorAnnotationProcessor& instance();
  void run(ast::AstNode& node, const scope::AstNavigator& astNavigator,
           const scope::ScopesNavigator* scopesNavigator, MessageCollector& messageCollector,
           const ast::AnnotationNode& annotation, utils::Arena& arena) const override;
};

} // namespace korvane::parser::phase

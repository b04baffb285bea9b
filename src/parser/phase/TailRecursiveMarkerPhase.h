// Tail recursion: which declarations produce their value by calling themselves, and the check of
// `@TailRec`.
//  - TailRecursiveMarkerPhase marks the name of every `fun`, and of every `var` bound to a function
//    literal, whose body calls that very declaration in a result position (a branch of `if` or
//    `unless`, the fallback of `default`, the body of `using` or `do`, a case result of `match`),
//    with TailRecFunctionAnnotation: the `fun`s first, then the `var`s, each in the tree
//    navigator's order. A call counts only when its callee resolves to the declaration's own name
//    node, so the outer directive of an overload group (its literal is no function literal) is
//    never marked, and a call inside one overload, which resolves to the group, marks nothing.
//    Reports nothing; marks go only on nodes of the tree being compiled.
//  - TailRecValidatorAnnotationProcessor, the scope-stage processor of zr::Core::TailRec, records
//    FunctionIsNotTailRecCapable at the name of an annotated `fun` or `var` that is not marked.
#pragma once

#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::phase {

class TailRecursiveMarkerPhase final : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "TailRecursiveMarkerPhase"; }

  // Marks `name` when `value` is a function literal whose body ends in a call of `name`.
  static void markTailRec(const ScopeGraphResult& input, ast::NameIdentifier* name, const ast::AstNode* value,
                          utils::Arena& arena);

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

class TailRecValidatorAnnotationProcessor final : public AnnotationProcessor {
 public:
  static const TailRecValidatorAnnotationProcessor& instance();
  void run(ast::AstNode& node, const scope::AstNavigator& astNavigator,
           const scope::ScopesNavigator* scopesNavigator, MessageCollector& messageCollector,
           const ast::AnnotationNode& annotation, utils::Arena& arena) const override;
};

} // namespace korvane::parser::phase

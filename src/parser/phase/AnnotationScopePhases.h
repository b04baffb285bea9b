// The scope-stage annotation phases, run in this order after the markers of the scope chain (of
// scripts and of modules alike):
//  - AnnotationArgumentNodeDefaultValuePhase completes every annotation usage of the tree: each
//    parameter of the declaration that has a default value and that the usage does not name gets an
//    argument. The injected argument holds the declaration's own name and value nodes (shared, not
//    copied: they may belong to a published module tree, which nothing writes into), carries the
//    injected mark and has no location. Only when something was injected does the usage get a new
//    argument list: its written arguments in their order, then the injected ones in declaration
//    order. Usages that do not resolve, or that resolve to no annotation declaration, stay as they
//    are. Reports nothing.
//  - AnnotationProcessingPhase checks each usage against the `@AnnotationTarget` of its declaration
//    (the first source annotation of the declaration that resolves, in the declaring scope, to
//    zr::Core::AnnotationTarget) and, when the annotated node is one of the targets, runs the
//    scope-stage processor registered under the declaration's fully qualified name. A usage on
//    another node kind records InvalidAnnotationTarget (the declared target names, in order) at the
//    usage and runs nothing. A declaration without `@AnnotationTarget` is accepted anywhere.
// Both take the usages in the order of the tree navigator's index and yield their input itself.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"

namespace korvane::parser::ast {
class AnnotationArgumentsNode;
class AnnotationDirectiveNode;
class AnnotationParameterNode;
class FunctionDirectiveNode;
} // namespace korvane::parser::ast
namespace korvane::scope {
class VariableScope;
}

namespace korvane::parser::phase {

class AnnotationArgumentNodeDefaultValuePhase final
    : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "AnnotationArgumentNodeDefaultValuePhase"; }

  // The parameters that get an injected argument: those with a default value, in declaration order,
  // less those the usage's arguments name (name text and loader).
  static std::vector<ast::AnnotationParameterNode*>
  collectMissingAnnotationParameterNodeWithDefaultValue(std::span<ast::AnnotationParameterNode* const> params,
                                                        const ast::AnnotationArgumentsNode* args);

  // Injected arguments are new nodes below the usages; none of a rare kind.
  static constexpr TreeFactUse kTreeFacts = TreeFactUse().rewritingKeeping({TreeFact::RareKinds});

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

class AnnotationProcessingPhase final : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "AnnotationProcessingPhase"; }

  // The names a target annotation's "targets" array lists (literal elements only; none when the
  // argument is missing or no array).
  static std::vector<utils::Text> collectPossibleTargets(const ast::AnnotationNode& targetAnnotation);
  // Whether the target name accepts the annotated node (exact node classes; "Parameter" also takes
  // the placeholder of a missing parameter; an unknown name accepts nothing).
  static bool acceptsTarget(utils::TextView target, const ast::AstNode& node);

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

// Turns `@Since(version = "2.4.0")` into a SinceAstNodeAnnotation with that version (a version that
// is missing, not literal or no three-part version adds nothing). On an overload of a group, the
// overload's own directive gets the mark, and when every overload of the group is written with an
// annotation named plainly `Since`, the group's outer directive ends with the earliest of their
// versions, in a mark of its own.
class SinceAnnotationProcessor final : public AnnotationProcessor {
 public:
  static const SinceAnnotationProcessor& instance();
  void run(ast::AstNode& node, const scope::AstNavigator& astNavigator,
           const scope::ScopesNavigator* scopesNavigator, MessageCollector& messageCollector,
           const ast::AnnotationNode& annotation, utils::Arena& arena) const override;

  // The node is exactly a `fun` directive standing in an overload group.
  static bool isFunctionOverloading(const ast::AstNode& node, const scope::AstNavigator& astNavigator);
};

} // namespace korvane::parser::phase

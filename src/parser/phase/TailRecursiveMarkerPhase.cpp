/*
 * Detects functions that call themselves and records the answer as a mark on the declaration's
 * name node. The phase collects the declarations from the root scope's navigator and tests each
 * one through the scope graph. The annotation processor does no analysis of its own: it looks for
 * the mark on the same name node and reports an error when it is absent. Marking therefore has to
 * come first, or even a properly recursive declaration would be reported.
 */
#include "parser/phase/TailRecursiveMarkerPhase.h"

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

void TailRecursiveMarkerPhase::markTailRec(const ScopeGraphResult& input, ast::NameIdentifier* name,
                                           const ast::AstNode* value, utils::Arena& arena) {
  const auto* function = ast::dyn_cast<ast::FunctionNode>(value);
  // These exits come first because the recursion test dereferences both the name and the function.
  // A `var` holding 5, for example, leaves here since its value is no function literal.
  if (name == nullptr || function == nullptr || name->isFrozen())
    return;
  // A body that picks between 0 and f(n - 1) passes for f; n * f(n - 1) does not, because the
  // multiplication still has to run after the call.
  if (!ast::AstNodeHelper::isRecursiveCallExpression(*name, function->body,
                                                     input.scope->asReferenceResolver()))
    return;
  appendMark(*name, *arena.make<annotation::TailRecFunctionAnnotation>());
}

PhaseResult<ScopeGraphResult> TailRecursiveMarkerPhase::doCall(ScopeGraphResult& input,
                                                               ParsingContext& ctx) const {
  const scope::AstNavigator& navigator = input.scope->rootScope().astNavigator();
  for (ast::AstNode* node : navigator.allWithType<ast::FunctionDirectiveNode>()) {
    auto* directive = ast::cast<ast::FunctionDirectiveNode>(node);
    markTailRec(input, directive->variable, directive->literal, ctx.arena());
  }
  for (ast::AstNode* node : navigator.allWithType<ast::VarDirective>()) {
    auto* directive = ast::cast<ast::VarDirective>(node);
    markTailRec(input, directive->variable, directive->value, ctx.arena());
  }
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

const TailRecValidatorAnnotationProcessor& TailRecValidatorAnnotationProcessor::instance() {
  static const TailRecValidatorAnnotationProcessor processor;
  return processor;
}

void TailRecValidatorAnnotationProcessor::run(ast::AstNode& node, const scope::AstNavigator&,
                                              const scope::ScopesNavigator*,
                                              MessageCollector& messageCollector, const ast::AnnotationNode&,
                                              utils::Arena& arena) const {
  const ast::NameIdentifier* name = nullptr;
  if (const auto* function = ast::dyn_cast<ast::FunctionDirectiveNode>(&node))
    name = function->variable;
  else if (const auto* var = ast::dyn_cast<ast::VarDirective>(&node))
    name = var->variable;
  // The name stays null for a node of any other kind, which is passed over silently.
  if (name == nullptr || name->hasAnnotation<annotation::TailRecFunctionAnnotation>())
    return;
  messageCollector.error(arena.make<FunctionIsNotTailRecCapable>(name), name->location());
}

} // namespace korvane::parser::phase

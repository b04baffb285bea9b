/*
 * Runs the registered processors on the annotations of a tree at two stages, and holds the two
 * processors that attach internal and label marks. Each phase gathers the annotations first, then
 * finds a processor and the annotated parent for each one, and runs the processor only when it has
 * both. The parsing stage looks up the name as written, while the canonical stage first resolves
 * it in the provisional scope graph. The input object is handed on as the result, so changes reach
 * later phases through its tree and its recorded facts.
 */
#include "parser/phase/AnnotationProcessorPhases.h"

#include "parser/MessageCollector.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/annotation/AnnotationNodeHelper.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

PhaseResult<ParsingResult> ParsingAnnotationProcessorPhase::doCall(ParsingResult& input,
                                                                   ParsingContext& ctx) const {
  auto done = PhaseResult<ParsingResult>::of(input, &ctx.messageCollector());
  // This test comes before the walk, so a context without parsing-stage processors does not pay
  // for visiting the tree.
  if (ctx.parsingPhaseAnnotationProcessors().empty())
    return done;
  std::vector<ast::AnnotationNode*> annotations =
      ast::AstNodeHelper::collectChildrenWith<ast::AnnotationNode>(input.astNode);
  if (annotations.empty())
    return done;
  scope::AstNavigator navigator(input.astNode);
  for (ast::AnnotationNode* annotation : annotations) {
    const AnnotationProcessor* processor = ctx.parsingPhaseAnnotationProcessorFor(*annotation->name);
    ast::AstNode* annotated = navigator.parentOf(annotation);
    if (processor != nullptr && annotated != nullptr) {
      processor->run(*annotated, navigator, nullptr, ctx.messageCollector(), *annotation, ctx.arena());
      // The phase declares that it keeps no tree fact, so facts gathered earlier must be dropped
      // once a processor has run. If none runs, they stay valid.
      input.facts.rewritten(kTreeFacts);
    }
  }
  return done;
}

PhaseResult<ParsingResultWithDummyScopeNavigator>
CanonicalAnnotationProcessorPhase::doCall(ParsingResultWithDummyScopeNavigator& input,
                                          ParsingContext& ctx) const {
  auto done = PhaseResult<ParsingResultWithDummyScopeNavigator>::of(input, &ctx.messageCollector());
  const AnnotationProcessorTable& table = ctx.canonicalPhaseAnnotationProcessorFor();
  if (table.empty())
    return done;
  const scope::ScopesNavigator& scopes = *input.dummyScopesNavigator;
  // The provisional graph was built on this very tree: its kind index lists the annotations in the
  // order of the collecting walk (the root is no annotation). The scope phases reuse that index
  // when they keep the graph.
  const scope::AstNavigator& graphTree = scopes.rootScope().astNavigator();
  // The graph's kind index describes the tree it was built on. If the input now holds another
  // root, the index would list nodes of the wrong tree, and the annotations are collected by a
  // walk instead.
  const bool sameTree = graphTree.documentNode() == input.astNode;
  std::vector<ast::AnnotationNode*> annotations;
  if (sameTree) {
    for (ast::AstNode* node : graphTree.allWithType<ast::AnnotationNode>())
      annotations.push_back(ast::cast<ast::AnnotationNode>(node));
  } else {
    annotations = ast::AstNodeHelper::collectChildrenWith<ast::AnnotationNode>(input.astNode);
  }
  if (annotations.empty())
    return done;
  // While the graph still stands for the tree, its tree navigator answers the parents (its
  // child-to-parent index comes with the graph's first scope query); else one of the tree as it is.
  std::optional<scope::AstNavigator> own;
  const TreeFacts::ScopeGraph* current = input.facts.scopeGraph(kTreeFacts);
  // Having the same root is not enough to use the graph's parent index: the facts must also still
  // record a scope graph for the tree, and it must be this very one. If any of the three
  // conditions fails, the parents come from a new navigator over the present tree.
  const bool graphStands = sameTree && current != nullptr && current->navigator == &scopes;
  // The reference may point into own, which is therefore declared outside this expression and
  // lives until the loop has ended.
  const scope::AstNavigator& navigator = graphStands ? graphTree : own.emplace(input.astNode);
  for (ast::AnnotationNode* annotation : annotations) {
    std::optional<scope::Reference> reference = scopes.resolveVariable(*annotation->name);
    if (!reference)
      continue;
    // The lookup uses the resolved declaration's name, not the text of the usage. An annotation
    // that resolves but has no entry in the table gives null and is left alone.
    const AnnotationProcessor* processor = table.find(reference->fqnReferenceName());
    ast::AstNode* annotated = navigator.parentOf(annotation);
    // A processor only appends marks: the tree keeps its nodes, and the graph stands for it still.
    if (processor != nullptr && annotated != nullptr)
      processor->run(*annotated, navigator, &scopes, ctx.messageCollector(), *annotation, ctx.arena());
  }
  return done;
}

const InternalAnnotationProcessor& InternalAnnotationProcessor::instance() {
  static const InternalAnnotationProcessor processor;
  return processor;
}

void InternalAnnotationProcessor::run(ast::AstNode& node, const scope::AstNavigator&,
                                      const scope::ScopesNavigator*, MessageCollector&,
                                      const ast::AnnotationNode&, utils::Arena& arena) const {
  // The node is given the mark's address, so the mark has to live in the compilation's arena and
  // not on this call's stack.
  appendMark(node, *arena.make<annotation::InternalAstNodeAnnotation>());
}

const LabelsAnnotationProcessor& LabelsAnnotationProcessor::instance() {
  static const LabelsAnnotationProcessor processor;
  return processor;
}

void LabelsAnnotationProcessor::run(ast::AstNode& node, const scope::AstNavigator&,
                                    const scope::ScopesNavigator*, MessageCollector&,
                                    const ast::AnnotationNode& annotation, utils::Arena& arena) const {
  // Without a usable array the list is empty, yet a mark is still made and appended. A mark with
  // no labels therefore means that the annotation was present.
  std::vector<utils::Text> labels =
      ast::AnnotationNodeHelper::argStringSeq(u"labels", annotation).value_or(std::vector<utils::Text>{});
  const auto& mark = *arena.make<annotation::LabelsAstNodeAnnotation>(std::move(labels));
  auto* directive = ast::dyn_cast<ast::FunctionDirectiveNode>(&node);
  // A function directive without a literal has nothing further down to carry the mark, so it takes
  // the mark itself, like a node of another kind.
  if (directive == nullptr || directive->literal == nullptr) {
    appendMark(node, mark);
  } else if (auto* function = ast::dyn_cast<ast::FunctionNode>(directive->literal)) {
    appendMark(*function, mark);
  } else if (auto* group = ast::dyn_cast<ast::OverloadedFunctionNode>(directive->literal)) {
    // One mark object for the whole group.
    for (ast::FunctionNode* overload : group->functions())
      if (overload != nullptr)
        appendMark(*overload, mark);
  } else {
    // The literal is neither a single function nor an overload group, so the mark stays on the
    // directive.
    appendMark(node, mark);
  }
}

} // namespace korvane::parser::phase

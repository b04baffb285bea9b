/*
 * Completes, checks and applies annotation usages once the scope graph exists. One phase adds the
 * arguments a usage leaves out but its declaration has defaults for; the other checks that the
 * annotated node is a permitted target and then runs the registered processor. Both take the
 * usages from the graph's tree and resolve each name to its declaration, passing over names that
 * do not resolve. A processor reads the arguments a usage has at that moment, so it sees defaults
 * only if the first phase ran before. The last part records versions, and for overload groups also
 * the earliest one.
 */
#include "parser/phase/AnnotationScopePhases.h"

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/annotation/AnnotationNodeHelper.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"
#include "versioncheck/SVersion.h"

namespace korvane::parser::phase {

using ast::AnnotationArgumentNode;
using ast::AnnotationArgumentsNode;
using ast::AnnotationDirectiveNode;
using ast::AnnotationNode;
using ast::AnnotationParameterNode;
using ast::AstNode;
using ast::Kind;

namespace {

// The annotation declaration a resolved usage names: the nearest annotation directive above the
// declaring name, in the declaring tree; null for any other declaration.
AnnotationDirectiveNode* declarationOf(const scope::Reference& reference) {
  // The navigator is taken from the reference's scope because the declaration can stand in another
  // tree than the usage.
  return reference.scope->astNavigator().parentWithType<AnnotationDirectiveNode>(reference.referencedNode);
}

scope::AstNavigator::NodeSpan annotationUsages(const ScopeGraphResult& input) {
  return input.scope->rootScope().astNavigator().allWithType(Kind::AnnotationNode);
}

constexpr char16_t ANNOTATION_TARGET[] = u"zr::Core::AnnotationTarget";

// The declaration's first source annotation that resolves, in the declaring scope, to
// zr::Core::AnnotationTarget (an alias counts), or null.
const AnnotationNode* collectAnnotationTarget(const AnnotationDirectiveNode& declaration,
                                              const scope::VariableScope& scope) {
  for (const AnnotationNode* annotation : declaration.codeAnnotations) {
    std::optional<scope::Reference> reference = scope.resolveVariable(*annotation->name);
    if (reference && reference->fqnReferenceName() == ANNOTATION_TARGET)
      return annotation;
  }
  return nullptr;
}

} // namespace

// ---- default arguments ----

std::vector<AnnotationParameterNode*>
AnnotationArgumentNodeDefaultValuePhase::collectMissingAnnotationParameterNodeWithDefaultValue(
    ast::NodeSpan<AnnotationParameterNode> params, const AnnotationArgumentsNode* args) {
  std::vector<AnnotationParameterNode*> missing;
  for (AnnotationParameterNode* param : params) {
    // A parameter without a default cannot be filled in; it is passed over here without a message,
    // even if the usage omits it.
    if (param->defaultValue == nullptr)
      continue;
    bool given = false;
    // A usage without an argument list gives nothing, so each parameter with a default counts as
    // missing. For parameters a, b = 1, c = 2 and a usage that gives only c, the result is b
    // alone.
    if (args != nullptr)
      for (const AnnotationArgumentNode* arg : args->args)
        given = given || sameName(*arg->name, *param->nameIdentifier);
    if (!given)
      missing.push_back(param);
  }
  return missing;
}

PhaseResult<ScopeGraphResult> AnnotationArgumentNodeDefaultValuePhase::doCall(ScopeGraphResult& input,
                                                                              ParsingContext& ctx) const {
  utils::Arena& arena = ctx.arena();
  bool rewrote = false;
  for (AstNode* node : annotationUsages(input)) {
    auto* usage = ast::cast<AnnotationNode>(node);
    // A frozen usage belongs to a published module's tree, which other requests share, so its
    // arguments must not be replaced.
    if (usage->isFrozen())
      continue;
    std::optional<scope::Reference> reference = input.scope->resolveVariable(*usage->name);
    if (!reference)
      continue;
    const AnnotationDirectiveNode* declaration = declarationOf(*reference);
    if (declaration == nullptr || declaration->params == nullptr)
      continue;
    std::vector<AnnotationParameterNode*> missing =
        collectMissingAnnotationParameterNodeWithDefaultValue(declaration->params->paramList, usage->args);
    if (missing.empty())
      continue;
    // Written arguments keep their order and come first; the defaults follow in the order of
    // declaration. With b = 1 and c = 2 declared, a usage giving c = 5 ends up with c = 5, b = 1.
    std::vector<AnnotationArgumentNode*> args;
    if (usage->args != nullptr)
      args = usage->args->args.toVector();
    for (AnnotationParameterNode* param : missing) {
      // The new argument is handed the declaration's own name and default value nodes, so it
      // refers to nodes that the declaring tree holds too.
      auto* injected = arena.make<AnnotationArgumentNode>(param->nameIdentifier, param->defaultValue);
      // The mark tells this argument apart from one written in the source.
      appendMark(*injected, *arena.make<annotation::InjectedNodeAnnotation>());
      args.push_back(injected);
    }
    // A new list node replaces the old one, which also covers a usage that had no list at all.
    usage->args = arena.make<AnnotationArgumentsNode>(std::move(args));
    rewrote = true;
  }
  // Facts are reported as rewritten once, after the loop, and only if some usage got a new
  // argument list. Otherwise the tree is unchanged and they still hold.
  if (rewrote)
    input.facts.rewritten(kTreeFacts);
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

// ---- target check and dispatch ----

std::vector<utils::Text>
AnnotationProcessingPhase::collectPossibleTargets(const AnnotationNode& targetAnnotation) {
  // A missing "targets" argument becomes an empty list, which the caller treats as permitting no
  // target.
  return ast::AnnotationNodeHelper::argStringSeq(u"targets", targetAnnotation)
      .value_or(std::vector<utils::Text>{});
}

// Matches one target name against the kind of the annotated node. "Variable" covers both var and
// input directives, and "Parameter" is tested by class instead of by a single kind. A name not
// listed here matches nothing, so a misspelt target never widens what is allowed.
bool AnnotationProcessingPhase::acceptsTarget(utils::TextView target, const AstNode& node) {
  Kind kind = node.kind();
  if (target == u"Parameter")
    return ast::isa<ast::FunctionParameter>(&node);
  if (target == u"Function")
    return kind == Kind::FunctionDirectiveNode;
  if (target == u"Variable")
    return kind == Kind::VarDirective || kind == Kind::InputDirective;
  if (target == u"Type")
    return kind == Kind::TypeDirective;
  if (target == u"Namespace")
    return kind == Kind::NamespaceDirective;
  if (target == u"Version")
    return kind == Kind::VersionDirective;
  if (target == u"Import")
    return kind == Kind::ImportDirective;
  return false;
}

PhaseResult<ScopeGraphResult> AnnotationProcessingPhase::doCall(ScopeGraphResult& input,
                                                                ParsingContext& ctx) const {
  const scope::ScopesNavigator& scopes = *input.scope;
  const scope::AstNavigator& navigator = scopes.rootScope().astNavigator();
  const AnnotationProcessorTable& processors = ctx.scopePhaseAnnotationProcessors();
  for (AstNode* node : annotationUsages(input)) {
    const auto* usage = ast::cast<AnnotationNode>(node);
    std::optional<scope::Reference> reference = scopes.resolveVariable(*usage->name);
    if (!reference)
      continue;
    AstNode* annotated = navigator.parentOf(usage);
    const AnnotationDirectiveNode* declaration = declarationOf(*reference);
    // A name may resolve to something that is no annotation declaration; such a usage gets neither
    // the target check nor a processor.
    if (annotated == nullptr || declaration == nullptr)
      continue;
    // A declaration without a target annotation puts no limit on where it is used, and the check
    // is skipped.
    if (const AnnotationNode* target = collectAnnotationTarget(*declaration, *reference->scope)) {
      std::vector<utils::Text> targets = collectPossibleTargets(*target);
      // One matching name is enough. With the targets "Function" and "Type", a var directive
      // matches neither and is reported, and an empty list leads to the same error on any node.
      bool accepted = false;
      for (const utils::Text& name : targets)
        accepted = accepted || acceptsTarget(name, *annotated);
      if (!accepted) {
        // The message takes over the list of permitted targets, which is not needed again because
        // this usage ends here and its processor does not run.
        ctx.messageCollector().error(ctx.arena().make<InvalidAnnotationTarget>(std::move(targets)),
                                     usage->location());
        continue;
      }
    }
    // An annotation without a registered processor is normal: it has had its target check and
    // nothing more happens.
    if (const AnnotationProcessor* processor = processors.find(reference->fqnReferenceName()))
      processor->run(*annotated, navigator, &scopes, ctx.messageCollector(), *usage, ctx.arena());
  }
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

// ---- @Since ----

const SinceAnnotationProcessor& SinceAnnotationProcessor::instance() {
  static const SinceAnnotationProcessor processor;
  return processor;
}

// Tells an overload inside a group from a plain function directive; only the former passes its
// version on to an outer directive.
bool SinceAnnotationProcessor::isFunctionOverloading(const AstNode& node,
                                                     const scope::AstNavigator& astNavigator) {
  return node.kind() == Kind::FunctionDirectiveNode &&
         astNavigator.isChildOf<ast::OverloadedFunctionNode>(&node);
}

void SinceAnnotationProcessor::run(AstNode& node, const scope::AstNavigator& astNavigator,
                                   const scope::ScopesNavigator*, MessageCollector&,
                                   const AnnotationNode& annotation, utils::Arena& arena) const {
  std::optional<utils::Text> text = ast::AnnotationNodeHelper::argString(u"version", annotation);
  std::optional<versioncheck::SVersion> version =
      text ? versioncheck::SVersion::fromString(*text) : std::optional<versioncheck::SVersion>{};
  // A version argument that is absent or cannot be parsed leaves the node without a mark, and
  // nothing is reported.
  if (!version)
    return;
  appendMark(node, *arena.make<annotation::SinceAstNodeAnnotation>(*version));
  if (!isFunctionOverloading(node, astNavigator))
    return;

  // The group's outer directive takes the earliest version, once every overload says `@Since`.
  const auto* group = astNavigator.parentWithType<ast::OverloadedFunctionNode>(&node);
  auto* outer = astNavigator.parentWithType<ast::FunctionDirectiveNode>(&node);
  if (group == nullptr || outer == nullptr)
    return;
  // The test looks at the source annotations, not at the marks, so it can already pass when the
  // first overload is processed and the others have no mark yet. An overload without the
  // annotation keeps the outer directive from getting a version here.
  for (const AstNode* overload : group->functionDirectives) {
    const auto* directive = ast::dyn_cast<ast::DirectiveNode>(overload);
    if (directive == nullptr ||
        directive->codeAnnotation(*ast::NameIdentifier::SINCE_ANNOTATION()) == nullptr)
      return;
  }
  // Each overload's usage comes through here in turn, so the minimum builds up step by step. With
  // versions 1.3, 1.1 and 1.2, the first call creates the outer mark with 1.3, the second lowers
  // it to 1.1 and the third leaves it. Changing the existing mark keeps the outer directive from
  // collecting one mark per overload.
  if (const auto* existing = outer->annotation<annotation::SinceAstNodeAnnotation>()) {
    if (existing->version.greater(*version, true))
      existing->version = *version;
  } else {
    appendMark(*outer, *arena.make<annotation::SinceAstNodeAnnotation>(*version));
  }
}

} // namespace korvane::parser::phase

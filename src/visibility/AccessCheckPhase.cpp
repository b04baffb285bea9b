/*
 * Reports uses of restricted, experimental or deprecated declarations of other modules. doCall
 * finds the nodes, through the navigator's kind index or a full walk, and hands them to checkNode,
 * which picks out the name each one carries. checkAccess resolves that name, finds the directive
 * around the declaration and tells its annotations apart by their resolved full names; the permits
 * list of an internal one is left to validateInternalFunctionCall. Findings go to the context's
 * message collector, and the same graph is returned as the result.
 */
#include "visibility/AccessCheckPhase.h"

#include <optional>
#include <vector>

#include "parser/MessageCollector.h"
#include "parser/ScopeMessages.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/annotation/AnnotationNodeHelper.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::visibility {

using parser::ast::AnnotationNode;
using parser::ast::AstNode;
using parser::ast::NameIdentifier;
using parser::phase::ParsingContext;
using parser::phase::PhaseResult;
using parser::phase::ScopeGraphResult;

namespace {

// `module::name` of a declaration, as text (module names carry no loader here).
utils::Text fullName(const NameIdentifier& module, const NameIdentifier& declared) {
  return module.name + NameIdentifier::SEPARATOR + declared.name;
}

} // namespace

PhaseResult<ScopeGraphResult> AccessCheckPhase::doCall(ScopeGraphResult& input, ParsingContext& ctx) const {
  // The names are checked in the order of the collecting walk. When the tree has no annotation
  // (so the annotation phases changed nothing since the graph was built) and nodes of only one of
  // the other kinds that name something, the graph's kind index of the same tree lists them in
  // that order without a walk.
  const scope::AstNavigator& tree = input.scope->rootScope().astNavigator();
  if (tree.documentNode() == input.astNode && tree.allWithType<AnnotationNode>().empty()) {
    scope::AstNavigator::NodeSpan only;
    int present = 0;
    for (parser::ast::Kind kind : {parser::ast::Kind::VariableReferenceNode,
                                   parser::ast::Kind::TypeReferenceNode, parser::ast::Kind::NamespaceNode}) {
      const scope::AstNavigator::NodeSpan nodes = tree.allWithType(kind);
      if (nodes.empty())
        continue;
      only = nodes;
      ++present;
    }
    // With two kinds the index would lose the order between them: for a variable, a type and a
    // second variable in the source it would give both variables together, and the messages would
    // follow that. With none, `only` is still the empty span and nothing is checked.
    if (present <= 1) {
      for (const AstNode* node : only)
        if (node != input.astNode)
          checkNode(input, ctx, *node);
      return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
    }
  }
  parser::ast::AstNodeHelper::doTraverse(input.astNode,
                                         [&](AstNode* node) { return checkNode(input, ctx, *node); });
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

bool AccessCheckPhase::checkNode(const ScopeGraphResult& input, ParsingContext& ctx, const AstNode& node) {
  const NameIdentifier* name = nullptr;
  switch (node.kind()) {
  case parser::ast::Kind::VariableReferenceNode:
    name = parser::ast::cast<parser::ast::VariableReferenceNode>(&node)->variable;
    break;
  case parser::ast::Kind::AnnotationNode:
    name = parser::ast::cast<AnnotationNode>(&node)->name;
    break;
  case parser::ast::Kind::TypeReferenceNode:
    name = parser::ast::cast<parser::ast::TypeReferenceNode>(&node)->variable;
    break;
  case parser::ast::Kind::NamespaceNode:
    name = parser::ast::cast<parser::ast::NamespaceNode>(&node)->prefix;
    break;
  default:
    break;
  }
  // The name stays null for other kinds and for a node whose own name field is null; neither is
  // checked.
  if (name != nullptr)
    checkAccess(input, *name, ctx, node);
  return true;
}

void AccessCheckPhase::checkAccess(const ScopeGraphResult& input, const NameIdentifier& name,
                                   ParsingContext& ctx, const AstNode& node) {
  std::optional<scope::Reference> ref = input.scope->resolveVariable(name);
  // Unresolved names are the scope graph's business; the unit's own declarations are not examined.
  if (!ref || ref->moduleSource == nullptr)
    return;
  const NameIdentifier& module = *ref->moduleSource;
  const scope::VariableScope& declaring = *ref->scope;
  // The declaration sits in the other module's tree, so its parents are looked up with the
  // navigator of the declaring scope, not that of `input`.
  const auto* directive =
      declaring.astNavigator().parentWithType<parser::ast::DirectiveNode>(ref->referencedNode);
  if (directive == nullptr)
    return;

  utils::Arena& arena = ctx.arena();
  // There is no early exit: a declaration that is both deprecated and experimental gives two
  // warnings at the same node.
  for (const AnnotationNode* annotation : directive->codeAnnotations) {
    // The annotation means what its name means where the declaration is written.
    std::optional<scope::Reference> meaning = declaring.resolveVariable(*annotation->name);
    if (!meaning)
      continue;
    // A null moduleSource here means that the annotation is declared in the declaring module
    // itself, so that module's name goes in front: inside zr::Core its own Internal becomes
    // zr::Core::Internal. An Internal from elsewhere gets its own module's name and is not
    // mistaken for it.
    const NameIdentifier& annotationModule =
        meaning->moduleSource != nullptr ? *meaning->moduleSource : module;
    const utils::Text annotationName = fullName(annotationModule, *meaning->referencedNode);

    if (annotationName == NameIdentifier::INTERNAL_ANNOTATION()->name) {
      // This test, not the permits list, is what admits the declaring module:
      // validateInternalFunctionCall would report it for an empty list.
      if (module.name != ctx.nameIdentifier().name)
        validateInternalFunctionCall(name, *annotation, ctx, node, module);
    } else if (annotationName == NameIdentifier::EXPERIMENTAL_ANNOTATION()->name) {
      ctx.messageCollector().warning(arena.make<parser::ExperimentalFeature>(&name), node.location());
    } else if (annotationName == NameIdentifier::DEPRECATED_ANNOTATION()->name) {
      const std::map<utils::Text, utils::Text> args =
          parser::ast::AnnotationNodeHelper::argsAsMap(*annotation);
      // A missing `since` becomes an empty text, while a missing `replacement` becomes nullopt,
      // which keeps it distinct from one written as an empty string.
      const auto since = args.find(u"since");
      const auto replacement = args.find(u"replacement");
      ctx.messageCollector().warning(
          arena.make<parser::DeprecatedFeature>(
              arena.make<NameIdentifier>(ref->fqnReferenceName()),
              since != args.end() ? since->second : utils::Text(),
              replacement != args.end() ? std::optional<utils::Text>(replacement->second) : std::nullopt),
          node.location());
    }
  }
}

void AccessCheckPhase::validateInternalFunctionCall(const NameIdentifier& name,
                                                    const AnnotationNode& annotation, ParsingContext& ctx,
                                                    const AstNode& node, const NameIdentifier& moduleName) {
  const utils::Text& current = ctx.nameIdentifier().name;
  std::optional<std::vector<utils::Text>> permits =
      parser::ast::AnnotationNodeHelper::argStringSeq(u"permits", annotation);
  if (!permits)
    return;
  // The match is on plain text, not on whole name parts: `zr::Co` admits zr::Core and
  // zr::Collections alike. One match is enough.
  for (const utils::Text& pattern : *permits)
    if (current.starts_with(pattern))
      return;
  // An empty list skips the loop above, and the error then names the declaring module as the one
  // allowed; for ["a::", "b::"] and a unit c::D it names both patterns. The list may be moved out
  // here, so `permits` must not be read afterwards.
  std::vector<utils::Text> allowed =
      permits->empty() ? std::vector<utils::Text>{moduleName.name} : std::move(*permits);
  ctx.messageCollector().error(ctx.arena().make<parser::AccessViolation>(&name, current, std::move(allowed)),
                               node.location());
}

} // namespace korvane::visibility

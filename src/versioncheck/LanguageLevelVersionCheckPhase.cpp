/*
 * Walks a script's tree once and records an error for each construct or library reference that the
 * context's language level is too old for. Each node goes through two independent checks: one
 * resolves the name it refers by and compares the declaration's since mark with the level, the
 * other tests whether the node's own form needs 2.5.0. Findings go only to the message collector,
 * so the input is handed on whatever is found. With no level set, the tree isn't walked at all.
 */
#include "versioncheck/LanguageLevelVersionCheckPhase.h"

#include "grammar/OpIdentifier.h"
#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/DirectiveNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::versioncheck {

using parser::ast::AstNode;
using parser::ast::Kind;
using parser::phase::ParsingContext;
using parser::phase::PhaseResult;
using parser::phase::ScopeGraphResult;

namespace {

// "2.4.0"
utils::Text versionText(const SVersion& version) {
  return utils::toText(version.mayor) + u"." + utils::toText(version.minor) + u"." +
         utils::toText(version.patch);
}

// The construct is one that version 2.5.0 brought.
bool isLanguage250Feature(const AstNode& node) {
  // Three kinds count by themselves; the others depend on what the node holds. The operator is
  // recognised by the address of its id, so the comparison holds only for the one shared
  // MetadataInjectorOpId object.
  switch (node.kind()) {
  case Kind::TypeSelectorNode:
  case Kind::LiteralTypeNode:
  case Kind::UpdateNode:
    return true;
  case Kind::BinaryOpNode:
    return &parser::ast::cast<parser::ast::BinaryOpNode>(&node)->opId() == &grammar::MetadataInjectorOpId;
  default: {
    // A type that can carry a schema counts only when one is attached; the same type without a
    // schema passes at every level.
    const auto* typed = parser::ast::dyn_cast<parser::ast::TarnelTypeNodeWithSchema>(&node);
    return typed != nullptr && typed->asTypeSchema() != nullptr;
  }
  }
}

// The name a node refers by, for the nodes whose references the level constrains.
const parser::ast::NameIdentifier* referencedName(const AstNode& node) {
  // Null means the node is not checked as a reference. For a namespace only the prefix is looked
  // up.
  switch (node.kind()) {
  case Kind::VariableReferenceNode:
    return parser::ast::cast<parser::ast::VariableReferenceNode>(&node)->variable;
  case Kind::TypeReferenceNode:
    return parser::ast::cast<parser::ast::TypeReferenceNode>(&node)->variable;
  case Kind::NamespaceNode:
    return parser::ast::cast<parser::ast::NamespaceNode>(&node)->prefix;
  default:
    return nullptr;
  }
}

} // namespace

bool LanguageLevelVersionCheckPhase::isKorvaneSdkFile(const parser::ast::NameIdentifier& module) {
  // The colons are part of the test: "zr::core" matches, while "zr" or "zrx::core" does not.
  return utils::TextView(module.name).starts_with(u"zr::");
}

void LanguageLevelVersionCheckPhase::checkRefCorrectVersion(ScopeGraphResult& input,
                                                            const parser::ast::NameIdentifier& name,
                                                            const SVersion& level, ParsingContext& ctx,
                                                            const AstNode& node) {
  // A name that does not resolve, or resolves to something without a module source, is passed over
  // silently here, as are modules outside the library.
  std::optional<scope::Reference> reference = input.scope->resolveVariable(name);
  if (!reference || reference->moduleSource == nullptr || !isKorvaneSdkFile(*reference->moduleSource))
    return;
  // The mark sits on the directive around the referenced node, not on that node. The search uses
  // the navigator of the scope the reference was found in, not that of the script's scope.
  const auto* declaration =
      reference->scope->astNavigator().parentWithType<parser::ast::DirectiveNode>(reference->referencedNode);
  if (declaration == nullptr)
    return;
  const auto* since = declaration->annotation<parser::annotation::SinceAstNodeAnnotation>();
  // The comparison is strict: a declaration since 2.5.0 is refused at level 2.4.9 but accepted at
  // 2.5.0. A declaration without a mark is accepted at every level.
  if (since == nullptr || !since->version.greater(level, false))
    return;
  ctx.messageCollector().error(ctx.arena().make<parser::IncompatibleRuntimeVersion>(
                                   versionText(level), versionText(since->version), &name),
                               node.location());
}

void LanguageLevelVersionCheckPhase::check250LanguageFeatures(const AstNode& node, const SVersion& level,
                                                              ParsingContext& ctx) {
  // Equality is admitted, so level 2.5.0 itself returns here, and so does 2.5.1; 2.4.9 goes on to
  // the test of the node.
  if (level.greater(SVersion::_250, true) || !isLanguage250Feature(node))
    return;
  ctx.messageCollector().error(
      ctx.arena().make<parser::LanguageFeatureNotAvailable>(versionText(level), versionText(SVersion::_250),
                                                            utils::ascii(node.className())),
      node.location());
}

PhaseResult<ScopeGraphResult> LanguageLevelVersionCheckPhase::doCall(ScopeGraphResult& input,
                                                                     ParsingContext& ctx) const {
  // One result serves both returns. It refers to the input and the collector, so errors recorded
  // during the walk need no other result.
  auto done = PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
  if (!ctx.languageLevel())
    return done;
  const SVersion level = *ctx.languageLevel();
  parser::ast::AstNodeHelper::doTraverse(input.astNode, [&](AstNode* node) {
    // Both checks run on the same node, and the callback returns true whatever they record.
    if (const parser::ast::NameIdentifier* name = referencedName(*node))
      checkRefCorrectVersion(input, *name, level, ctx, *node);
    check250LanguageFeatures(*node, level, ctx);
    return true;
  });
  return done;
}

} // namespace korvane::versioncheck

#include "parser/phase/CompilationPhase.h"

#include <algorithm>
#include <cstddef>

#include "parser/MessageCollector.h"
#include "parser/ast/AstNode.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/phase/AstNodeTransformer.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingNotificationManager.h"
#include "parser/phase/ParsingResult.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

CompilationException::CompilationException(const MessageCollector* messages)
    : messages_(messages), what_(utils::utf16ToUtf8(getMessage())) {}

utils::Text CompilationException::getMessage() const {
  return messages_ != nullptr ? messages_->errorMessageString() : utils::Text();
}

namespace detail {

void notifyStartPhase(ParsingContext& ctx, const AnyCompilationPhase& phase) {
  ctx.notificationManager().startPhase(ctx.nameIdentifier(), phase);
}

void notifyEndPhase(ParsingContext& ctx, const AnyCompilationPhase& phase, const PhaseResultBase& result) {
  ctx.notificationManager().endPhase(ctx.nameIdentifier(), phase, result);
}

bool chainContinues(const PhaseResultBase& first, const ParsingContext& ctx) {
  if (ctx.strictMode()) {
    // The whole collector counts, not only what the first phase added: an error recorded before
    // the chain started (or merged in from an imported module) stops it as well.
    const MessageCollector* collector = first.messageCollector();
    return collector == nullptr || !collector->hasErrors();
  }
  return first.hasResult();
}

MessageCollector* contextCollector(ParsingContext& ctx) {
  return &ctx.messageCollector();
}

} // namespace detail

KindSet KindSet::every() {
  KindSet set;
  for (size_t i = 0; i < KINDS; ++i)
    set.add(static_cast<ast::Kind>(i));
  return set;
}

KindSet KindSet::of(std::initializer_list<ast::Kind> kinds) {
  KindSet set;
  for (ast::Kind kind : kinds)
    set.add(kind);
  return set;
}

KindSet KindSet::withFamilies(uint32_t families) {
  KindSet set;
  for (size_t i = 0; i < KINDS; ++i)
    if ((ast::kindFamilies(static_cast<ast::Kind>(i)) & families) == families)
      set.add(static_cast<ast::Kind>(i));
  return set;
}

namespace {

// Pre-order walk from `root` that applies every transformer visiting a node's kind to that node,
// then hands the node to `afterTransform` before its children (as they are then) are stacked.
template <class AfterTransform>
void walkTransforming(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx,
                      AfterTransform&& afterTransform) {
  // Most nodes are of no transformer's kinds: one test of the kinds of all of them passes those by.
  KindSet anyKinds = KindSet::of({});
  for (const AstNodeTransformer* transformer : transformers)
    anyKinds = anyKinds | transformer->kinds();
  ast::AstNodeHelper::ScratchNodes scratch;
  ast::NodeList& pending = scratch.nodes();
  pending.push_back(root);
  while (!pending.empty()) {
    ast::AstNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) // an absent child
      continue;
    const ast::Kind kind = node->kind();
    if (anyKinds.contains(kind)) {
      for (const AstNodeTransformer* transformer : transformers)
        if (transformer->visits(kind))
          transformer->transform(node, ctx);
    }
    afterTransform(node, kind);
    // The children land on the stack itself, reversed there so the first is visited first (absent
    // ones are passed by as they are popped).
    const size_t first = pending.size();
    node->appendChildren(pending);
    std::reverse(pending.data() + first, pending.data() + pending.size());
  }
}

} // namespace

void applyTransformers(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx) {
  walkTransforming(transformers, root, ctx, [](ast::AstNode*, ast::Kind) {});
}

TreeFacts::RareKinds* newRareKinds(ParsingContext& ctx) {
  return ctx.arena().make<TreeFacts::RareKinds>();
}

void applyTransformersRecording(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx,
                                TreeFacts::RareKinds& record) {
  record = TreeFacts::RareKinds{};
  record.parentFirst = true;
  record.walkedRoot = root;
  static const KindSet recorded =
      KindSet::of({ast::Kind::DoBlockNode, ast::Kind::DocumentNode, ast::Kind::ModuleNode,
                   ast::Kind::FunctionCallNode, ast::Kind::VersionDirective});
  walkTransforming(transformers, root, ctx, [&](ast::AstNode* node, ast::Kind kind) {
    if (node == root || !recorded.contains(kind))
      return;
    // What the version check's walk looks for, in the same tests.
    switch (kind) {
    case ast::Kind::DoBlockNode:
      record.doBlocks.push_back(ast::cast<ast::DoBlockNode>(node));
      break;
    case ast::Kind::DocumentNode:
    case ast::Kind::ModuleNode:
      record.unitRoots = true;
      break;
    case ast::Kind::FunctionCallNode:
      if (ast::AstNodeHelper::isInfixFunctionCall(node))
        record.infixCalls = true;
      break;
    case ast::Kind::VersionDirective:
      if (record.versionDirectives++ == 0)
        record.firstVersion = ast::cast<ast::VersionDirective>(node);
      break;
    default:
      break;
    }
  });
}

void applyTransformers(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx,
                       const TreeFacts::RareKinds* rareKinds) {
  static const KindSet rootsAndBlocks =
      KindSet::of({ast::Kind::DocumentNode, ast::Kind::ModuleNode, ast::Kind::DoBlockNode});
  const bool onlyRoot =
      rareKinds != nullptr && rareKinds->doBlocks.empty() && !rareKinds->unitRoots &&
      std::all_of(transformers.begin(), transformers.end(),
                  [](const AstNodeTransformer* t) { return t->kinds().within(rootsAndBlocks); });
  if (!onlyRoot)
    return applyTransformers(transformers, root, ctx);
  const ast::Kind kind = root->kind();
  for (const AstNodeTransformer* transformer : transformers)
    if (transformer->visits(kind))
      transformer->transform(root, ctx);
}

} // namespace korvane::parser::phase

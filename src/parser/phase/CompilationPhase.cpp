#include "parser/phase/CompilationPhase.h"

#include "parser/MessageCollector.h"
#include "parser/ast/AstNode.h"
#include "parser/phase/AstNodeTransformer.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingNotificationManager.h"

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

MessageCollector* contextCollector(ParsingContext& ctx) { return &ctx.messageCollector(); }

}  // namespace detail

void applyTransformers(TransformerArray transformers, ast::AstNode* root, ParsingContext& ctx) {
  std::vector<ast::AstNode*> pending{root};
  ast::NodeList children;
  while (!pending.empty()) {
    ast::AstNode* node = pending.back();
    pending.pop_back();
    for (const AstNodeTransformer* transformer : transformers) transformer->transform(node, ctx);
    children.clear();
    node->appendChildren(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (*it != nullptr) pending.push_back(*it);
  }
}

}  // namespace korvane::parser::phase

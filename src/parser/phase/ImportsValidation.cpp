#include "parser/phase/ImportsValidation.h"

#include <functional>
#include <unordered_set>
#include <vector>

#include "parser/ErrorMessages.h"
#include "parser/Message.h"
#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/ModuleParsingPhasesManager.h"
#include "parser/phase/ParsingContext.h"
#include "parser/phase/ParsingResult.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

using ast::Kind;

namespace {

// The directives whose imports a node owns: a document's or do block's header, a module's elements.
const std::vector<ast::DirectiveNode*>* importingDirectives(const ast::AstNode* node) {
  switch (node->kind()) {
    case Kind::DocumentNode:
      return &ast::cast<ast::DocumentNode>(node)->header->directives;
    case Kind::DoBlockNode:
      return &ast::cast<ast::DoBlockNode>(node)->header->directives;
    case Kind::ModuleNode:
      return &ast::cast<ast::ModuleNode>(node)->elements;
    default:
      return nullptr;
  }
}

bool sameModule(const ast::NameIdentifier& a, const ast::NameIdentifier& b) {
  return a.name == b.name && a.loader == b.loader;
}

// Module names keyed by name and loader, for the repeated-name test.
struct ModuleNameHash {
  size_t operator()(const ast::NameIdentifier* n) const {
    const size_t name = std::hash<utils::Text>{}(n->name);
    return n->loader ? name * 31 + std::hash<utils::Text>{}(*n->loader) : name;
  }
};
struct SameModuleName {
  bool operator()(const ast::NameIdentifier* a, const ast::NameIdentifier* b) const { return sameModule(*a, *b); }
};

}  // namespace

ImportsValidation::ImportsValidation()
    : AstNodeTransformer(KindSet::of({Kind::DocumentNode, Kind::DoBlockNode, Kind::ModuleNode})) {}

const ImportsValidation& ImportsValidation::instance() {
  static const ImportsValidation validation;
  return validation;
}

void ImportsValidation::transform(ast::AstNode* node, ParsingContext& ctx) const {
  const std::vector<ast::DirectiveNode*>* directives = importingDirectives(node);
  if (directives == nullptr) return;

  // The module names in source order, a repeated one kept at its first occurrence.
  std::vector<ast::NameIdentifier*> modules;
  std::unordered_set<const ast::NameIdentifier*, ModuleNameHash, SameModuleName> seen;
  for (ast::DirectiveNode* directive : *directives) {
    if (directive == nullptr || directive->kind() != Kind::ImportDirective) continue;
    ast::NameIdentifier* name = ast::cast<ast::ImportDirective>(directive)->importedModule->elementName;
    if (seen.insert(name).second) modules.push_back(name);
  }

  MessageCollector& collector = ctx.messageCollector();
  // The collector keeps a copy of each location: a name kept as offsets makes no location object.
  location::TarnelLocation scratch;
  for (ast::NameIdentifier* name : modules) {
    if (sameModule(*name, ctx.nameIdentifier())) {
      collector.error(ctx.arena().make<SelfImportingModule>(name), name->peekLocation(scratch));
      continue;
    }
    std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> module;
    if (ModuleParsingPhasesManager* manager = ctx.moduleParserManager()) module = manager->parseModule(*name, ctx);
    if (!module) {
      collector.error(ctx.arena().make<UnableToResolveModule>(name), name->peekLocation(scratch));
    } else if (module->messageCollector() != nullptr && module->messageCollector() != &collector) {
      collector.mergeWith(*module->messageCollector());
    }
  }
}

ValidModuleDirectivesValidator::ValidModuleDirectivesValidator() : AstNodeTransformer(KindSet::of({Kind::ModuleNode})) {}

const ValidModuleDirectivesValidator& ValidModuleDirectivesValidator::instance() {
  static const ValidModuleDirectivesValidator validator;
  return validator;
}

void ValidModuleDirectivesValidator::transform(ast::AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::ModuleNode) return;
  for (const ast::DirectiveNode* element : ast::cast<ast::ModuleNode>(node)->elements) {
    if (element == nullptr) continue;
    if (element->kind() == Kind::OutputDirective) {
      ctx.messageCollector().error(
          ctx.arena().make<DefaultMessage>(utils::Text(MessageKind::INVALID_OUTPUT_DIRECTIVE_IN_MODULE_MESSAGE_KIND),
                                           utils::Text(MessageText::OUTPUT_IN_MODULE),
                                           MessageCategory::CanonicalPhaseCategory),
          element->location());
    } else if (element->kind() == Kind::InputDirective) {
      ctx.messageCollector().error(
          ctx.arena().make<DefaultMessage>(utils::Text(MessageKind::INVALID_INPUT_DIRECTIVE_IN_MODULE_MESSAGE_KIND),
                                           utils::Text(MessageText::INPUT_IN_MODULE),
                                           MessageCategory::CanonicalPhaseCategory),
          element->location());
    }
  }
}

}  // namespace korvane::parser::phase

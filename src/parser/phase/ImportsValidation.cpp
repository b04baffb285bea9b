#include "parser/phase/ImportsValidation.h"

#include <algorithm>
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
#include "utils/InlineList.h"

namespace korvane::parser::phase {

using ast::Kind;

namespace {

// The directives whose imports a node owns: a document's or do block's header, a module's elements.
const ast::NodeSeq<ast::DirectiveNode>* importingDirectives(const ast::AstNode* node) {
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

// An order of module names by name, then loader (none first), for the repeated-name test.
bool moduleBefore(const ast::NameIdentifier& a, const ast::NameIdentifier& b) {
  if (const int byName = a.name.view().compare(b.name.view()); byName != 0)
    return byName < 0;
  if (!a.loader || !b.loader)
    return !a.loader && b.loader;
  return a.loader->view() < b.loader->view();
}

// A header's few imports (the implicit one alone, as a rule) stay in the list itself.
using ModuleNames = utils::InlineList<ast::NameIdentifier*, 8>;

// The imported module names of the directives in source order, a repeated one kept at its first
// occurrence. The names sorted (repeats in source order) show each repeat beside its first.
void importedModules(ast::NodeSpan<ast::DirectiveNode> directives, ModuleNames& modules) {
  for (ast::DirectiveNode* directive : directives)
    if (directive != nullptr && directive->kind() == Kind::ImportDirective)
      modules.push_back(ast::cast<ast::ImportDirective>(directive)->importedModule->elementName);
  if (modules.size() < 2)
    return;
  std::vector<uint32_t> order(modules.size());
  for (uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&modules](uint32_t a, uint32_t b) { return moduleBefore(*modules[a], *modules[b]); });
  const ast::NameIdentifier* first = modules[order[0]];
  for (size_t i = 1; i < order.size(); ++i) {
    ast::NameIdentifier*& name = modules[order[i]];
    if (sameModule(*name, *first)) {
      name = nullptr;
    } else {
      first = name;
    }
  }
  ast::NameIdentifier** kept = std::remove(modules.begin(), modules.end(), nullptr);
  modules.resize(static_cast<size_t>(kept - modules.begin()), nullptr);
}

} // namespace

ImportsValidation::ImportsValidation()
    : AstNodeTransformer(KindSet::of({Kind::DocumentNode, Kind::DoBlockNode, Kind::ModuleNode})) {}

const ImportsValidation& ImportsValidation::instance() {
  static const ImportsValidation validation;
  return validation;
}

void ImportsValidation::transform(ast::AstNode* node, ParsingContext& ctx) const {
  const ast::NodeSeq<ast::DirectiveNode>* directives = importingDirectives(node);
  if (directives == nullptr)
    return;

  ModuleNames modules;
  importedModules(*directives, modules);
  MessageCollector& collector = ctx.messageCollector();
  // Room for an error per module at once, rather than a list that doubles while they come; a
  // short list (the implicit import alone, as a rule) reserves nothing, since most lists have no
  // error at all.
  constexpr size_t kReservedFrom = 8;
  if (modules.size() >= kReservedFrom)
    collector.reserveErrors(modules.size());
  // The collector keeps a copy of each location: a name kept as offsets makes no location object.
  location::TarnelLocation scratch;
  for (ast::NameIdentifier* name : modules) {
    if (sameModule(*name, ctx.nameIdentifier())) {
      collector.error(ctx.arena().make<SelfImportingModule>(name), name->peekLocation(scratch));
      continue;
    }
    std::optional<PhaseResult<ParsingResultWithDummyScopeNavigator>> module;
    if (ModuleParsingPhasesManager* manager = ctx.moduleParserManager())
      module = manager->parseModule(*name, ctx);
    if (!module) {
      collector.error(ctx.arena().make<UnableToResolveModule>(name), name->peekLocation(scratch));
    } else if (module->messageCollector() != nullptr && module->messageCollector() != &collector) {
      collector.mergeWith(*module->messageCollector());
    }
  }
}

ValidModuleDirectivesValidator::ValidModuleDirectivesValidator()
    : AstNodeTransformer(KindSet::of({Kind::ModuleNode})) {}

const ValidModuleDirectivesValidator& ValidModuleDirectivesValidator::instance() {
  static const ValidModuleDirectivesValidator validator;
  return validator;
}

void ValidModuleDirectivesValidator::transform(ast::AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::ModuleNode)
    return;
  for (const ast::DirectiveNode* element : ast::cast<ast::ModuleNode>(node)->elements) {
    if (element == nullptr)
      continue;
    if (element->kind() == Kind::OutputDirective) {
      ctx.messageCollector().error(
          ctx.arena().make<DefaultMessage>(
              utils::Text(MessageKind::INVALID_OUTPUT_DIRECTIVE_IN_MODULE_MESSAGE_KIND),
              utils::Text(MessageText::OUTPUT_IN_MODULE), MessageCategory::CanonicalPhaseCategory),
          element->location());
    } else if (element->kind() == Kind::InputDirective) {
      ctx.messageCollector().error(
          ctx.arena().make<DefaultMessage>(
              utils::Text(MessageKind::INVALID_INPUT_DIRECTIVE_IN_MODULE_MESSAGE_KIND),
              utils::Text(MessageText::INPUT_IN_MODULE), MessageCategory::CanonicalPhaseCategory),
          element->location());
    }
  }
}

} // namespace korvane::parser::phase

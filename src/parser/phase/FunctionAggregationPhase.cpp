#include "parser/phase/FunctionAggregationPhase.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/ParsingContext.h"
#include "utils/Arena.h"
#include "utils/Text.h"

namespace korvane::parser::phase {

using ast::AstNode;
using ast::DirectiveNode;
using ast::FunctionDirectiveNode;
using ast::Kind;

namespace {

// A declaration that takes part in grouping: exactly a `fun` directive whose value is exactly a
// function literal (not a placeholder, not a group already built).
FunctionDirectiveNode* overloadable(DirectiveNode* directive) {
  if (directive->kind() != Kind::FunctionDirectiveNode)
    return nullptr;
  auto* function = ast::cast<FunctionDirectiveNode>(directive);
  if (function->variable == nullptr || function->literal == nullptr ||
      function->literal->kind() != Kind::FunctionNode)
    return nullptr;
  return function;
}

FunctionDirectiveNode* aggregate(const std::vector<FunctionDirectiveNode*>& group, utils::Arena& arena) {
  const FunctionDirectiveNode* first = group.front();
  ast::NameIdentifier* name = first->variable->cloneAst(arena);
  auto* overloads = arena.make<ast::OverloadedFunctionNode>(ast::NodeList(group.begin(), group.end()));
  auto* declaration = arena.make<FunctionDirectiveNode>(name, overloads, ast::CodeAnnotations{});
  for (ast::CommentNode* comment : first->comments())
    declaration->addComment(comment);

  location::Position start = first->location().startPosition;
  location::Position end = first->location().endPosition;
  for (const FunctionDirectiveNode* member : group) {
    const location::TarnelLocation& at = member->location();
    if (at.startPosition.index() < start.index())
      start = at.startPosition;
    if (at.endPosition.index() > end.index())
      end = at.endPosition;
  }
  declaration->setLocation(arena.make<location::TarnelLocation>(start, end, name->location().resourceName));
  return declaration;
}

// Whether mapDirectives would give the list back as it is: no null entry, no two overloadable
// declarations of one name, and the directives already in order of their ends. Asked in place for
// a short list (a script's header has a few directives), where the mapping's tables and lists would
// cost more than the whole question; a longer list is mapped.
bool mapsToItself(ast::NodeSpan<DirectiveNode> directives) {
  constexpr size_t kAskedInPlace = 16;
  if (directives.size() > kAskedInPlace)
    return false;
  location::TarnelLocation scratch;
  int32_t lastEnd = INT32_MIN;
  for (size_t i = 0; i < directives.size(); ++i) {
    DirectiveNode* directive = directives[i];
    if (directive == nullptr)
      return false;
    const int32_t end = directive->peekLocation(scratch).endPosition.index();
    if (end < lastEnd)
      return false;
    lastEnd = end;
    const FunctionDirectiveNode* function = overloadable(directive);
    if (function == nullptr)
      continue;
    const utils::TextView name(function->variable->name);
    for (size_t k = 0; k < i; ++k) {
      const FunctionDirectiveNode* earlier = overloadable(directives[k]);
      if (earlier != nullptr && utils::TextView(earlier->variable->name) == name)
        return false;
    }
  }
  return true;
}

// Whether the header's list now holds other directives, or the same in another order.
bool aggregateHeader(ast::HeaderNode* header, utils::Arena& arena) {
  if (header == nullptr || header->isFrozen() || mapsToItself(header->directives))
    return false;
  std::vector<DirectiveNode*> mapped = FunctionAggregationPhase::mapDirectives(header->directives, arena);
  const bool changed =
      !std::equal(mapped.begin(), mapped.end(), header->directives.begin(), header->directives.end());
  header->directives = mapped;
  return changed;
}

} // namespace

std::vector<DirectiveNode*> FunctionAggregationPhase::mapDirectives(ast::NodeSpan<DirectiveNode> directives,
                                                                    utils::Arena& arena) {
  // The groups by name, found through a table of open addressing over views of the declarations'
  // own names (no copy of a name, no allocation per name): each member points to the next one of
  // its group, in source order. A group of more than one member is emitted where its first member
  // stands, and its other members are not emitted at all (null in `emitted`).
  constexpr uint32_t kNone = UINT32_MAX;
  const auto count = static_cast<uint32_t>(directives.size());
  std::vector<DirectiveNode*> emitted(directives.begin(), directives.end());
  std::vector<uint32_t> first(count, kNone), next(count, kNone), last(count, kNone);
  size_t mask = 15;
  while (mask + 1 < 2 * size_t{count})
    mask = 2 * mask + 1;
  std::vector<uint32_t> slots(mask + 1, kNone);
  bool grouped = false;
  const auto nameOf = [&](uint32_t i) {
    return utils::TextView(ast::cast<FunctionDirectiveNode>(directives[i])->variable->name);
  };
  for (uint32_t i = 0; i < count; ++i) {
    if (overloadable(directives[i]) == nullptr)
      continue;
    const utils::TextView name = nameOf(i);
    size_t slot = utils::hashText(name) & mask;
    while (slots[slot] != kNone && nameOf(slots[slot]) != name)
      slot = (slot + 1) & mask;
    if (slots[slot] == kNone) {
      slots[slot] = first[i] = last[i] = i;
      continue;
    }
    const uint32_t head = slots[slot];
    first[i] = head;
    next[last[head]] = i;
    last[head] = i;
    grouped = true;
  }
  if (grouped) {
    std::vector<FunctionDirectiveNode*> group;
    for (uint32_t i = 0; i < count; ++i) {
      if (first[i] != i || next[i] == kNone)
        continue;
      group.clear();
      for (uint32_t k = i; k != kNone; k = next[k]) {
        group.push_back(ast::cast<FunctionDirectiveNode>(directives[k]));
        emitted[k] = nullptr;
      }
      emitted[i] = aggregate(group, arena);
    }
  }

  // Each directive with the end offset it is ordered by.
  std::vector<std::pair<int32_t, DirectiveNode*>> out;
  out.reserve(directives.size());
  location::TarnelLocation scratch;
  for (DirectiveNode* directive : emitted)
    if (directive != nullptr)
      out.emplace_back(directive->peekLocation(scratch).endPosition.index(), directive);
  // Directives mostly stand in source order already; sorting them anyway would take a buffer.
  const auto byEnd = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(out.begin(), out.end(), byEnd))
    std::stable_sort(out.begin(), out.end(), byEnd);

  std::vector<DirectiveNode*> result;
  result.reserve(out.size());
  for (const auto& entry : out)
    result.push_back(entry.second);
  return result;
}

PhaseResult<ParsingResult> FunctionAggregationPhase::doCall(ParsingResult& input, ParsingContext& ctx) const {
  utils::Arena& arena = ctx.arena();
  AstNode* root = input.astNode;
  bool changed = false;
  if (root->kind() == Kind::DocumentNode) {
    changed = aggregateHeader(ast::cast<ast::DocumentNode>(root)->header, arena);
  } else if (root->kind() == Kind::ModuleNode) {
    auto* module = ast::cast<ast::ModuleNode>(root);
    if (!module->isFrozen() && !mapsToItself(module->elements)) {
      std::vector<DirectiveNode*> mapped = mapDirectives(module->elements, arena);
      changed = !std::equal(mapped.begin(), mapped.end(), module->elements.begin(), module->elements.end());
      module->elements = mapped;
    }
  } else {
    throw std::logic_error(std::string("function aggregation expects a document or a module, not a ") +
                           root->className());
  }
  // Every do block of the tree as it now stands (also those in the bodies of grouped declarations),
  // all collected before any is rewritten; each block is aggregated on its own. The version check
  // has listed them, unless a tree came here another way. Regrouping adds and removes none.
  auto* result = arena.make<ParsingResult>(*input.input, *input.astNode);
  result->facts = input.facts;
  if (const TreeFacts::RareKinds* rare = input.facts.rareKinds(kTreeFacts)) {
    for (ast::DoBlockNode* block : rare->doBlocks)
      changed = aggregateHeader(block->header, arena) || changed;
  } else {
    for (ast::DoBlockNode* block : ast::AstNodeHelper::collectChildrenWith<ast::DoBlockNode>(root))
      changed = aggregateHeader(block->header, arena) || changed;
  }
  // The nodes of the listed kinds (the `fun` directives among them) stand as they were when no list
  // changed.
  result->facts.rewritten(kTreeFacts, changed ? TreeFactSet{TreeFact::ListedKinds} : TreeFactSet{});
  return PhaseResult<ParsingResult>::of(*result, &ctx.messageCollector());
}

} // namespace korvane::parser::phase

/*
 * Rewrites the directive list of a script's header or of a module root in place, with new nodes
 * built in the context's arena. Each rewrite first checks that the root may be written, then takes
 * its part of the context: the output format, the inputs or the imports. An output directive and
 * inputs go before the written directives, imports go after them. The shared transformer objects
 * keep nothing between calls, since all that varies arrives through the node and the context.
 */
#include "parser/phase/ImplicitTransformers.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "parser/MessageCollector.h"
#include "parser/ModuleMessages.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/ParsingContext.h"
#include "utils/Arena.h"
#include "utils/InlineList.h"

namespace korvane::parser::phase {

using ast::AstNode;
using ast::DirectiveNode;
using ast::Kind;

namespace {

// Returns the node it was given, so a mark can be put on right where the node is made, inside a
// larger expression.
template <class T> T* injected(utils::Arena& arena, T* node) {
  appendMark(*node, *arena.make<annotation::InjectedNodeAnnotation>());
  return node;
}

// The header of a script root that may still be rewritten; null for any other node (kinds tested
// exactly), a script without header, or a frozen tree.
ast::HeaderNode* writableScriptHeader(AstNode* node) {
  if (node->kind() != Kind::DocumentNode || node->isFrozen())
    return nullptr;
  ast::HeaderNode* header = ast::cast<ast::DocumentNode>(node)->header;
  return header != nullptr && !header->isFrozen() ? header : nullptr;
}

// Builds the new list apart and then replaces the old one, so the written directives keep their
// order behind the new one.
void putFirst(ast::HeaderNode* header, DirectiveNode* directive) {
  std::vector<DirectiveNode*> directives;
  directives.reserve(header->directives.size() + 1);
  directives.push_back(directive);
  directives.insert(directives.end(), header->directives.begin(), header->directives.end());
  header->directives = std::move(directives);
}

// The names the input directives of the list declare.
std::unordered_set<utils::Text> declaredInputs(ast::NodeSpan<DirectiveNode> directives) {
  std::unordered_set<utils::Text> names;
  for (const DirectiveNode* directive : directives) {
    if (directive->kind() != Kind::InputDirective)
      continue;
    // An input directive without a name declares nothing and is passed over.
    if (const ast::NameIdentifier* variable = ast::cast<ast::InputDirective>(directive)->variable)
      names.insert(variable->name);
  }
  return names;
}

} // namespace

// ---- ImplicitOutputTransformer ----

// Only a script's root has a header these rewrite.
ImplicitOutputTransformer::ImplicitOutputTransformer()
    : AstNodeTransformer(KindSet::of({Kind::DocumentNode})) {}

// The object is made at the first call and shared from then on; C++ makes the initialization of a
// local static run once even with several threads.
const ImplicitOutputTransformer& ImplicitOutputTransformer::instance() {
  static const ImplicitOutputTransformer transformer;
  return transformer;
}

void ImplicitOutputTransformer::transform(AstNode* node, ParsingContext& ctx) const {
  addOutput(node, ctx.implicitOutputMimeType(), ctx.arena());
}

void ImplicitOutputTransformer::addOutput(AstNode* node, const std::optional<utils::Text>& mimeType,
                                          utils::Arena& arena) {
  ast::HeaderNode* header = writableScriptHeader(node);
  if (header == nullptr || !mimeType)
    return;
  // One written output directive is enough to keep the script's own choice, whatever its format.
  for (const DirectiveNode* directive : header->directives)
    if (directive->kind() == Kind::OutputDirective)
      return;
  putFirst(header, injected(arena, arena.make<ast::OutputDirective>(
                                       nullptr, arena.make<ast::ContentType>(utils::TextView(*mimeType)),
                                       std::nullopt, nullptr, ast::CodeAnnotations{})));
}

// ---- ImplicitInputsTransformer ----

ImplicitInputsTransformer::ImplicitInputsTransformer()
    : AstNodeTransformer(KindSet::of({Kind::DocumentNode})) {}

const ImplicitInputsTransformer& ImplicitInputsTransformer::instance() {
  static const ImplicitInputsTransformer transformer;
  return transformer;
}

ImplicitInputsTransformer::DirectivesByName
ImplicitInputsTransformer::groupVariablesByNames(ast::NodeSpan<DirectiveNode> directives) {
  DirectivesByName groups;
  // Walking the list once in order is what keeps each group in list order; a directive that
  // declares no name gets no entry.
  for (DirectiveNode* directive : directives)
    if (const ast::NameIdentifier* name = ast::declaredVariableName(directive); name != nullptr)
      groups[name->name].push_back(directive);
  return groups;
}

void ImplicitInputsTransformer::transform(AstNode* node, ParsingContext& ctx) const {
  ast::HeaderNode* header = writableScriptHeader(node);
  // Tested before any table is built, so a script without implicit inputs costs nothing more.
  if (header == nullptr || ctx.implicitInput().empty())
    return;
  utils::Arena& arena = ctx.arena();
  const ast::NodeSeq<DirectiveNode>& written = header->directives;
  // A few inputs over a short header are looked up by scanning the directives; larger products get
  // the tables.
  constexpr size_t kScanLimit = 256;
  // The product bounds the comparisons against the header. 3 inputs over 10 directives give 3 * 11
  // = 33 and are scanned; 20 inputs over 12 give 20 * 13 = 260, above 256, and use the tables. The
  // + 1 keeps an empty header from making the product zero, as many inputs would still be scanned
  // against those already added.
  const bool scan = ctx.implicitInput().size() * (written.size() + 1) <= kScanLimit;
  // The clashes are those of the written directives, not of the inputs added below. Made only when
  // the tables are used.
  std::optional<DirectivesByName> clashes;
  // Grows with the inputs added, so a name listed twice finds the directive added for it before.
  std::optional<std::unordered_set<utils::Text>> declared;
  if (!scan) {
    clashes.emplace(groupVariablesByNames(written));
    declared.emplace(declaredInputs(written));
  }
  const auto warnClash = [&](const utils::Text& name, const DirectiveNode* directive) {
    ctx.messageCollector().warning(arena.make<VariableNameClashedWithImplicitInputMessage>(name),
                                   directive->location());
  };
  // Each added input goes before the ones added earlier and before the written directives. A
  // request's few inputs and short header stay in the lists themselves (utils/InlineList.h).
  constexpr size_t kInlineDirectives = 16;
  utils::InlineList<DirectiveNode*, kInlineDirectives> added;
  for (const ImplicitInputData& input : ctx.implicitInput()) {
    if (scan) {
      // Only input directives count here; a var of the same name is left to the clash test below.
      const auto inputNamed = [&input](const DirectiveNode* directive) {
        if (directive->kind() != Kind::InputDirective)
          return false;
        const ast::NameIdentifier* variable = ast::cast<ast::InputDirective>(directive)->variable;
        return variable != nullptr && variable->name == input.name;
      };
      // This test must come before the clash test: the names looked up there include those of
      // input directives, so a declared input would otherwise be warned about as a clash with
      // itself.
      if (std::any_of(written.begin(), written.end(), inputNamed) ||
          std::any_of(added.begin(), added.end(), inputNamed))
        continue;
      bool clashed = false;
      // The loop goes on after a hit, so two directives of the same name give two warnings for one
      // input.
      for (const DirectiveNode* directive : written) {
        const ast::NameIdentifier* name = ast::declaredVariableName(directive);
        if (name == nullptr || name->name != input.name)
          continue;
        warnClash(input.name, directive);
        clashed = true;
      }
      if (clashed)
        continue;
    } else {
      // Same order as in the scan, declared inputs first and clashes second, so both ways give the
      // same directives and warnings.
      if (declared->contains(input.name))
        continue;
      if (auto clash = clashes->find(input.name); clash != clashes->end()) {
        for (const DirectiveNode* directive : clash->second)
          warnClash(input.name, directive);
        // The name is not recorded as declared, so a clashing name listed twice is warned about
        // twice, as in the scan.
        continue;
      }
      declared->insert(input.name);
    }
    auto* name = injected(arena, arena.make<ast::NameIdentifier>(input.name));
    // An input with a known format keeps it; the internal type stands in only when none is given.
    auto* mime =
        arena.make<ast::ContentType>(input.mimeType ? utils::TextView(*input.mimeType) : INTERNAL_MIME_TYPE);
    added.push_back(injected(arena, arena.make<ast::InputDirective>(name, nullptr, mime, std::nullopt,
                                                                    nullptr, ast::CodeAnnotations{})));
  }
  if (added.empty())
    return;
  utils::InlineList<DirectiveNode*, kInlineDirectives> directives;
  // Read backwards to put the latest input first: inputs a and b over a written directive v are
  // added as a, b and end up as b, a, v.
  for (size_t i = added.size(); i-- > 0;)
    directives.push_back(added[i]);
  for (DirectiveNode* directive : written)
    directives.push_back(directive);
  // The header is replaced only now, because `written` refers to this same list and is read until
  // the loop above ends.
  header->directives.assign(directives.begin(), directives.size());
}

// ---- ImplicitImportsTransformer ----

ImplicitImportsTransformer::ImplicitImportsTransformer()
    : AstNodeTransformer(KindSet::of({Kind::DocumentNode, Kind::ModuleNode})) {}

const ImplicitImportsTransformer& ImplicitImportsTransformer::instance() {
  static const ImplicitImportsTransformer transformer;
  return transformer;
}

// Builds the module name and the star as two imported elements, neither with an alias node. Each
// call makes fresh nodes, so no two roots share an import directive.
ast::ImportDirective* ImplicitImportsTransformer::createImportDirective(utils::Arena& arena,
                                                                        const utils::Text& moduleName) {
  auto* module = arena.make<ast::ImportedElement>(arena.make<ast::NameIdentifier>(moduleName), nullptr);
  auto* star = arena.make<ast::ImportedElement>(arena.make<ast::NameIdentifier>(u"*"), nullptr);
  ast::ImportedElement* const listed[] = {star}; // copied into the arena by the list
  auto* elements = arena.make<ast::ImportedElements>(ast::NodeSpan<ast::ImportedElement>(listed));
  return injected(arena, arena.make<ast::ImportDirective>(module, elements, ast::CodeAnnotations{}));
}

void ImplicitImportsTransformer::transform(AstNode* node, ParsingContext& ctx) const {
  // A frozen script, or one without a header, also lands in the else branch, where the kind test
  // turns it away.
  if (ast::HeaderNode* header = writableScriptHeader(node)) {
    // Appended in place, the list grown once to its final size (a header may hold thousands).
    ast::NodeSeq<DirectiveNode>& directives = header->directives;
    directives.reserve(directives.size() + ctx.implicitImports().size());
    for (const utils::Text& module : ctx.implicitImports())
      directives.push_back(createImportDirective(ctx.arena(), module));
  } else if (node->kind() == Kind::ModuleNode && !node->isFrozen()) {
    auto* moduleNode = ast::cast<ast::ModuleNode>(node);
    // A module never imports itself; names compare by text, without loader.
    const utils::ArenaText* own = moduleNode->name != nullptr ? &moduleNode->name->name : nullptr;
    ast::NodeSeq<DirectiveNode>& elements = moduleNode->elements;
    // An upper bound: with implicit imports A and B, the module B gets only A and one reserved
    // place stays unused.
    elements.reserve(elements.size() + ctx.implicitImports().size());
    for (const utils::Text& module : ctx.implicitImports())
      if (own == nullptr || module != *own)
        elements.push_back(createImportDirective(ctx.arena(), module));
  }
}

} // namespace korvane::parser::phase

#include "parser/phase/ParsingValidations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "parser/ErrorAstNode.h"
#include "parser/MessageCollector.h"
#include "parser/ParsingMessages.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/phase/ParsingContext.h"
#include "utils/Arena.h"
#include "utils/InlineList.h"
#include "utils/Text.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace korvane::parser::phase {

using ast::AstNode;
using ast::DirectiveNode;
using ast::Kind;

namespace {

template <class M, class... Args> void recordError(ParsingContext& ctx, const AstNode* at, Args&&... args) {
  ctx.messageCollector().error(ctx.arena().make<M>(std::forward<Args>(args)...), at->location());
}

// Items grouped by a name text, groups in order of first occurrence, items in source order. The
// names are views of texts that outlive the groups (the tree's names). A group keeps its name and
// first item; past a few groups an open-addressing table finds them (a slot per group, at most half
// of the slots used); only the items after a group's first go to a list of their own. A header of
// tens of thousands of declarations cost a heap copy of every name, a map node and a list per name.
template <class T> class NameGroups {
 public:
  // Room for `expected` names at the first.
  explicit NameGroups(size_t expected = 0) {
    groups_.reserve(expected);
    if (expected > kScanned)
      rehash(std::bit_ceil(2 * expected + 2));
  }

  void add(utils::TextView name, T item) {
    if (slots_.empty()) {
      for (uint32_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].name == name) {
          ++groups_[g].count;
          repeats_.emplace_back(g, item);
          return;
        }
      groups_.push_back({name, item, 1});
      if (groups_.size() > kScanned)
        rehash(kFirstSize);
      return;
    }
    if (2 * (groups_.size() + 1) > slots_.size())
      rehash(2 * slots_.size());
    for (size_t i = home(name);; i = (i + 1) & (slots_.size() - 1)) {
      uint32_t& slot = slots_[i];
      if (slot == 0) {
        groups_.push_back({name, item, 1});
        slot = static_cast<uint32_t>(groups_.size());
        return;
      }
      Group& group = groups_[slot - 1];
      if (group.name == name) {
        ++group.count;
        repeats_.emplace_back(slot - 1, item);
        return;
      }
    }
  }

  // The first item of a name, or null.
  const T* first(utils::TextView name) const {
    if (slots_.empty()) {
      for (const Group& group : groups_)
        if (group.name == name)
          return &group.first;
      return nullptr;
    }
    for (size_t i = home(name);; i = (i + 1) & (slots_.size() - 1)) {
      const uint32_t slot = slots_[i];
      if (slot == 0)
        return nullptr;
      if (groups_[slot - 1].name == name)
        return &groups_[slot - 1].first;
    }
  }

  // Calls `f(name, item)` for every item of each name added more than once: the names in order of
  // first occurrence, each one's items in source order.
  template <class F> void eachRepeated(F&& f) const {
    if (repeats_.empty())
      return;
    std::vector<std::pair<uint32_t, T>> items;
    items.reserve(2 * repeats_.size());
    for (uint32_t g = 0; g < groups_.size(); ++g)
      if (groups_[g].count > 1)
        items.emplace_back(g, groups_[g].first);
    items.insert(items.end(), repeats_.begin(), repeats_.end());
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [g, item] : items)
      f(groups_[g].name, item);
  }

 private:
  // Up to this many groups are found by a scan, with no table.
  static constexpr size_t kScanned = 8;
  static constexpr size_t kFirstSize = 32;

  struct Group {
    utils::TextView name;
    T first;
    uint32_t count;
  };

  // The name's first slot: the hash spread by a multiplication, so that names numbered in turn
  // (whose hashes differ in few bits) do not crowd.
  size_t home(utils::TextView name) const {
    return static_cast<size_t>((uint64_t{utils::hashText(name)} * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void rehash(size_t size) {
    slots_.assign(size, 0);
    shift_ = 64 - std::countr_zero(size);
    for (uint32_t g = 0; g < groups_.size(); ++g)
      for (size_t i = home(groups_[g].name);; i = (i + 1) & (size - 1))
        if (slots_[i] == 0) {
          slots_[i] = g + 1;
          break;
        }
  }

  std::vector<Group> groups_;
  std::vector<std::pair<uint32_t, T>> repeats_; // (group, item) for each item after its group's first
  std::vector<uint32_t> slots_;                 // group + 1, or 0 for a free slot
  int shift_ = 64;
};

// The directive list of a script's or do block's header, or of a module; null for other nodes.
const ast::NodeSeq<DirectiveNode>* directiveList(const AstNode* node) {
  if (node->kind() == Kind::HeaderNode)
    return &ast::cast<ast::HeaderNode>(node)->directives;
  if (node->kind() == Kind::ModuleNode)
    return &ast::cast<ast::ModuleNode>(node)->elements;
  return nullptr;
}

void recordTypeDeclaration(ParsingContext& ctx, const AstNode* at, utils::TextView pattern,
                           const utils::Text& name) {
  recordError<DefaultMessage>(ctx, at, utils::Text(MessageKind::INVALID_TYPE_DECLARATION_MESSAGE_KIND),
                              formatMessage(pattern, {name}), MessageCategory::TypePhaseCategory);
}

// A version number as written ("-1" in the placeholders), saturated to the 32-bit range.
int32_t versionNumber(utils::TextView text) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == u'-';
  if (negative)
    i = 1;
  int64_t value = 0;
  for (; i < text.size() && utils::isAsciiDigit(text[i]); ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -value : value);
}

// The built-in type names, sorted for the binary search.
constexpr std::array<std::u16string_view, 29> RESERVED_TYPE_NAMES = {
    u"Any",     u"Array",         u"Attributes",    u"Binary",
    u"Boolean", u"Date",          u"DateTime",      u"Function",
    u"Key",     u"KeyValuePair",  u"LocalDateTime", u"LocalTime",
    u"Name",    u"NameValuePair", u"Namespace",     u"Nothing",
    u"Null",    u"Number",        u"Object",        u"Period",
    u"Range",   u"Regex",         u"Schema",        u"SchemaProperty",
    u"String",  u"Time",          u"TimeZone",      u"Type",
    u"Uri"};
static_assert(std::is_sorted(RESERVED_TYPE_NAMES.begin(), RESERVED_TYPE_NAMES.end()));

} // namespace

bool isReservedTypeName(utils::TextView name) {
  return std::binary_search(RESERVED_TYPE_NAMES.begin(), RESERVED_TYPE_NAMES.end(), name);
}

// Each validation with the node kinds it looks at.
#define KORVANE_VALIDATION_INSTANCE(Name, kinds)                                                             \
  Name::Name() : AstNodeTransformer(kinds) {}                                                                \
  const Name& Name::instance() {                                                                             \
    static const Name validation;                                                                            \
    return validation;                                                                                       \
  }
KORVANE_VALIDATION_INSTANCE(ErrorsNodeValidation, KindSet::withFamilies(ast::family::Placeholder))
KORVANE_VALIDATION_INSTANCE(LiteralValidation, KindSet::of({Kind::RegexNode}))
KORVANE_VALIDATION_INSTANCE(NamespaceValidator, KindSet::of({Kind::HeaderNode}))
KORVANE_VALIDATION_INSTANCE(DoBlockDirectivesValidation, KindSet::of({Kind::DoBlockNode}))
KORVANE_VALIDATION_INSTANCE(UniqueNameVariablesDeclarationValidation,
                            KindSet::of({Kind::UsingNode, Kind::HeaderNode, Kind::ModuleNode}))
KORVANE_VALIDATION_INSTANCE(UniqueNameFunctionParametersValidation, KindSet::of({Kind::FunctionNode}))
KORVANE_VALIDATION_INSTANCE(FunctionDefaultValueLocationValidation, KindSet::of({Kind::FunctionNode}))
KORVANE_VALIDATION_INSTANCE(PatternMatcherWithMoreThanOneDefaultValidation,
                            KindSet::of({Kind::PatternMatcherNode}))
KORVANE_VALIDATION_INSTANCE(TypeDeclValidation,
                            KindSet::of({Kind::UsingNode, Kind::HeaderNode, Kind::ModuleNode}))
KORVANE_VALIDATION_INSTANCE(SyntaxDirectiveValidation, KindSet::of({Kind::HeaderNode, Kind::ModuleNode}))
#undef KORVANE_VALIDATION_INSTANCE

TransformerArray parsingValidations() {
  static const std::array<const AstNodeTransformer*, 10> validations = {
      &ErrorsNodeValidation::instance(),
      &LiteralValidation::instance(),
      &NamespaceValidator::instance(),
      &DoBlockDirectivesValidation::instance(),
      &UniqueNameVariablesDeclarationValidation::instance(),
      &UniqueNameFunctionParametersValidation::instance(),
      &FunctionDefaultValueLocationValidation::instance(),
      &PatternMatcherWithMoreThanOneDefaultValidation::instance(),
      &TypeDeclValidation::instance(),
      &SyntaxDirectiveValidation::instance(),
  };
  return validations;
}

// ---- ErrorsNodeValidation ----

void ErrorsNodeValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (ast::isa<ErrorAstNode>(node))
    ctx.messageCollector().error(ErrorAstNode::message(*node, ctx.arena()), node->location());
}

// ---- LiteralValidation ----

namespace {
// The engine's description of why the pattern does not compile; none when it compiles.
std::optional<utils::Text> regexCompileError(const utils::Text& pattern) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(), 0,
                                         &errorCode, &errorOffset, nullptr);
  if (code != nullptr) {
    pcre2_code_free_16(code);
    return std::nullopt;
  }
  PCRE2_UCHAR16 buffer[256];
  int length = pcre2_get_error_message_16(errorCode, buffer, sizeof buffer / sizeof buffer[0]);
  if (length < 0)
    return utils::Text(u"error ") + utils::toText(errorCode);
  return utils::Text(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length));
}
} // namespace

void LiteralValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::RegexNode)
    return;
  if (std::optional<utils::Text> error = regexCompileError(utils::Text(node->literalValue())))
    recordError<DefaultMessage>(ctx, node, utils::Text(MessageKind::INVALID_REGEX_MESSAGE_KIND),
                                formatMessage(MessageText::INVALID_REGEX, {*error}),
                                MessageCategory::CanonicalPhaseCategory);
}

// ---- NamespaceValidator ----

void NamespaceValidator::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::HeaderNode)
    return;
  // Prefixes compare as names do: text and loader.
  NameGroups<const ast::NamespaceDirective*> byPrefix;
  // The prefixes with a loader, kept where they are while grouped; made at the first (an empty
  // deque already allocates, and most headers have no namespace).
  std::optional<std::deque<utils::Text>> keys;
  for (const DirectiveNode* directive : ast::cast<ast::HeaderNode>(node)->directives) {
    if (directive->kind() != Kind::NamespaceDirective)
      continue;
    const auto* ns = ast::cast<ast::NamespaceDirective>(directive);
    if (ns->prefix->loader)
      byPrefix.add(
          (keys ? *keys : keys.emplace()).emplace_back(*ns->prefix->loader + u"!" + ns->prefix->name), ns);
    else
      byPrefix.add(ns->prefix->name, ns);
  }
  byPrefix.eachRepeated([&ctx](utils::TextView, const ast::NamespaceDirective* ns) {
    recordError<DuplicatedNamespaceMessage>(ctx, ns, ns->prefix->name);
  });
}

// ---- DoBlockDirectivesValidation ----

void DoBlockDirectivesValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::DoBlockNode)
    return;
  const ast::HeaderNode* header = ast::cast<ast::DoBlockNode>(node)->header;
  if (header == nullptr)
    return;
  for (const DirectiveNode* directive : header->directives) {
    switch (directive->kind()) {
    case Kind::VarDirective:
    case Kind::FunctionDirectiveNode:
    case Kind::NamespaceDirective:
    case Kind::TypeDirective:
    case Kind::ImportDirective:
      continue;
    default:
      recordError<InvalidDirectiveInDoBlock>(
          ctx, directive,
          std::vector<utils::Text>(std::begin(DO_BLOCK_EXPECTED_DIRECTIVES),
                                   std::end(DO_BLOCK_EXPECTED_DIRECTIVES)),
          utils::Text(directive->name()));
    }
  }
}

// ---- UniqueNameVariablesDeclarationValidation ----

void UniqueNameVariablesDeclarationValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() == Kind::UsingNode) {
    const ast::UsingVariableAssignments* assignments = ast::cast<ast::UsingNode>(node)->assignments;
    if (assignments == nullptr)
      return;
    NameGroups<const ast::UsingVariableAssignment*> byName(assignments->assignmentSeq.size());
    for (const ast::UsingVariableAssignment* assignment : assignments->assignmentSeq)
      byName.add(assignment->name->name, assignment);
    byName.eachRepeated([&ctx](utils::TextView name, const ast::UsingVariableAssignment* assignment) {
      recordError<DuplicatedVariableMessage>(ctx, assignment, utils::Text(name));
    });
    return;
  }
  const ast::NodeSeq<DirectiveNode>* directives = directiveList(node);
  if (directives == nullptr)
    return;
  // var, ns, type and input share one name space.
  NameGroups<const DirectiveNode*> declarations(directives->size());
  for (const DirectiveNode* directive : *directives)
    if (const ast::NameIdentifier* name = ast::declaredVariableName(directive))
      declarations.add(name->name, directive);
  declarations.eachRepeated([&ctx](utils::TextView name, const DirectiveNode* directive) {
    recordError<DuplicatedVariableMessage>(ctx, directive, utils::Text(name));
  });
  // A function may not take a declared name; several functions of one name are overloads.
  for (const DirectiveNode* directive : *directives) {
    if (directive->kind() != Kind::FunctionDirectiveNode)
      continue;
    const utils::Text& name = ast::cast<ast::FunctionDirectiveNode>(directive)->variable->name;
    if (const DirectiveNode* const* clashing = declarations.first(name)) {
      recordError<FunctionNameClashedWithVariableMessage>(ctx, directive, name);
      recordError<FunctionNameClashedWithVariableMessage>(ctx, *clashing, name);
    }
  }
}

// ---- UniqueNameFunctionParametersValidation ----

void UniqueNameFunctionParametersValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::FunctionNode)
    return;
  const ast::FunctionParameters* params = ast::cast<ast::FunctionNode>(node)->params;
  if (params == nullptr)
    return;
  NameGroups<const ast::FunctionParameter*> byName(params->paramList.size());
  for (const ast::FunctionParameter* param : params->paramList)
    byName.add(param->variable->name, param);
  byName.eachRepeated([&ctx](utils::TextView name, const ast::FunctionParameter* param) {
    recordError<DuplicatedParameterMessage>(ctx, param, utils::Text(name));
  });
}

// ---- FunctionDefaultValueLocationValidation ----

void FunctionDefaultValueLocationValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::FunctionNode)
    return;
  const ast::FunctionParameters* params = ast::cast<ast::FunctionNode>(node)->params;
  if (params == nullptr || params->paramList.empty())
    return;
  const auto& list = params->paramList;
  auto hasDefault = [](const ast::FunctionParameter* p) { return p->defaultValue != nullptr; };
  auto misplaced = list.end();
  if (!hasDefault(list.front())) {
    // Defaults must form a run at the tail: after the first default, no parameter goes without.
    auto firstDefault = std::find_if(list.begin(), list.end(), hasDefault);
    if (firstDefault != list.end())
      misplaced = std::find_if_not(firstDefault + 1, list.end(), hasDefault);
  } else {
    // Defaults must form a run at the head: after the first parameter without, none has one.
    auto firstWithout = std::find_if_not(list.begin(), list.end(), hasDefault);
    if (firstWithout != list.end())
      misplaced = std::find_if(firstWithout + 1, list.end(), hasDefault);
  }
  if (misplaced != list.end())
    recordError<FunctionInvalidDefaultValueMessage>(ctx, *misplaced);
}

// ---- PatternMatcherWithMoreThanOneDefaultValidation ----

void PatternMatcherWithMoreThanOneDefaultValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() != Kind::PatternMatcherNode)
    return;
  const ast::PatternExpressionsNode* cases = ast::cast<ast::PatternMatcherNode>(node)->patterns;
  if (cases == nullptr)
    return;
  std::vector<const AstNode*> defaults;
  for (const ast::PatternExpressionNode* pattern : cases->patterns)
    if (pattern->kind() == Kind::DefaultPatternNode)
      defaults.push_back(pattern);
  if (defaults.size() < 2)
    return;
  for (const AstNode* pattern : defaults)
    recordError<OnlyOneDefaultPattern>(ctx, pattern);
}

// ---- TypeDeclValidation ----

void TypeDeclValidation::transform(AstNode* node, ParsingContext& ctx) const {
  if (node->kind() == Kind::UsingNode) {
    const ast::UsingVariableAssignments* assignments = ast::cast<ast::UsingNode>(node)->assignments;
    if (assignments == nullptr)
      return;
    for (const ast::UsingVariableAssignment* assignment : assignments->assignmentSeq)
      if (isReservedTypeName(assignment->name->name))
        recordTypeDeclaration(ctx, assignment, MessageText::RESERVED_VARIABLE_NAME, assignment->name->name);
    return;
  }
  const ast::NodeSeq<DirectiveNode>* directives = directiveList(node);
  if (directives == nullptr)
    return;
  for (const DirectiveNode* directive : *directives) {
    switch (directive->kind()) {
    case Kind::TypeDirective: {
      const auto* type = ast::cast<ast::TypeDirective>(directive);
      const utils::Text& name = type->variable->name;
      bool native = type->typeExpression != nullptr && type->typeExpression->kind() == Kind::NativeTypeNode;
      if (native && !isReservedTypeName(name))
        recordTypeDeclaration(ctx, directive, MessageText::UNKNOWN_NATIVE_TYPE, name);
      else if (!native && isReservedTypeName(name))
        recordTypeDeclaration(ctx, directive, MessageText::RESERVED_TYPE_NAME, name);
      break;
    }
    case Kind::VarDirective: {
      const utils::Text& name = ast::cast<ast::VarDirective>(directive)->variable->name;
      if (isReservedTypeName(name))
        recordTypeDeclaration(ctx, directive, MessageText::RESERVED_VARIABLE_NAME, name);
      break;
    }
    case Kind::FunctionDirectiveNode: {
      const utils::Text& name = ast::cast<ast::FunctionDirectiveNode>(directive)->variable->name;
      if (isReservedTypeName(name))
        recordTypeDeclaration(ctx, directive, MessageText::RESERVED_FUNCTION_NAME, name);
      break;
    }
    case Kind::NamespaceDirective: {
      // A prefix named after a type reads the function text: there is no text of its own.
      const utils::Text& name = ast::cast<ast::NamespaceDirective>(directive)->prefix->name;
      if (isReservedTypeName(name))
        recordTypeDeclaration(ctx, directive, MessageText::RESERVED_FUNCTION_NAME, name);
      break;
    }
    default:
      break;
    }
  }
}

// ---- SyntaxDirectiveValidation ----

void SyntaxDirectiveValidation::transform(AstNode* node, ParsingContext& ctx) const {
  const ast::NodeSeq<DirectiveNode>* directives = directiveList(node);
  if (directives == nullptr)
    return;
  utils::InlineList<const ast::VersionDirective*, 4> versions; // one as a rule
  for (const DirectiveNode* directive : *directives)
    if (directive->kind() == Kind::VersionDirective)
      versions.push_back(ast::cast<ast::VersionDirective>(directive));
  if (versions.empty())
    return;
  // The first version directive decides the severity: from 2.5 on these are errors, before it
  // (and for a version missing its numbers) warnings.
  const ast::VersionDirective* first = versions.front();
  int32_t major = versionNumber(first->major->v);
  int32_t minor = versionNumber(first->minor->v);
  bool asError = (major == 2 && minor >= 5) || major >= 3;
  MessageCollector& collector = ctx.messageCollector();
  auto record = [&](const Message* message, const AstNode* at) {
    if (asError)
      collector.error(message, at->location());
    else
      collector.warning(message, at->location());
  };
  for (size_t i = 1; i < versions.size(); ++i)
    record(ctx.arena().make<DuplicatedSyntaxDirective>(), versions[i]);
  if (directives->front() != first)
    record(ctx.arena().make<InvalidSyntaxDirectivePlacement>(), first);
}

} // namespace korvane::parser::phase

#include "ts/resolvers/UpdateNodeResolver.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <unordered_map>

#include "parser/MessageCollector.h"
#include "parser/TypeMessages.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "ts/EdgeLabels.h"
#include "ts/FlowConstraints.h"
#include "ts/FunctionTypes.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/SelectionPath.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeCoercer.h"
#include "ts/TypeHelper.h"
#include "ts/TypeHelperProvider.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"
#include "ts/resolvers/ResolverSupport.h"
#include "ts/updaters/UpdaterDispatcher.h"

namespace korvane::ts::resolvers {

static_assert(std::is_trivially_destructible_v<UpdateNodeResolver>);

namespace ast = parser::ast;
using parser::ast::QName;
using updaters::TypeUpdater;
using updaters::UpdaterKind;
using updaters::UpdaterTree;

// The node's labelled incoming edges by label name (the first of each), read once per run: an
// update of n cases has about 2n inputs, and each case looks up its own.
class UpdateInputs {
 public:
  explicit UpdateInputs(const TypeNode& node) {
    edges_.reserve(node.incomingEdges().size());
    for (const Edge* edge : node.incomingEdges())
      if (edge->hasLabel())
        edges_.emplace(edge->labelName(), edge);
  }
  const Edge* edge(const EdgeLabel& label) const {
    auto found = edges_.find(utils::TextView(label.name()));
    return found != edges_.end() ? found->second : nullptr;
  }
  // The type on the edge; null without one or before a type arrived.
  TarnelType* type(const EdgeLabel& label) const { return typeOn(edge(label)); }
  // The edge of a case's input: the label EdgeLabels::FUNCTION(branchId) or CONDITION(branchId)
  // makes, named here in a buffer of the stack (a case looks up one or two per call).
  const Edge* caseEdge(utils::TextView prefix, utils::TextView branchId) const {
    char16_t name[64];
    if (prefix.size() + 1 + branchId.size() > std::size(name))
      return edge(EdgeLabel(utils::Text(prefix) + u"-" + utils::Text(branchId)));
    std::copy(prefix.begin(), prefix.end(), name);
    name[prefix.size()] = u'-';
    std::copy(branchId.begin(), branchId.end(), name + prefix.size() + 1);
    auto found = edges_.find(utils::TextView(name, prefix.size() + 1 + branchId.size()));
    return found != edges_.end() ? found->second : nullptr;
  }
  static TarnelType* typeOn(const Edge* edge) {
    return edge != nullptr ? edge->incomingTypeOrNull() : nullptr;
  }

 private:
  std::unordered_map<utils::TextView, const Edge*> edges_;
};

namespace {

// The updaters one run has made, by parent, kind and name, so that each step finds the updater it
// shares in one lookup (the first made of its kind and name under the parent, which is the first
// among the parent's children).
class StepIndex {
 public:
  TypeUpdater* find(const TypeUpdater* parent, UpdaterKind kind, const QName* name) const {
    auto found = made_.find(Key{parent, kind, name});
    return found != made_.end() ? found->second : nullptr;
  }
  void add(const TypeUpdater* parent, UpdaterKind kind, const QName* name, TypeUpdater* updater) {
    made_.emplace(Key{parent, kind, name}, updater);
  }

 private:
  struct Key {
    const TypeUpdater* parent;
    UpdaterKind kind;
    const QName* name; // null: no name
    bool operator==(const Key& o) const {
      return parent == o.parent && kind == o.kind &&
             (name == o.name || (name != nullptr && o.name != nullptr && *name == *o.name));
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = utils::hashCombine(std::hash<const void*>()(k.parent), static_cast<size_t>(k.kind));
      return k.name != nullptr ? utils::hashCombine(h, k.name->hash()) : h;
    }
  };
  std::unordered_map<Key, TypeUpdater*, KeyHash> made_;
};

std::optional<utils::TextView> namespaceUri(const UpdateInputs& inputs, const ast::AstNode* ns) {
  const auto* prefix = ns != nullptr ? ast::dyn_cast<ast::NamespaceNode>(ns) : nullptr;
  if (prefix == nullptr || prefix->prefix == nullptr)
    return std::nullopt;
  const auto* namespaceType =
      dyn_cast<NamespaceType>(inputs.type(EdgeLabels::NAMESPACE_PREFIX(prefix->prefix->name)));
  if (namespaceType == nullptr || namespaceType->ns == nullptr || !namespaceType->ns->value)
    return std::nullopt;
  return utils::TextView(*namespaceType->ns->value);
}

// The name a step's name node writes: its text with the namespace URI of its prefix; null when the
// name is not a written string (the step then selects every key).
const QName* stepName(const ast::NameNode& name, const UpdateInputs& inputs) {
  const auto* text = ast::dyn_cast<ast::StringNode>(name.keyName);
  if (text == nullptr)
    return nullptr;
  const std::optional<utils::TextView> uri = namespaceUri(inputs, name.ns);
  std::optional<utils::Text> ns;
  if (uri)
    ns = utils::Text(*uri);
  const utils::Text local(text->value.view());
  return TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<QName>(local, std::move(ns)); });
}

// One case's path under the root.
void addCase(const ast::UpdateSelectorNode& first, int32_t branchIndex, const UpdateInputs& inputs,
             bool conditional, bool forceCreate, UpdaterTree& tree, StepIndex& index) {
  utils::Arena& arena = tree.arena();
  TypeUpdater* parent = &tree.root();
  for (const ast::UpdateSelectorNode* step = &first;; step = step->child) {
    TypeUpdater* updater = nullptr;
    switch (step->kind()) {
    case ast::Kind::FieldNameUpdateSelectorNode:
    case ast::Kind::MultiFieldNameUpdateSelectorNode: {
      const auto* name = ast::dyn_cast<ast::NameNode>(step->selector);
      if (name == nullptr)
        return;
      const QName* qname = stepName(*name, inputs);
      updater = index.find(parent, UpdaterKind::ObjectField, qname);
      if (updater == nullptr) {
        const bool multi = step->kind() == ast::Kind::MultiFieldNameUpdateSelectorNode;
        updater = updaters::ObjectFieldUpdater::create(arena, qname, *parent, multi);
        index.add(parent, UpdaterKind::ObjectField, qname, updater);
      }
      break;
    }
    case ast::Kind::AttributeNameUpdateSelectorNode: {
      const auto* name = ast::dyn_cast<ast::NameNode>(step->selector);
      if (name == nullptr || !ast::isa<ast::StringNode>(name->keyName))
        return;
      const QName* qname = stepName(*name, inputs);
      // A property updater's children are its value updaters: an attribute step under it never
      // finds one to share.
      const bool shared = parent->kind() != UpdaterKind::ObjectField;
      if (shared)
        updater = index.find(parent, UpdaterKind::AttributeField, qname);
      if (updater == nullptr) {
        updater = updaters::AttributeFieldUpdater::create(arena, *qname, *parent);
        if (shared)
          index.add(parent, UpdaterKind::AttributeField, qname, updater);
      }
      break;
    }
    default: // an element step; its index expression is not read
      updater = index.find(parent, UpdaterKind::IndexField, nullptr);
      if (updater == nullptr) {
        updater = updaters::IndexFieldUpdater::create(arena, *parent);
        index.add(parent, UpdaterKind::IndexField, nullptr, updater);
      }
      break;
    }
    if (forceCreate)
      updater->forceCreate(true);
    if (step->child == nullptr) {
      updaters::TerminalNodeUpdater::create(arena, branchIndex, conditional, forceCreate, *updater);
      return;
    }
    parent = updater;
  }
}

// A call of the function type on the edge with (selected, Number); none when the edge carries no
// function type or the call gives none.
TarnelType* callOn(const Edge* edge, TarnelType* selected, TypeNode& node,
                   TarnelTypeResolutionContext& context) {
  TarnelType* type = UpdateInputs::typeOn(edge);
  if (type != nullptr && isa<ReferenceType>(type))
    type = resolveReferenceChain(type);
  auto* function = dyn_cast<FunctionType>(type);
  if (function == nullptr)
    return nullptr;
  return FunctionCallNodeResolver::resolveReturnType(function, {selected, NumberType::create()}, {}, node,
                                                     context);
}

} // namespace

TarnelType* UpdateNodeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  const UpdateInputs inputs(node);
  TarnelType* value = inputs.type(EdgeLabels::UPDATE_TO);
  if (value == nullptr)
    return nullptr;
  UpdaterTree tree;
  buildTree(inputs, tree);
  return updaters::UpdaterDispatcher::dispatchUpdate(
      value, tree.root().children(), [&](utils::TextView branchId, TarnelType* selected) {
        return resolveUpdateReturnType(inputs, branchId, selected, node, context);
      });
}

void UpdateNodeResolver::buildTree(TypeNode& node, UpdaterTree& tree) const {
  buildTree(UpdateInputs(node), tree);
}

void UpdateNodeResolver::buildTree(const UpdateInputs& inputs, UpdaterTree& tree) const {
  if (un.matchers == nullptr)
    return;
  StepIndex index;
  int32_t branchIndex = 0;
  for (const ast::UpdateExpressionNode* expression : un.matchers->expressions) {
    if (const auto* step = ast::dyn_cast<ast::UpdateSelectorNode>(expression->selector))
      addCase(*step, branchIndex, inputs, expression->condition != nullptr, expression->forceCreate, tree,
              index);
    ++branchIndex;
  }
}

std::optional<utils::TextView> UpdateNodeResolver::resolveNamespaceUri(const TypeNode& node,
                                                                       const ast::AstNode* ns) {
  return namespaceUri(UpdateInputs(node), ns);
}

TarnelType* UpdateNodeResolver::resolveUpdateReturnType(utils::TextView branchId, TarnelType* selected,
                                                        TypeNode& node,
                                                        TarnelTypeResolutionContext& context) {
  return resolveUpdateReturnType(UpdateInputs(node), branchId, selected, node, context);
}

TarnelType* UpdateNodeResolver::resolveUpdateReturnType(const UpdateInputs& inputs, utils::TextView branchId,
                                                        TarnelType* selected, TypeNode& node,
                                                        TarnelTypeResolutionContext& context) {
  const auto updatePart = [&] {
    return callOn(inputs.caseEdge(EdgeLabels::FUNCTION_PREFIX, branchId), selected, node, context);
  };
  const Edge* conditionEdge = inputs.caseEdge(EdgeLabels::CONDITION_PREFIX, branchId);
  if (conditionEdge == nullptr || !conditionEdge->hasIncomingType())
    return updatePart();
  TarnelType* condition = callOn(conditionEdge, selected, node, context);
  if (condition == nullptr)
    return updatePart();
  if (const auto* boolean = dyn_cast<BooleanType>(condition)) {
    if (boolean->value == std::optional<bool>(false))
      return NothingType::create();
    return updatePart();
  }
  TarnelType* boolean = BooleanType::create(std::nullopt, VariableConstraints::createEmpty());
  parser::MessageCollector dropped;
  if (typeHelperOf(context).canBeAssignedTo(condition, boolean, &context, false, dropped))
    return updatePart();
  const TypeNode& source = *conditionEdge->source();
  if (TypeCoercer::coerce(boolean, condition, &context) == nullptr)
    context.error(newInCurrentStore<parser::TypeMismatch>(boolean, condition, ObjectSelectionPath::empty()),
                  source, condition->location());
  else
    context.warning(newInCurrentStore<parser::TypeCoercedMessage>(boolean, condition), source);
  return updatePart();
}

} // namespace korvane::ts::resolvers

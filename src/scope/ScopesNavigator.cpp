#include "scope/ScopesNavigator.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeContext.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"
#include "utils/InlineList.h"
#include "utils/PointerMap.h"

namespace korvane::scope {

using parser::ast::AstNode;
using parser::ast::Kind;
using parser::ast::NameIdentifier;
using parser::ast::NodeList;

ScopesNavigator::ScopesNavigator(const VariableScope& rootScope) : rootScope_(&rootScope) {}

ScopesNavigator::~ScopesNavigator() = default;

// Two walks. First the scope tree in pre-order: each scope's node becomes the owner of that scope;
// a node that opened several scopes (a function literal that is another function's body) keeps the
// last one, the deepest. Then the syntax tree depth-first, each node before its children, carrying
// the current scope: a node's scope is its own when it owns one, else the carried one.
ScopesNavigator::NodeScopeMap ScopesNavigator::resolveAstNodeToScope(const VariableScope& root) {
  return walkTree(root, nullptr, 0);
}

ScopesNavigator::NodeScopeMap ScopesNavigator::walkTree(const VariableScope& root,
                                                        parser::ast::NodeTable<AstNode*>* parents,
                                                        uint32_t pinned) {
  NodeScopeMap result(root.astNode());
  utils::PointerMap<const AstNode*, uint32_t> owners;
  std::vector<const VariableScope*> scopes{&root};
  while (!scopes.empty()) {
    const VariableScope* s = scopes.back();
    scopes.pop_back();
    owners.insertOrAssign(s->astNode(), result.add(s));
    const auto& children = s->children();
    for (size_t i = children.size(); i-- > 0;)
      scopes.push_back(children[i]);
  }

  // With a pin, the nodes the tree's arena made after it (and the nodes of other arenas hung
  // below them) were not in the tree then: they get nothing, and the nodes that were there keep
  // what they had, also where a new node now holds them (a new list in place of an old one).
  const utils::Arena* arena = root.astNode()->arena();
  const auto isNew = [pinned, arena](const AstNode* node, bool belowNew) {
    if (pinned == 0)
      return false;
    if (node->nodeNumber() != 0 && node->arena() == arena)
      return node->nodeNumber() > pinned;
    return belowNew;
  };
  // The nodes waiting to be walked (the last one next), and a frame for each node on the path
  // being walked whose children wait there: where they start, their parent, the scope they carry
  // and whether they lie below a new node. A waiting node costs its pointer alone, which matters
  // where one node has tens of thousands of children (a long header).
  struct Frame {
    size_t begin;
    AstNode* parent; // null for the root
    uint32_t carried;
    bool belowNew;
  };
  NodeList nodes{root.astNode()};
  std::vector<Frame> frames{{0, nullptr, 1, false}};
  while (!nodes.empty()) {
    while (frames.back().begin == nodes.size())
      frames.pop_back();
    const Frame frame = frames.back();
    AstNode* node = nodes.back();
    nodes.pop_back();
    const uint32_t* owned = owners.find(node);
    const uint32_t scope = owned != nullptr ? *owned : frame.carried;
    const bool fresh = isNew(node, frame.belowNew);
    if (!fresh && (!frame.belowNew || !result.contains(node))) {
      result.insertOrAssign(node, scope);
      if (parents != nullptr && frame.parent != nullptr)
        parents->insertOrAssign(node, frame.parent);
    }
    // The children land on the stack reversed, so that the first is walked first.
    const size_t first = nodes.size();
    node->appendChildren(nodes);
    if (nodes.size() > first) {
      std::reverse(nodes.begin() + static_cast<std::ptrdiff_t>(first), nodes.end());
      frames.push_back({first, node, scope, fresh});
    }
  }
  return result;
}

namespace {

// A name without a module qualifier: resolving it reads only declarations and imported modules'
// scopes, never asks for another module's graph.
bool isPlain(const NameIdentifier& name) {
  // Names are short: a plain loop over the units, no search for the two-unit separator.
  const utils::TextView text(name.name);
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u':' && text[i + 1] == u':')
      return false;
  return true;
}

// Equal texts: told apart by their length or first unit as a rule, a match is one block compare.
bool sameUnits(utils::TextView a, utils::TextView b) {
  return a.size() == b.size() &&
         (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0));
}

} // namespace

// For each scope in pre-order: its own references that do not resolve (leaving out the names
// listed in imports, whose parent is an imported element), then the listed names of its attached
// imports that the imported module does not resolve.
std::vector<NameIdentifier*> ScopesNavigator::resolveInvalidReference(const VariableScope& scope) {
  return unresolved(scope, false);
}

// Only a qualified name can make resolution ask for another module's graph.
std::vector<NameIdentifier*> ScopesNavigator::unresolved(const VariableScope& scope, bool qualifiedOnly,
                                                         ResolvedNames* resolvedNames, size_t references) {
  auto skipped = [qualifiedOnly](const NameIdentifier& name) {
    return qualifiedOnly && utils::TextView(name.name).find(u"::") == utils::TextView::npos;
  };
  // The number of a plain name's outcome from the scope `s` (its slot is marked before the walk).
  // The names read alike from one scope come together (a script's reads of its inputs): an outcome
  // noted before is shared when it is the same, found among the two noted last, else by its
  // declaration.
  utils::PointerMap<const NameIdentifier*, uint32_t> lastOutcome;
  uint32_t recent[2] = {0, 0};
  const auto note = [resolvedNames, &lastOutcome, &recent](const VariableScope* s,
                                                           const std::optional<Reference>& hit) {
    const ResolvedName outcome{s, hit ? hit->referencedNode : nullptr, hit ? hit->scope : nullptr,
                               hit ? hit->moduleSource : nullptr};
    std::vector<ResolvedName>& outcomes = resolvedNames->outcomes;
    const auto same = [&outcomes, &outcome](uint32_t number) {
      const ResolvedName& known = outcomes[number - 1];
      return known.declaration == outcome.declaration && known.from == outcome.from &&
             known.scope == outcome.scope && known.module == outcome.module;
    };
    uint32_t number = 0;
    if (recent[0] != 0 && same(recent[0])) {
      number = recent[0];
    } else if (recent[1] != 0 && same(recent[1])) {
      number = recent[1];
    } else {
      const NameIdentifier* key =
          outcome.declaration != nullptr ? outcome.declaration : VariableScope::unresolvedMark();
      const uint32_t* last = lastOutcome.find(key);
      if (last != nullptr && same(*last)) {
        number = *last;
      } else {
        outcomes.push_back(outcome);
        number = static_cast<uint32_t>(outcomes.size());
        lastOutcome.insertOrAssign(key, number);
      }
    }
    if (number != recent[0]) {
      recent[1] = recent[0];
      recent[0] = number;
    }
    return number;
  };
  const auto settle = [resolvedNames](const NameIdentifier* name, uint32_t number) {
    uint32_t& slot = resolvedNames->slots.slot(name);
    slot = slot == 0 || slot == number ? number : ResolvedNames::kTwice;
  };
  std::vector<NameIdentifier*> out;
  // The whole tree's walk leaves what it resolved for the reverse index (the same order).
  VariableScope::SharedResolutions* shared = qualifiedOnly ? nullptr : scope.resolutionsToShare();
  if (shared != nullptr)
    shared->clear();
  // With the count of the references known, the lists take their room once (grown by doubling, a
  // long header's lists were copied a dozen times); room the outcomes do not reach is never written.
  if (references > 0) {
    if (shared != nullptr)
      shared->reserve(references);
    if (resolvedNames != nullptr)
      resolvedNames->outcomes.reserve(references);
  }
  // Room for a small script's references at the first, instead of a copy per doubling.
  constexpr size_t kSharedAtFirst = 16;
  const auto share = [shared](const NameIdentifier* target) {
    if (shared->capacity() == 0)
      shared->reserve(kSharedAtFirst);
    shared->push_back(target);
  };
  // A scope's reads of one name come together (a script's reads of its inputs): resolving a plain
  // name without loader from a scope reads only its text and the graph, so what the walk found for
  // the last few such names of the scope is found again by their text (cheaper than a lookup along
  // the scopes): the declaration, and the outcome noted, which is the same for every such read.
  struct Recent {
    utils::TextView text;
    bool found;
    const NameIdentifier* declaration;
    uint32_t outcome;
  };
  static constexpr size_t kRecent = 4;
  Recent recentNames[kRecent];
  size_t recentUsed = 0;
  const auto recall = [&recentNames, &recentUsed](const NameIdentifier& name) -> const Recent* {
    if (name.loader.has_value())
      return nullptr;
    const utils::TextView text(name.name);
    for (size_t k = 0; k < recentUsed; ++k)
      if (sameUnits(recentNames[k].text, text))
        return &recentNames[k];
    return nullptr;
  };
  const auto remember = [&recentNames, &recentUsed](const NameIdentifier& name,
                                                    const std::optional<Reference>& hit, uint32_t outcome) {
    for (size_t k = std::min(recentUsed, kRecent - 1); k > 0; --k)
      recentNames[k] = recentNames[k - 1];
    recentNames[0] = {utils::TextView(name.name), hit.has_value(), hit ? hit->referencedNode : nullptr,
                      outcome};
    recentUsed = std::min(recentUsed + 1, kRecent);
  };
  // A small graph's scopes wait in the list itself (utils/InlineList.h).
  utils::InlineList<const VariableScope*, 32> stack{&scope};
  while (!stack.empty()) {
    const VariableScope* s = stack.back();
    stack.pop_back();
    recentUsed = 0;
    const auto& references = s->references();
    for (size_t i = 0; i < references.size(); ++i) {
      if (s->isListedInImport(i) || skipped(*references[i])) {
        if (shared != nullptr)
          share(nullptr);
        continue;
      }
      if (const Recent* known = recall(*references[i])) {
        if (!known->found)
          out.push_back(references[i]);
        if (shared != nullptr)
          share(known->found ? known->declaration : VariableScope::unresolvedMark());
        if (resolvedNames != nullptr)
          settle(references[i], known->outcome);
        continue;
      }
      const bool plain = isPlain(*references[i]);
      const std::optional<Reference> hit = s->resolveVariable(*references[i]);
      if (!hit)
        out.push_back(references[i]);
      if (shared != nullptr)
        share(hit ? hit->referencedNode : VariableScope::unresolvedMark());
      uint32_t outcome = 0;
      if (resolvedNames != nullptr && plain) {
        outcome = note(s, hit);
        settle(references[i], outcome);
      }
      if (plain && !references[i]->loader.has_value())
        remember(*references[i], hit, outcome);
    }
    for (const auto& [directive, moduleScope] : s->importedModules()) {
      if (directive->subElements == nullptr)
        continue;
      for (const parser::ast::ImportedElement* element : directive->subElements->elements) {
        NameIdentifier* name = element->elementName;
        if (name->name == u"*" || skipped(*name))
          continue;
        if (!moduleScope->resolveVariable(*name))
          out.push_back(name);
      }
    }
    const auto& children = s->children();
    for (size_t i = children.size(); i-- > 0;)
      stack.push_back(children[i]);
  }
  return out;
}

void ScopesNavigator::pin() const {
  MapSlot& slot = astNodeToScope_;
  utils::callOnce(slot.pinOnce, [this, &slot] {
    const utils::Arena* arena = rootScope_->astNode() != nullptr ? rootScope_->astNode()->arena() : nullptr;
    slot.pinned = arena != nullptr ? arena->nodesNumbered() : 0;
  });
}

const ScopesNavigator::NodeScopeMap& ScopesNavigator::astNodeToScope() const {
  pin();
  MapSlot& slot = astNodeToScope_;
  utils::callOnce(slot.once, [this, &slot] {
    // The map is the one of the tree as it stood at the first query: when the arena has made
    // nodes since, the walk leaves them out.
    const utils::Arena* arena = rootScope_->astNode() != nullptr ? rootScope_->astNode()->arena() : nullptr;
    const uint32_t pinned = arena != nullptr && arena->nodesNumbered() > slot.pinned ? slot.pinned : 0;
    // The walk over the whole tree is the one the tree navigator's child-to-parent index takes:
    // that index, asked for by the same phases, is made on the way when it does not exist yet.
    const AstNavigator& tree = rootScope_->astNavigator();
    if (rootScope_->parentScope() != nullptr || tree.hasChildParent()) {
      slot.map = std::make_unique<NodeScopeMap>(walkTree(*rootScope_, nullptr, pinned));
      return;
    }
    AstNavigator::ChildParentMap parents(rootScope_->astNode());
    slot.map = std::make_unique<NodeScopeMap>(walkTree(*rootScope_, &parents, pinned));
    tree.adoptChildParent(std::move(parents));
  });
  return *slot.map;
}

void ScopesNavigator::dropAstNodeToScope() const {
  assert(!prepared_.load(std::memory_order_relaxed) &&
         "the node-to-scope map of a prepared navigator is shared");
  // In place: no new slot to allocate (no other thread reaches a navigator that is not prepared).
  astNodeToScope_.map.reset();
  astNodeToScope_.pinned = 0;
  astNodeToScope_.pinOnce.reset();
  astNodeToScope_.once.reset();
}

// The builder records a reference in the scope it is walking, and it walks every node in the scope
// opened by that node or by its nearest ancestor that opened one: the scope the map gives the
// name. The lists of the scopes are far shorter than the tree, so a graph whose queries are all
// about references never walks the tree for the map (nor for the child-to-parent index that walk
// leaves). A navigator below the graph's root knows only its own subtree, whose nodes need not be
// those its scopes recorded; a prepared one answers from the map it has.
const VariableScope* ScopesNavigator::recordedScopeOf(const AstNode* node) const {
  if (!parser::ast::isa<NameIdentifier>(node) || rootScope_->parentScope() != nullptr ||
      prepared_.load(std::memory_order_relaxed))
    return nullptr;
  utils::callOnce(recordedOnce_, [this] {
    // The scopes numbered in the order they are listed (a scope's children appended as it is
    // reached); the root's names go to the set, the others get their slots, then their scopes'
    // numbers (a name of the root's that another scope recorded too is left to the map).
    RecordedScopes* recorded = &recorded_.emplace(rootScope_->astNode());
    std::vector<const VariableScope*>& scopes = recorded->scopes;
    scopes.push_back(rootScope_);
    for (size_t k = 0; k < scopes.size(); ++k) {
      const VariableScope* s = scopes[k];
      const auto& references = s->references();
      // A listed name may stand outside the tree's walk: the map is asked for it.
      for (size_t i = 0; i < references.size(); ++i) {
        if (s->isListedInImport(i))
          continue;
        if (k == 0) {
          recorded->rootNames.insert(references[i]);
        } else {
          recorded->scopeOfName.mark(references[i]);
        }
      }
      scopes.insert(scopes.end(), s->children().begin(), s->children().end());
    }
    recorded->scopeOfName.seal();
    for (uint32_t k = 1; k < scopes.size(); ++k) {
      const VariableScope* s = scopes[k];
      const auto& references = s->references();
      for (size_t i = 0; i < references.size(); ++i) {
        if (s->isListedInImport(i))
          continue;
        uint32_t& number = recorded->scopeOfName.slot(references[i]);
        const bool alone = (number == 0 || number == k + 1) && !recorded->rootNames.contains(references[i]);
        number = alone ? k + 1 : kRecordedTwice;
      }
    }
  });
  const uint32_t number = recorded_->scopeOfName.get(node);
  if (number == kRecordedTwice)
    return nullptr;
  if (number != 0)
    return recorded_->scopes[number - 1];
  return recorded_->rootNames.contains(node) ? rootScope_ : nullptr;
}

const VariableScope* ScopesNavigator::scopeOf(const AstNode* node) const {
  pin();
  if (const ResolvedName* known = knownName(node))
    return known->from;
  if (const VariableScope* recorded = recordedScopeOf(node))
    return recorded;
  return astNodeToScope().get(node);
}

const VariableScope* ScopesNavigator::scopeOfParameter(const NameIdentifier* name,
                                                       const AstNode& function) const {
  pin();
  const MapSlot& slot = astNodeToScope_;
  const utils::Arena* arena = rootScope_->astNode() != nullptr ? rootScope_->astNode()->arena() : nullptr;
  if (slot.once.done() || rootScope_->parentScope() != nullptr || prepared_.load(std::memory_order_relaxed) ||
      arena == nullptr || name == nullptr || recordedScopeOf(name) != nullptr)
    return scopeOf(name);
  // The map would leave out the nodes made after the pin and treat the nodes below them apart:
  // the literal, its parameter list, the parameter and its name must all be older.
  const uint32_t pinned = arena->nodesNumbered() > slot.pinned ? slot.pinned : 0;
  const auto old = [arena, pinned](const AstNode* node) {
    return node != nullptr && (pinned == 0 || (node->arena() == arena && node->nodeNumber() != 0 &&
                                               node->nodeNumber() <= pinned));
  };
  const auto* literal = parser::ast::dyn_cast<parser::ast::FunctionNode>(&function);
  if (literal == nullptr || !old(literal) || !old(literal->params))
    return scopeOf(name);
  const parser::ast::FunctionParameter* parameter = nullptr;
  for (const parser::ast::FunctionParameter* p : literal->params->paramList)
    if (p != nullptr && p->variable == name)
      parameter = p;
  if (!old(parameter) || !old(name))
    return scopeOf(name);
  // The map's walk gives the literal the last scope over it in pre-order of the scopes, and each
  // node below it that opens none (the parameter list, a parameter, its name) the literal's. Only
  // function literals are asked for, so only the scopes of function literals are kept.
  utils::callOnce(ownersOnce_, [this] {
    owners_ = std::make_unique<utils::PointerMap<const AstNode*, const VariableScope*>>();
    std::vector<const VariableScope*> scopes{rootScope_};
    while (!scopes.empty()) {
      const VariableScope* s = scopes.back();
      scopes.pop_back();
      if (s->astNode() != nullptr && parser::ast::isa<parser::ast::FunctionNode>(s->astNode()))
        owners_->insertOrAssign(s->astNode(), s);
      const auto& children = s->children();
      for (size_t i = children.size(); i-- > 0;)
        scopes.push_back(children[i]);
    }
  });
  const VariableScope* const* owner = owners_->find(literal);
  return owner != nullptr ? *owner : scopeOf(name);
}

std::optional<Reference> ScopesNavigator::resolveVariable(const NameIdentifier& name) const {
  pin();
  if (const ResolvedName* known = knownName(&name)) {
    if (known->declaration == nullptr)
      return std::nullopt;
    return Reference(known->declaration, known->scope, known->module);
  }
  const VariableScope* scope = scopeOf(&name);
  if (scope == nullptr)
    return std::nullopt;
  return resolveVariableFrom(*scope, name);
}

bool ScopesNavigator::keptResolution(const NameIdentifier& name, const VariableScope*& scope,
                                     std::optional<Reference>& resolved) const {
  pin();
  const ResolvedName* known = knownName(&name);
  if (known == nullptr)
    return false;
  scope = known->from;
  if (known->declaration == nullptr) {
    resolved.reset();
  } else {
    resolved.emplace(known->declaration, known->scope, known->module);
  }
  return true;
}

std::optional<Reference> ScopesNavigator::resolveVariableFrom(const VariableScope& scope,
                                                              const NameIdentifier& name) const {
  if (const ResolvedName* known = resolvedName(scope, name)) {
    if (known->declaration == nullptr)
      return std::nullopt;
    return Reference(known->declaration, known->scope, known->module);
  }
  return scope.resolveVariable(name);
}

// While the recorded scopes answer scopeOf (see recordedScopeOf), a name the walk resolved from one
// scope alone belongs to that scope, the one that recorded it.
const ScopesNavigator::ResolvedName* ScopesNavigator::knownName(const AstNode* node) const {
  if (node == nullptr || node->kind() != Kind::NameIdentifier || prepared_.load(std::memory_order_relaxed) ||
      !invalidOnce_.done() || !resolvedNames_)
    return nullptr;
  const uint32_t number = resolvedNames_->slots.get(node);
  if (number == 0 || number == ResolvedNames::kTwice)
    return nullptr;
  return &resolvedNames_->outcomes[number - 1];
}

const ScopesNavigator::ResolvedName* ScopesNavigator::resolvedName(const VariableScope& scope,
                                                                   const NameIdentifier& name) const {
  if (!invalidOnce_.done() || !resolvedNames_)
    return nullptr;
  const uint32_t number = resolvedNames_->slots.get(&name);
  if (number == 0 || number == ResolvedNames::kTwice)
    return nullptr;
  const ResolvedName& known = resolvedNames_->outcomes[number - 1];
  return known.from == &scope ? &known : nullptr;
}

const NameIdentifier*
ScopesNavigator::resolveReference(const parser::ast::VariableReferenceNode& reference) const {
  if (reference.variable == nullptr)
    return nullptr;
  // A reference opens no scope: its scope is its name's, which the scope that recorded the name
  // answers without the map.
  pin();
  const VariableScope* scope = recordedScopeOf(reference.variable);
  if (scope == nullptr)
    scope = scopeOf(&reference);
  if (scope == nullptr)
    return nullptr;
  auto hit = scope->resolveVariable(*reference.variable);
  return hit ? hit->referencedNode : nullptr;
}

const std::vector<NameIdentifier*>& ScopesNavigator::invalidRefs() const {
  utils::callOnce(invalidOnce_, [this] {
    // A root graph keeps what the walk resolves (in place: nothing reads it before the flag is
    // done): the plain names the scopes recorded get their slots first.
    ResolvedNames* names = nullptr;
    size_t referenceCount = 0;
    if (rootScope_->parentScope() == nullptr && rootScope_->astNode() != nullptr) {
      names = &resolvedNames_.emplace(rootScope_->astNode());
      utils::InlineList<const VariableScope*, 32> stack{rootScope_};
      while (!stack.empty()) {
        const VariableScope* s = stack.back();
        stack.pop_back();
        const auto& references = s->references();
        referenceCount += references.size();
        for (size_t i = 0; i < references.size(); ++i)
          if (!s->isListedInImport(i) && isPlain(*references[i]))
            names->slots.mark(references[i]);
        for (const VariableScope* child : s->children())
          stack.push_back(child);
      }
      names->slots.seal();
    }
    invalidRefs_ = unresolved(*rootScope_, false, names, referenceCount);
  });
  return invalidRefs_;
}

void ScopesNavigator::dropPhaseIndexes() const {
  assert(!prepared_.load(std::memory_order_relaxed) && "the indexes of a prepared navigator are shared");
  rootScope_->dropTreeIndexes();
}

void ScopesNavigator::dropMarkerIndexes() const {
  assert(!prepared_.load(std::memory_order_relaxed) && "the indexes of a prepared navigator are shared");
  owners_.reset();
  ownersOnce_.reset();
  rootScope_->dropMarkerIndexes();
}

void ScopesNavigator::moveTo(ModuleScopeProvider* modules) const {
  assert(!prepared_.load(std::memory_order_relaxed) && "a prepared navigator is shared");
  rootScope_->parsingContext().askThrough(modules);
}

void ScopesNavigator::resolveQualifiedReferences() const {
  (void)unresolved(*rootScope_, true);
}

void ScopesNavigator::prepare() const {
  prepared_.store(true, std::memory_order_relaxed);
  // A prepared navigator answers every query from the map: the recorded scopes are let go.
  recorded_.reset();
  astNodeToScope();
  invalidRefs();
  rootScope_->rootScope().prepare();
}

const NameIdentifier*
ScopesNavigator::Resolver::resolveReference(const parser::ast::VariableReferenceNode& reference) const {
  return navigator_.resolveReference(reference);
}

const NameIdentifier* ScopesNavigator::Resolver::resolveVariable(const NameIdentifier& name) const {
  auto hit = navigator_.resolveVariable(name);
  return hit ? hit->referencedNode : nullptr;
}

} // namespace korvane::scope

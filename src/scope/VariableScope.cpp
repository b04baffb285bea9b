#include "scope/VariableScope.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/NodeTable.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeContext.h"
#include "scope/ScopesNavigator.h"
#include "utils/Arena.h"
#include "utils/InlineList.h"
#include "utils/PointerMap.h"

namespace korvane::scope {

using parser::ast::AstNode;
using parser::ast::ImportDirective;
using parser::ast::ImportedElement;
using parser::ast::NameIdentifier;
using utils::Text;
using utils::TextView;

namespace {

const std::optional<Text> kNoLoader;
const std::optional<Text> kNoName;

// The segments of a name, with a fast path for the common single-segment name.
std::vector<TextView> segmentsOf(TextView text) {
  if (text.find(u"::") == TextView::npos)
    return {text};
  return NameIdentifier::segmentsOf(text);
}

// Equal texts. The library compares char16_t texts unit by unit in a loop; a declared name is
// mostly told apart by its length or first unit, and a match is one block compare.
bool sameText(TextView a, TextView b) {
  return a.size() == b.size() &&
         (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0));
}

bool unqualified(TextView text) {
  return text.find(u"::") == TextView::npos;
}

// A name of fewer than two segments: only declarations and listed imports can resolve it.
bool isLocal(TextView text) {
  return unqualified(text) || segmentsOf(text).size() < 2;
}

// The name by which an import makes its element visible: the alias, else the last segment.
TextView visibleName(const ImportedElement& element) {
  return element.alias != nullptr ? TextView(element.alias->name) : element.elementName->localNameText();
}

bool isStarElement(const ImportedElement& element) {
  return element.alias == nullptr && element.elementName->name == u"*" && !element.elementName->loader;
}

const parser::ast::NodeSeq<ImportedElement>& listedElements(const ImportDirective& directive) {
  static const parser::ast::NodeSeq<ImportedElement> none;
  return directive.subElements != nullptr ? directive.subElements->elements : none;
}

} // namespace

// The declarations of a scope by text, the first of each text: an open-addressing table of the
// declaring names, each slot with its text's hash (16 bytes a slot, at most half of them used),
// probed from that hash. A probe reads a declaring name only where the hashes agree, and growing
// the table reads none (the names lie all over the tree: a header of tens of thousands of variables
// read each of them again at every doubling). A node-based map kept a node of its own per name
// beside its buckets.
class VariableScope::DeclarationIndex {
 public:
  // Adds the name unless a declaration of the same text is there already.
  void add(NameIdentifier* name) {
    if (2 * (used_ + 1) > slots_.size())
      rehash(slots_.empty() ? kFirstSize : 2 * slots_.size());
    const TextView text(name->name);
    const uint32_t hash = hashOf(text);
    for (size_t i = home(hash);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.name == nullptr) {
        slot = {name, hash};
        ++used_;
        return;
      }
      if (slot.hash == hash && sameText(TextView(slot.name->name), text))
        return; // the first declaration of a text wins
    }
  }

  NameIdentifier* find(TextView text) const {
    if (slots_.empty())
      return nullptr;
    const uint32_t hash = hashOf(text);
    for (size_t i = home(hash);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.name == nullptr || (slot.hash == hash && sameText(TextView(slot.name->name), text)))
        return slot.name;
    }
  }

 private:
  static constexpr size_t kFirstSize = 32;

  struct Slot {
    NameIdentifier* name;
    uint32_t hash;
  };

  // The high half of the text's hash spread by a multiplication, so that texts whose hashes differ
  // only in their high bits (names numbered in turn) do not crowd; its high bits are the first slot.
  static uint32_t hashOf(TextView text) {
    return static_cast<uint32_t>((uint64_t{utils::hashText(text)} * 0x9E3779B97F4A7C15ull) >> 32);
  }
  size_t home(uint32_t hash) const { return static_cast<size_t>(hash >> shift_); }

  void rehash(size_t size) {
    std::vector<Slot> old(size, Slot{nullptr, 0});
    old.swap(slots_);
    shift_ = 32 - std::countr_zero(size);
    for (const Slot& slot : old) {
      if (slot.name == nullptr)
        continue;
      size_t i = home(slot.hash);
      while (slots_[i].name != nullptr)
        i = (i + 1) & (size - 1);
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  int shift_ = 32;
};

// Every reference of the tree resolved once, grouped by the declaration it resolves to (groups
// numbered in the order their declarations are first met; a group's entries in recording order),
// with the scopes' pre-order numbers, so that the references of one subtree form a range. The
// entries lie in two parallel lists (12 bytes an entry); a declaration's group is found through a
// table over the declarations alone.
struct VariableScope::ReverseIndex {
  explicit ReverseIndex(const AstNode* root) : groupOf(root) {}
  parser::ast::SparseNodeTable<uint32_t> groupOf; // declaration -> group + 1
  std::vector<uint32_t> starts;                   // group g: entries [starts[g], starts[g + 1])
  std::vector<NameIdentifier*> references;        // the entries' referencing names
  std::vector<uint32_t> orders;                   // and the pre-order numbers of their scopes
  std::vector<const VariableScope*> scopes;       // by pre-order number
};

// What some scopes keep beside their lists; the root's always exists and keeps the tree's indexes,
// made once, the type layer's attachment and the scopes navigators of the tree's scopes (first
// among the members, so that they go last, after what may refer to them).
struct VariableScope::Side {
  std::mutex navigatorsLock;
  std::vector<std::unique_ptr<ScopesNavigator>> navigators;
  std::optional<Text> name;
  utils::ArenaList<ImportedModule> importedModules; // in the scope's arena
  std::vector<bool> listedInImport;                 // by reference, up to the last one an import lists
  std::unique_ptr<DeclarationIndex> declarationIndex;
  utils::OnceFlag navigatorOnce;
  std::optional<AstNavigator> navigator; // made in place: one allocation fewer
  utils::OnceFlag attachmentOnce;
  std::unique_ptr<RootScopeAttachment> attachment;
  utils::OnceFlag reverseOnce;
  std::optional<ReverseIndex> reverse; // made in place: one allocation fewer
  SharedResolutions sharedResolutions; // see resolutionsToShare
};

static_assert(std::is_trivially_destructible_v<VariableScope>);

VariableScope::VariableScope(utils::Arena& arena, const ScopeContext& parsingContext,
                             VariableScope* parentScope, std::optional<utils::Text> name, AstNode* astNode,
                             int32_t index)
    : parsingContext_(&parsingContext), parentScope_(parentScope),
      root_(parentScope != nullptr ? parentScope->root_ : this), astNode_(astNode), children_(arena),
      references_(arena), declarations_(arena), index_(index) {
  if (parentScope == nullptr || name.has_value())
    side().name = std::move(name);
}

VariableScope::Side& VariableScope::side() {
  if (side_ == nullptr)
    side_ = children_.arena()->make<Side>();
  return *side_;
}

const std::optional<Text>& VariableScope::name() const {
  return side_ != nullptr ? side_->name : kNoName;
}

bool VariableScope::isListedInImport(size_t i) const {
  return side_ != nullptr && i < side_->listedInImport.size() && side_->listedInImport[i];
}

std::span<const VariableScope::ImportedModule> VariableScope::importedModules() const {
  if (side_ == nullptr)
    return {};
  return {side_->importedModules.data(), side_->importedModules.size()};
}

VariableScope* VariableScope::createChild(utils::Arena& arena, AstNode* node) {
  VariableScope* child = arena.make<VariableScope>(*parsingContext_, this, std::nullopt, node, index_ + 1);
  children_.push_back(child);
  return child;
}

VariableScope* VariableScope::createChild(utils::Arena& arena, utils::Text name, AstNode* node) {
  VariableScope* child = arena.make<VariableScope>(*parsingContext_, this, std::move(name), node, index_ + 1);
  children_.push_back(child);
  return child;
}

VariableScope* VariableScope::addImportedModule(ImportDirective* directive,
                                                const VariableScope* moduleRootScope) {
  utils::ArenaList<ImportedModule>& imported = side().importedModules;
  if (imported.arena() == nullptr)
    imported = utils::ArenaList<ImportedModule>(*children_.arena());
  imported.push_back({directive, moduleRootScope});
  return this;
}

void VariableScope::addDeclaration(NameIdentifier* name) {
  declarations_.push_back(name);
  if (side_ != nullptr && side_->declarationIndex != nullptr) {
    side_->declarationIndex->add(name);
  } else if (declarations_.size() > kScannedDeclarations) {
    std::unique_ptr<DeclarationIndex>& index = side().declarationIndex;
    index = std::make_unique<DeclarationIndex>();
    for (NameIdentifier* declared : declarations_)
      index->add(declared);
  }
}

void VariableScope::addReference(NameIdentifier* name, bool listedInImport) {
  references_.push_back(name);
  if (listedInImport) {
    std::vector<bool>& listed = side().listedInImport;
    listed.resize(references_.size(), false);
    listed.back() = true;
  }
}

const AstNavigator& VariableScope::astNavigator() const {
  const VariableScope& root = *root_;
  utils::callOnce(root.side_->navigatorOnce, [&root] { root.side_->navigator.emplace(root.astNode_); });
  return *root.side_->navigator;
}

const ScopesNavigator& VariableScope::scopesNavigator() const {
  utils::callOnce(scopesNavigatorOnce_, [this] {
    auto navigator = std::make_unique<ScopesNavigator>(*this);
    scopesNavigator_ = navigator.get();
    Side& rootSide = *root_->side_;
    const std::lock_guard<std::mutex> lock(rootSide.navigatorsLock);
    rootSide.navigators.push_back(std::move(navigator));
  });
  return *scopesNavigator_;
}

RootScopeAttachment&
VariableScope::rootAttachment(utils::FunctionRef<std::unique_ptr<RootScopeAttachment>()> make) const {
  const VariableScope& root = *root_;
  utils::callOnce(root.side_->attachmentOnce, [&root, make] { root.side_->attachment = make(); });
  return *root.side_->attachment;
}

// ---- resolution ----

std::optional<Reference> VariableScope::resolveVariable(const NameIdentifier& name) const {
  return resolve(name.name, name.loader);
}

std::optional<Reference> VariableScope::resolveLocalVariable(const NameIdentifier& name) const {
  return resolveLocalVariable(TextView(name.name));
}

std::optional<Reference> VariableScope::resolveLocalVariable(TextView text) const {
  if (side_ == nullptr || side_->declarationIndex == nullptr) {
    for (NameIdentifier* declared : declarations_)
      if (sameText(TextView(declared->name), text))
        return Reference(declared, this);
    return std::nullopt;
  }
  if (NameIdentifier* declared = side_->declarationIndex->find(text))
    return Reference(declared, this);
  return std::nullopt;
}

std::optional<Reference> VariableScope::resolveContextLocalVariable(const NameIdentifier& name) const {
  return resolveContextLocal(name.name);
}

std::optional<Reference> VariableScope::resolveImportedVariable(const NameIdentifier& name) const {
  return resolveImported(name.name, name.loader);
}

std::optional<Reference> VariableScope::resolveLocalRefInImports(const NameIdentifier& name,
                                                                 const ImportDirective& directive,
                                                                 const VariableScope& moduleScope) const {
  return resolveInImports(name.name, directive, moduleScope);
}

std::optional<Reference> VariableScope::resolveRefWithModuleName(const NameIdentifier& name,
                                                                 const ImportDirective& directive,
                                                                 const VariableScope& moduleScope) const {
  return resolveWithModuleName(name.name, name.loader, directive, moduleScope);
}

std::optional<Reference> VariableScope::resolveFQNVariable(const NameIdentifier& name) const {
  return resolveFQN(name.name, name.loader);
}

std::optional<Reference> VariableScope::resolve(TextView text, const std::optional<Text>& loader) const {
  if (auto hit = resolveContextLocal(text))
    return hit;
  if (auto hit = resolveImported(text, loader))
    return hit;
  if (root_ != this) {
    if (auto hit = root_->resolveImported(text, loader))
      return hit;
  }
  if (unqualified(text))
    return std::nullopt; // no module to look in
  return resolveFQN(text, loader);
}

std::optional<Reference> VariableScope::resolveContextLocal(TextView text) const {
  // A loop, not recursion: scope chains can be as deep as the tree.
  for (const VariableScope* s = this; s != nullptr; s = s->parentScope_) {
    if (auto hit = s->resolveLocalVariable(text))
      return hit;
  }
  return std::nullopt;
}

std::optional<Reference> VariableScope::resolveImported(TextView text,
                                                        const std::optional<Text>& loader) const {
  if (side_ == nullptr || side_->importedModules.empty())
    return std::nullopt;
  const bool local = isLocal(text);
  for (const auto& [directive, moduleScope] : side_->importedModules) {
    const bool wholeModule = listedElements(*directive).empty();
    std::optional<Reference> hit;
    if (local && !wholeModule) {
      hit = resolveInImports(text, *directive, *moduleScope);
    } else if (wholeModule && !local) { // a whole module lends only names of two segments
      hit = resolveWithModuleName(text, loader, *directive, *moduleScope);
    }
    if (hit)
      return hit;
  }
  return std::nullopt;
}

std::optional<Reference> VariableScope::resolveInImports(TextView text, const ImportDirective& directive,
                                                         const VariableScope& moduleScope) const {
  const NameIdentifier* moduleName = directive.importedModule->elementName;
  for (const ImportedElement* element : listedElements(directive)) {
    std::optional<Reference> hit;
    if (isStarElement(*element)) {
      hit = moduleScope.resolveLocalVariable(text);
    } else if (visibleName(*element) == text) {
      // Found under the element's own name, not under its alias.
      hit = moduleScope.resolveLocalVariable(TextView(element->elementName->name));
    }
    if (hit)
      return hit->withModule(moduleName);
  }
  return std::nullopt;
}

std::optional<Reference> VariableScope::resolveWithModuleName(TextView text,
                                                              const std::optional<Text>& loader,
                                                              const ImportDirective& directive,
                                                              const VariableScope& moduleScope) const {
  const auto segments = segmentsOf(text);
  if (segments.size() != 2)
    return std::nullopt;
  const ImportedElement& module = *directive.importedModule;
  // The qualifier carries the name's loader; the module is known by its alias, else by the last
  // segment of its name (which has no loader).
  const bool sameQualifier = module.alias != nullptr
                                 ? segments[0] == module.alias->name && loader == module.alias->loader
                                 : segments[0] == module.elementName->localNameText() && !loader.has_value();
  if (!sameQualifier)
    return std::nullopt;
  auto hit = moduleScope.resolveLocalVariable(segments[1]);
  if (!hit)
    return std::nullopt;
  return hit->withModule(module.elementName);
}

std::optional<Reference> VariableScope::resolveFQN(TextView text, const std::optional<Text>& loader) const {
  const auto segments = segmentsOf(text);
  if (segments.size() < 2)
    return std::nullopt;
  Text moduleText;
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    if (i > 0)
      moduleText += u"::";
    moduleText += segments[i];
  }
  const TextView local = segments.back();
  const NameIdentifier& own = parsingContext_->nameIdentifier();
  if (moduleText == own.name && loader == own.loader)
    return resolveContextLocal(local);

  // Refers to the texts here: the name lives only for this call.
  const NameIdentifier module(utils::ArenaText::borrowed(moduleText),
                              loader ? std::optional(utils::ArenaText::borrowed(*loader)) : std::nullopt);
  const ScopesNavigator* graph = parsingContext_->getScopeGraphForModule(module);
  if (graph == nullptr)
    return std::nullopt;
  // The module root's full resolution: names the module itself imports are found too.
  auto hit = graph->rootScope().resolve(local, kNoLoader);
  if (!hit)
    return std::nullopt;
  return hit->withModule(NameIdentifier::shared(module.name, module.loader));
}

// ---- reverse lookups ----

VariableScope::SharedResolutions* VariableScope::resolutionsToShare() const {
  if (parentScope_ != nullptr || side_->reverseOnce.done())
    return nullptr;
  return &side_->sharedResolutions;
}

const NameIdentifier* VariableScope::unresolvedMark() {
  static const char mark = 0; // only its address is used
  return reinterpret_cast<const NameIdentifier*>(&mark);
}

const VariableScope::ReverseIndex& VariableScope::reverseIndex() const {
  const VariableScope& root = *root_;
  utils::callOnce(root.side_->reverseOnce, [&root] {
    ReverseIndex* index = &root.side_->reverse.emplace(root.astNode_);
    // The scopes in pre-order, a scope before its children, children in creation order. The work
    // lists keep a small graph's scopes and groups in themselves (utils/InlineList.h); the index
    // takes the order at its size.
    constexpr size_t kInline = 32;
    utils::InlineList<const VariableScope*, kInline> order;
    utils::InlineList<const VariableScope*, kInline> stack{&root};
    size_t referenceCount = 0;
    while (!stack.empty()) {
      const VariableScope* s = stack.back();
      stack.pop_back();
      s->order_ = static_cast<uint32_t>(order.size());
      s->orderEnd_ = s->order_ + 1;
      order.push_back(s);
      referenceCount += s->references_.size();
      for (size_t i = s->children_.size(); i-- > 0;)
        stack.push_back(s->children_[i]);
    }
    // A subtree's numbers end where its last child's do; children come after their parent.
    for (size_t i = order.size(); i-- > 1;) {
      const VariableScope* parent = order[i]->parentScope_;
      parent->orderEnd_ = std::max(parent->orderEnd_, order[i]->orderEnd_);
    }

    // Every reference's declaration, in this order: what the unresolved-reference walk resolved
    // is not resolved again (its list is completed in place), the rest is resolved here.
    SharedResolutions made;
    SharedResolutions& targets =
        root.side_->sharedResolutions.size() == referenceCount ? root.side_->sharedResolutions : made;
    targets.resize(referenceCount, nullptr);
    const auto declared = [](const NameIdentifier* target) {
      return target != nullptr && target != unresolvedMark();
    };
    size_t k = 0;
    for (const VariableScope* s : order) {
      for (NameIdentifier* ref : s->references_) {
        const NameIdentifier*& target = targets[k++];
        if (target == nullptr) {
          auto hit = s->resolveVariable(*ref);
          target = hit ? hit->referencedNode : unresolvedMark();
        }
        if (declared(target))
          index->groupOf.mark(target);
      }
    }
    index->groupOf.seal();
    // The groups numbered as their declarations are first met, then their entries placed.
    utils::InlineList<uint32_t, kInline> counts;
    for (const NameIdentifier* target : targets) {
      if (!declared(target))
        continue;
      uint32_t& group = index->groupOf.slot(target);
      if (group == 0) {
        counts.push_back(0);
        group = static_cast<uint32_t>(counts.size());
      }
      ++counts[group - 1];
    }
    // No reference reaches a declaration (a script of literals): every group lookup finds nothing,
    // so the lists stay empty.
    if (counts.empty()) {
      root.side_->sharedResolutions = SharedResolutions(); // read once
      return;
    }
    index->starts.assign(counts.size() + 1, 0);
    for (size_t g = 0; g < counts.size(); ++g)
      index->starts[g + 1] = index->starts[g] + counts[g];
    index->references.resize(index->starts.back());
    index->orders.resize(index->starts.back());
    auto& next = counts; // where each group's next entry goes
    std::copy(index->starts.begin(), index->starts.end() - 1, next.begin());
    k = 0;
    for (uint32_t i = 0; i < order.size(); ++i) {
      for (NameIdentifier* ref : order[i]->references_) {
        const NameIdentifier* target = targets[k++];
        if (!declared(target))
          continue;
        const uint32_t at = next[index->groupOf.get(target) - 1]++;
        index->references[at] = ref;
        index->orders[at] = i;
      }
    }
    index->scopes.assign(order.begin(), order.end());
    root.side_->sharedResolutions = SharedResolutions(); // read once
  });
  return *root.side_->reverse;
}

std::vector<Reference> VariableScope::resolveReferenceTo(const NameIdentifier& declaration) const {
  std::vector<Reference> out;
  const ReverseIndex& index = reverseIndex();
  const uint32_t group = index.groupOf.get(&declaration);
  if (group == 0)
    return out;
  // At most the whole group (a declaration read tens of thousands of times grows no list by doubling).
  out.reserve(index.starts[group] - index.starts[group - 1]);
  for (uint32_t e = index.starts[group - 1]; e < index.starts[group]; ++e) {
    const uint32_t order = index.orders[e];
    if (order >= order_ && order < orderEnd_)
      out.emplace_back(index.references[e], index.scopes[order]);
  }
  return out;
}

std::vector<Reference> VariableScope::resolveLocalReferenceTo(const NameIdentifier& declaration) const {
  // The reverse index's group of the declaration, as resolveReferenceTo reads it, less this scope's
  // own references that reach it other than through the local chain (a qualified name, an import).
  // Its entries are in pre-order of the scopes: this scope's own first, then each child's subtree.
  std::vector<Reference> out;
  const ReverseIndex& index = reverseIndex();
  const uint32_t group = index.groupOf.get(&declaration);
  if (group == 0)
    return out;
  // At most the whole group (a declaration read tens of thousands of times grows no list by doubling).
  out.reserve(index.starts[group] - index.starts[group - 1]);
  // What the local chain gives for the declaration's text from here: the same for every own
  // reference of that text, so asked once.
  bool localAsked = false;
  bool localReaches = false;
  for (uint32_t e = index.starts[group - 1]; e < index.starts[group]; ++e) {
    const uint32_t order = index.orders[e];
    if (order < order_ || order >= orderEnd_)
      continue;
    NameIdentifier* ref = index.references[e];
    const VariableScope* scope = index.scopes[order];
    if (scope == this) {
      if (!sameText(TextView(ref->name), TextView(declaration.name)))
        continue;
      if (!localAsked) {
        auto target = resolveContextLocal(declaration.name);
        localReaches = target && target->referencedNode == &declaration;
        localAsked = true;
      }
      if (!localReaches)
        continue;
    }
    out.emplace_back(ref, scope);
  }
  return out;
}

void VariableScope::prepare() const {
  astNavigator().prepare();
  reverseIndex();
}

void VariableScope::dropTreeIndexes() const {
  const VariableScope& root = *root_;
  if (root.side_->navigatorOnce.done())
    root.side_->navigator->dropIndexes(); // in place: no new navigator to allocate
  root.side_->sharedResolutions = SharedResolutions();
}

void VariableScope::dropMarkerIndexes() const {
  const VariableScope& root = *root_;
  if (root.side_->navigatorOnce.done())
    root.side_->navigator->dropChildParent();
  root.side_->reverse.reset();
  root.side_->reverseOnce.reset();
}

Text VariableScope::toString() const {
  Text out = u"VariableScope(" + utils::ascii(astNode_ != nullptr ? astNode_->className() : "None") + u"," +
             utils::toText(index_);
  if (const std::optional<Text>& scopeName = name())
    out += u"," + *scopeName;
  return out + u")";
}

} // namespace korvane::scope

#include "scope/ScopesNavigator.h"

#include <cassert>
#include <utility>

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "scope/AstNavigator.h"
#include "scope/ScopeContext.h"
#include "scope/VariableScope.h"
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
  return walkTree(root, nullptr);
}

ScopesNavigator::NodeScopeMap ScopesNavigator::walkTree(const VariableScope& root,
                                                        parser::ast::NodeTable<AstNode*>* parents) {
  utils::PointerMap<const AstNode*, const VariableScope*> owners;
  std::vector<const VariableScope*> scopes{&root};
  while (!scopes.empty()) {
    const VariableScope* s = scopes.back();
    scopes.pop_back();
    owners.insertOrAssign(s->astNode(), s);
    const auto& children = s->children();
    for (size_t i = children.size(); i-- > 0;) scopes.push_back(children[i]);
  }

  NodeScopeMap result(root.astNode());
  struct Pending {
    AstNode* node;
    AstNode* parent;  // null for the root
    const VariableScope* carried;
  };
  std::vector<Pending> stack{{root.astNode(), nullptr, &root}};
  NodeList kids;
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    const VariableScope* const* owned = owners.find(next.node);
    const VariableScope* scope = owned != nullptr ? *owned : next.carried;
    result.insertOrAssign(next.node, scope);
    if (parents != nullptr && next.parent != nullptr) parents->insertOrAssign(next.node, next.parent);
    kids.clear();
    next.node->appendChildren(kids);
    for (size_t i = kids.size(); i-- > 0;) stack.push_back({kids[i], next.node, scope});
  }
  return result;
}

// For each scope in pre-order: its own references that do not resolve (leaving out the names
// listed in imports, whose parent is an imported element), then the listed names of its attached
// imports that the imported module does not resolve.
std::vector<NameIdentifier*> ScopesNavigator::resolveInvalidReference(const VariableScope& scope) {
  return unresolved(scope, false);
}

// Only a qualified name can make resolution ask for another module's graph.
std::vector<NameIdentifier*> ScopesNavigator::unresolved(const VariableScope& scope, bool qualifiedOnly) {
  auto skipped = [qualifiedOnly](const NameIdentifier& name) {
    return qualifiedOnly && utils::TextView(name.name).find(u"::") == utils::TextView::npos;
  };
  std::vector<NameIdentifier*> out;
  std::vector<const VariableScope*> stack{&scope};
  while (!stack.empty()) {
    const VariableScope* s = stack.back();
    stack.pop_back();
    const std::vector<NameIdentifier*>& references = s->references();
    for (size_t i = 0; i < references.size(); ++i) {
      if (s->isListedInImport(i) || skipped(*references[i])) continue;
      if (!s->resolveVariable(*references[i])) out.push_back(references[i]);
    }
    for (const auto& [directive, moduleScope] : s->importedModules()) {
      if (directive->subElements == nullptr) continue;
      for (const parser::ast::ImportedElement* element : directive->subElements->elements) {
        NameIdentifier* name = element->elementName;
        if (name->name == u"*" || skipped(*name)) continue;
        if (!moduleScope->resolveVariable(*name)) out.push_back(name);
      }
    }
    const auto& children = s->children();
    for (size_t i = children.size(); i-- > 0;) stack.push_back(children[i]);
  }
  return out;
}

const ScopesNavigator::NodeScopeMap& ScopesNavigator::astNodeToScope() const {
  MapSlot& slot = *astNodeToScope_;
  utils::callOnce(slot.once, [this, &slot] {
    // The walk over the whole tree is the one the tree navigator's child-to-parent index takes:
    // that index, asked for by the same phases, is made on the way when it does not exist yet.
    const AstNavigator& tree = rootScope_->astNavigator();
    if (rootScope_->parentScope() != nullptr || tree.hasChildParent()) {
      slot.map = std::make_unique<NodeScopeMap>(resolveAstNodeToScope(*rootScope_));
      return;
    }
    AstNavigator::ChildParentMap parents(rootScope_->astNode());
    slot.map = std::make_unique<NodeScopeMap>(walkTree(*rootScope_, &parents));
    tree.adoptChildParent(std::move(parents));
  });
  return *slot.map;
}

void ScopesNavigator::dropAstNodeToScope() const {
  assert(!prepared_.load(std::memory_order_relaxed) && "the node-to-scope map of a prepared navigator is shared");
  astNodeToScope_ = std::make_unique<MapSlot>();
}

const VariableScope* ScopesNavigator::scopeOf(const AstNode* node) const {
  const VariableScope* const* scope = astNodeToScope().find(node);
  return scope != nullptr ? *scope : nullptr;
}

std::optional<Reference> ScopesNavigator::resolveVariable(const NameIdentifier& name) const {
  const VariableScope* scope = scopeOf(&name);
  if (scope == nullptr) return std::nullopt;
  return scope->resolveVariable(name);
}

const NameIdentifier* ScopesNavigator::resolveReference(const parser::ast::VariableReferenceNode& reference) const {
  const VariableScope* scope = scopeOf(&reference);
  if (scope == nullptr || reference.variable == nullptr) return nullptr;
  auto hit = scope->resolveVariable(*reference.variable);
  return hit ? hit->referencedNode : nullptr;
}

const std::vector<NameIdentifier*>& ScopesNavigator::invalidRefs() const {
  utils::callOnce(invalidOnce_, [this] {
    invalidRefs_ = std::make_unique<std::vector<NameIdentifier*>>(resolveInvalidReference(*rootScope_));
  });
  return *invalidRefs_;
}

ts::ScopeGraphTypeReferenceResolver& ScopesNavigator::referenceResolver() const {
  return rootScope_->rootScope().referenceResolver();
}

void ScopesNavigator::moveTo(ModuleScopeProvider* modules) const {
  assert(!prepared_.load(std::memory_order_relaxed) && "a prepared navigator is shared");
  rootScope_->parsingContext().askThrough(modules);
}

void ScopesNavigator::resolveQualifiedReferences() const { (void)unresolved(*rootScope_, true); }

void ScopesNavigator::prepare() const {
  prepared_.store(true, std::memory_order_relaxed);
  astNodeToScope();
  invalidRefs();
  rootScope_->rootScope().prepare();
}

const NameIdentifier* ScopesNavigator::Resolver::resolveReference(const parser::ast::VariableReferenceNode& reference) const {
  return navigator_.resolveReference(reference);
}

const NameIdentifier* ScopesNavigator::Resolver::resolveVariable(const NameIdentifier& name) const {
  auto hit = navigator_.resolveVariable(name);
  return hit ? hit->referencedNode : nullptr;
}

}  // namespace korvane::scope

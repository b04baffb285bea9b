#include "parser/phase/MaterializeVariableMarkerPhase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "parser/StreamingReasons.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/AnnotationProcessor.h"
#include "parser/phase/ParsingContext.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "utils/Arena.h"

namespace korvane::parser::phase {

using ast::AstNode;
using ast::Kind;
using ast::NameIdentifier;
using annotation::MaterializeVariableAnnotation;

// ---- the branch tree ----

BranchReferenceNode& BranchReferenceNode::newChildBranch(bool exclusive) {
  children.push_back(std::make_unique<BranchReferenceNode>(this, exclusive));
  return *children.back();
}

BranchReferenceNode::~BranchReferenceNode() {
  // Nested conditionals make deep trees: the subtree is taken apart level by level, so that no
  // destructor runs inside another.
  std::vector<std::unique_ptr<BranchReferenceNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<BranchReferenceNode> branch = std::move(pending.back());
    pending.pop_back();
    for (auto& child : branch->children) pending.push_back(std::move(child));
    branch->children.clear();
  }
}

std::vector<const BranchReferenceNode*> BranchReferenceNode::allBranches() const {
  std::vector<const BranchReferenceNode*> out;
  std::vector<const BranchReferenceNode*> stack{this};
  while (!stack.empty()) {
    const BranchReferenceNode* branch = stack.back();
    stack.pop_back();
    out.push_back(branch);
    for (size_t i = branch->children.size(); i-- > 0;) stack.push_back(branch->children[i].get());
  }
  return out;
}

std::vector<int> BranchReferenceNode::maxReferencesOf(const std::vector<const BranchReferenceNode*>& preorder) {
  // In pre-order every branch comes before its children, so going backwards finds each child's
  // share ready; it is parked on the branch itself while the pass runs.
  std::vector<int> out(preorder.size());
  for (size_t i = preorder.size(); i-- > 0;) {
    const BranchReferenceNode& branch = *preorder[i];
    int share = 0;
    for (const auto& child : branch.children)
      share = branch.exclusive ? std::max(share, child->computed_) : share + child->computed_;
    branch.computed_ = static_cast<int>(branch.localBranchReferences.size()) + share;
    out[i] = branch.computed_;
  }
  return out;
}

int BranchReferenceNode::maxReferences() const { return maxReferencesOf(allBranches()).front(); }

// ---- the decision ----

namespace {

using Locations = std::vector<location::TarnelLocation>;

// The node lies below `root` (by the tree navigator's parent links).
bool isWithin(const scope::AstNavigator& navigator, const AstNode* node, const AstNode* root) {
  for (const AstNode* parent = navigator.parentOf(node); parent != nullptr; parent = navigator.parentOf(parent))
    if (parent == root) return true;
  return false;
}

}  // namespace

BranchReferenceNode& MaterializeVariableMarkerPhase::collectReferenceByBranch(const AstNode& node,
                                                                              const ReferenceSet& references,
                                                                              BranchReferenceNode& branch) {
  // A branch is made only once a read lands in it or below it: a branch without reads adds nothing
  // to any count and lists nothing. The walk keeps each branch it opens as a pending record (its
  // parent record, whether it is exclusive, and the branch once made); the reads come in walk
  // order, so branches made at the first read below them stand among their made siblings in the
  // order the walk opened them.
  struct Pending {
    uint32_t parent;
    bool exclusive;
    BranchReferenceNode* made;
  };
  std::vector<Pending> pending{{0, false, &branch}};
  const auto open = [&pending](uint32_t parent, bool exclusive) {
    pending.push_back({parent, exclusive, nullptr});
    return static_cast<uint32_t>(pending.size() - 1);
  };
  std::vector<uint32_t> chain;
  const auto made = [&pending, &chain](uint32_t at) -> BranchReferenceNode& {
    chain.clear();
    while (pending[at].made == nullptr) {
      chain.push_back(at);
      at = pending[at].parent;
    }
    for (size_t i = chain.size(); i-- > 0;) {
      Pending& p = pending[chain[i]];
      p.made = &pending[p.parent].made->newChildBranch(p.exclusive);
    }
    return *pending[chain.empty() ? at : chain.front()].made;
  };

  // An item either walks a node into a branch or, once the condition (or the left side of a
  // `match`) has been walked, opens the alternatives: the same order as a recursive walk, so the
  // branches and their reads come in the order the source has them.
  struct Item {
    const AstNode* node;
    uint32_t branch;
    bool openAlternatives;
  };
  std::vector<Item> stack{{&node, 0, false}};
  ast::NodeList scratch;
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const AstNode* n = item.node;
    if (n == nullptr) continue;
    if (item.openAlternatives) {
      const uint32_t alternatives = open(item.branch, true);
      if (const auto* matcher = ast::dyn_cast<ast::PatternMatcherNode>(n)) {
        // Every child of every case is an alternative of its own.
        const size_t first = stack.size();
        if (matcher->patterns != nullptr) {
          for (const ast::PatternExpressionNode* c : matcher->patterns->patterns) {
            scratch.clear();
            c->appendChildren(scratch);
            for (const AstNode* child : scratch) stack.push_back({child, open(alternatives, false), false});
          }
        }
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
      } else {
        const auto* conditional = static_cast<const ast::ConditionalFormNode*>(n);
        const uint32_t then = open(alternatives, false);
        const uint32_t otherwise = open(alternatives, false);
        stack.push_back({conditional->elseExpr, otherwise, false});
        stack.push_back({conditional->ifExpr, then, false});
      }
      continue;
    }
    switch (n->kind()) {
      case Kind::IfNode:
      case Kind::UnlessNode:
        stack.push_back({n, item.branch, true});
        stack.push_back({static_cast<const ast::ConditionalFormNode*>(n)->condition, item.branch, false});
        break;
      case Kind::PatternMatcherNode:
        stack.push_back({n, item.branch, true});
        stack.push_back({ast::cast<ast::PatternMatcherNode>(n)->lhs, item.branch, false});
        break;
      default:
        if (ast::isa<NameIdentifier>(n)) {
          if (references.contains(n)) made(item.branch).localBranchReferences.push_back(ast::cast<NameIdentifier>(n));
          break;
        }
        // The children land on the stack, reversed there so the first is walked first.
        scratch.clear();
        n->appendChildren(scratch);
        for (size_t i = scratch.size(); i-- > 0;) stack.push_back({scratch[i], item.branch, false});
        break;
    }
  }
  return branch;
}

bool MaterializeVariableMarkerPhase::variableNeedsMaterialization(const NameIdentifier& variable,
                                                                  const AstNode& searchRoot,
                                                                  const scope::AstNavigator& astNavigator,
                                                                  const scope::ScopesNavigator& scopesNavigator,
                                                                  Reasons& reasons, utils::Arena& arena) {
  return variableInScopeNeedsMaterialization(variable, scopesNavigator.scopeOf(&variable), searchRoot, astNavigator,
                                             reasons, arena);
}

bool MaterializeVariableMarkerPhase::variableInScopeNeedsMaterialization(const NameIdentifier& variable,
                                                                         const scope::VariableScope* scope,
                                                                         const AstNode& searchRoot,
                                                                         const scope::AstNavigator& astNavigator,
                                                                         Reasons& reasons, utils::Arena& arena) {
  if (scope == nullptr) return false;
  const std::vector<scope::Reference> found = scope->resolveLocalReferenceTo(variable);
  if (found.empty()) return false;

  const auto otherScope = [&](const Locations& literals) {
    reasons.emplace_back(variable.location(), arena.make<VariableReferencedInOtherScope>(&variable, literals));
    return true;
  };

  // The branch tree only matters once two reads lie inside the search root. With fewer, the count
  // is that number, and the other-scope test looks at the one read.
  const NameIdentifier* firstInside = nullptr;
  int inside = 0;
  for (const scope::Reference& reference : found) {
    if (!isWithin(astNavigator, reference.referencedNode, &searchRoot)) continue;
    if (inside++ == 0) firstInside = reference.referencedNode;
    if (inside == 2) break;
  }
  if (inside < 2) {
    if (firstInside == nullptr) return false;
    const auto* literal = astNavigator.parentWithTypeUntil<ast::FunctionNode>(firstInside, &searchRoot);
    return literal != nullptr && otherScope({literal->location()});
  }

  ReferenceSet references(found.size());
  for (const scope::Reference& reference : found) references.insertOrAssign(reference.referencedNode, true);
  BranchReferenceNode root(nullptr, false);
  collectReferenceByBranch(searchRoot, references, root);
  const std::vector<const BranchReferenceNode*> branches = root.allBranches();
  const std::vector<int> counts = BranchReferenceNode::maxReferencesOf(branches);

  if (counts.front() >= 2) {
    Locations reads;
    for (size_t i = 0; i < branches.size(); ++i) {
      if (counts[i] < 2) continue;
      for (const NameIdentifier* read : branches[i]->localBranchReferences) reads.push_back(read->location());
    }
    reasons.emplace_back(variable.location(), arena.make<VariableReferencedMoreThanOnce>(&variable, std::move(reads)));
    return true;
  }
  for (const BranchReferenceNode* branch : branches) {
    Locations literals;
    for (const NameIdentifier* read : branch->localBranchReferences)
      if (const auto* literal = astNavigator.parentWithTypeUntil<ast::FunctionNode>(read, &searchRoot))
        literals.push_back(literal->location());
    if (!literals.empty()) return otherScope(literals);
  }
  return false;
}

const scope::VariableScope* headerVariableScope(const scope::ScopesNavigator& scopes, const ast::DocumentNode& document,
                                               const NameIdentifier& variable) {
  // Nothing between the document and the name of one of its header's directives opens a scope.
  const scope::VariableScope& root = scopes.rootScope();
  return root.astNode() == &document ? &root : scopes.scopeOf(&variable);
}

// ---- the phase ----

namespace {

class Marker {
 public:
  Marker(const ScopeGraphResult& input, ParsingContext& ctx)
      : scopes_(*input.scope), navigator_(scopes_.rootScope().astNavigator()), arena_(ctx.arena()) {}

  void mark(NameIdentifier* variable, const AstNode* searchRoot) {
    if (variable == nullptr || searchRoot == nullptr || variable->isFrozen()) return;
    markInScope(variable, scopes_.scopeOf(variable), searchRoot);
  }

  // A script's own `var`s and `input`s.
  void markHeaderVariable(NameIdentifier* variable, const ast::DocumentNode* document) {
    if (variable == nullptr || variable->isFrozen()) return;
    markInScope(variable, headerVariableScope(scopes_, *document, *variable), document);
  }

  void markInScope(NameIdentifier* variable, const scope::VariableScope* scope, const AstNode* searchRoot) {
    MaterializeVariableMarkerPhase::Reasons reasons;
    const bool flag = MaterializeVariableMarkerPhase::variableInScopeNeedsMaterialization(
        *variable, scope, *searchRoot, navigator_, reasons, arena_);
    markWith(variable, flag, std::move(reasons));
  }

  void markWith(NameIdentifier* variable, bool flag, std::vector<MaterializeVariableAnnotation::Reason> reasons) {
    if (variable == nullptr || variable->isFrozen()) return;
    appendMark(*variable, *arena_.make<MaterializeVariableAnnotation>(flag, std::move(reasons)));
  }

  void markModuleVariable(NameIdentifier* variable) {
    if (variable == nullptr) return;
    markWith(variable, true, {{variable->location(), arena_.make<VariableModuleOpenAccess>(variable)}});
  }

  void runOn(AstNode* node) {
    switch (node->kind()) {
      case Kind::FunctionNode: {
        const auto* function = ast::cast<ast::FunctionNode>(node);
        if (function->params == nullptr) return;
        for (ast::FunctionParameter* param : function->params->paramList) mark(param->variable, function->body);
        return;
      }
      case Kind::DoBlockNode: {
        const auto* block = ast::cast<ast::DoBlockNode>(node);
        if (block->header == nullptr) return;
        for (AstNode* directive : block->header->directives)
          if (auto* var = ast::dyn_cast<ast::VarDirective>(directive)) mark(var->variable, block);
        return;
      }
      case Kind::UsingNode: {
        const auto* usingNode = ast::cast<ast::UsingNode>(node);
        if (usingNode->assignments == nullptr) return;
        for (ast::UsingVariableAssignment* assignment : usingNode->assignments->assignmentSeq)
          mark(assignment->name, usingNode);
        return;
      }
      case Kind::TypePatternNode:
      case Kind::LiteralPatternNode:
      case Kind::RegexPatternNode: {
        const auto* pattern = static_cast<const ast::TestPatternNode*>(node);
        mark(pattern->name, pattern->onMatch);
        return;
      }
      case Kind::DefaultPatternNode: {
        const auto* pattern = ast::cast<ast::DefaultPatternNode>(node);
        mark(pattern->name, pattern->onMatch);
        return;
      }
      case Kind::DeconstructArrayPatternNode: {
        const auto* pattern = ast::cast<ast::DeconstructArrayPatternNode>(node);
        mark(pattern->head, pattern->onMatch);
        mark(pattern->tail, pattern->onMatch);
        return;
      }
      case Kind::DeconstructObjectPatternNode: {
        const auto* pattern = ast::cast<ast::DeconstructObjectPatternNode>(node);
        mark(pattern->headKey, pattern->onMatch);
        mark(pattern->headValue, pattern->onMatch);
        mark(pattern->tail, pattern->onMatch);
        return;
      }
      case Kind::ExpressionPatternNode:
        markWith(ast::cast<ast::ExpressionPatternNode>(node)->name, true, {});
        return;
      default:
        return;  // the empty array and object patterns bind nothing
    }
  }

 private:
  const scope::ScopesNavigator& scopes_;
  const scope::AstNavigator& navigator_;
  utils::Arena& arena_;
};

bool bindsVariables(const AstNode* node) {
  switch (node->kind()) {
    case Kind::FunctionNode:
    case Kind::DoBlockNode:
    case Kind::UsingNode:
      return true;
    default:
      return ast::isa<ast::PatternExpressionNode>(node);
  }
}

}  // namespace

PhaseResult<ScopeGraphResult> MaterializeVariableMarkerPhase::doCall(ScopeGraphResult& input,
                                                                     ParsingContext& ctx) const {
  Marker marker(input, ctx);
  AstNode* root = input.astNode;
  if (const auto* document = ast::dyn_cast<ast::DocumentNode>(root)) {
    if (document->header != nullptr) {
      for (AstNode* directive : document->header->directives)
        if (auto* var = ast::dyn_cast<ast::VarDirective>(directive)) marker.markHeaderVariable(var->variable, document);
      for (AstNode* directive : document->header->directives)
        if (auto* in = ast::dyn_cast<ast::InputDirective>(directive)) marker.markHeaderVariable(in->variable, document);
    }
  } else if (const auto* module = ast::dyn_cast<ast::ModuleNode>(root)) {
    // A module's variables are reachable from every importer: their reads cannot all be seen.
    for (AstNode* element : module->elements)
      if (auto* var = ast::dyn_cast<ast::VarDirective>(element)) marker.markModuleVariable(var->variable);
  }
  for (AstNode* node : ast::AstNodeHelper::collectChildren(root, bindsVariables)) marker.runOn(node);
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

}  // namespace korvane::parser::phase

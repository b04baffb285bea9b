#include "parser/phase/MaterializeVariableMarkerPhase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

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
#include "utils/InlineList.h"
#include "utils/ThreadObject.h"

namespace korvane::parser::phase {

using annotation::MaterializeVariableAnnotation;
using ast::AstNode;
using ast::Kind;
using ast::NameIdentifier;

namespace {

// The class each kind's equality follows (a placeholder's ordinary base class, else the kind): the
// tests isa<NameIdentifier> and isa<FunctionNode> make, read from a table in this unit instead of
// a call per node of the walk below.
constexpr Kind kWalkEqualityBase[] = {
#define KORVANE_NODE(Class, Base, Families) Kind::Base,
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
};

} // namespace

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
    for (auto& child : branch->children)
      pending.push_back(std::move(child));
    branch->children.clear();
  }
}

std::vector<const BranchReferenceNode*> BranchReferenceNode::allBranches() const {
  std::vector<const BranchReferenceNode*> out;
  utils::InlineList<const BranchReferenceNode*, 32> stack{this};
  while (!stack.empty()) {
    const BranchReferenceNode* branch = stack.back();
    stack.pop_back();
    out.push_back(branch);
    for (size_t i = branch->children.size(); i-- > 0;)
      stack.push_back(branch->children[i].get());
  }
  return out;
}

std::vector<int>
BranchReferenceNode::maxReferencesOf(const std::vector<const BranchReferenceNode*>& preorder) {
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

int BranchReferenceNode::maxReferences() const {
  return maxReferencesOf(allBranches()).front();
}

// ---- the decision ----

namespace {

// The nodes a reason points at, copied into the arena its message lives in.
std::span<const AstNode* const> keptNodes(utils::Arena& arena, const std::vector<const AstNode*>& nodes) {
  if (nodes.empty())
    return {};
  auto* kept = static_cast<const AstNode**>(
      arena.allocate(sizeof(const AstNode*) * nodes.size(), alignof(const AstNode*)));
  std::copy(nodes.begin(), nodes.end(), kept);
  return {kept, nodes.size()};
}

// The scope builder walks the parts of a node that opens a scope in that scope or in scopes below
// it, and nothing else there (a literal's signature scope has the literal for its node): the scopes
// from the one that recorded a read up to the graph's root stand for the read's ancestors that
// opened them, nearest first.

// The function literal nearest the read recorded in `scope` among its ancestors below `root` (null
// for the tree's root), or null. `known` is cleared when the scopes cannot tell: no scope on the
// way was opened over `root`.
const AstNode* enclosingLiteral(const scope::VariableScope* scope, const AstNode* root, bool& known) {
  for (; scope != nullptr; scope = scope->parentScope()) {
    const AstNode* node = scope->astNode();
    if (root != nullptr && node == root)
      return nullptr;
    if (node != nullptr && node->kind() == Kind::FunctionNode)
      return node;
  }
  known = root == nullptr;
  return nullptr;
}

// The node lies below `root` (by the tree navigator's parent links).
bool isWithin(const scope::AstNavigator& navigator, const AstNode* node, const AstNode* root) {
  for (const AstNode* parent = navigator.parentOf(node); parent != nullptr;
       parent = navigator.parentOf(parent))
    if (parent == root)
      return true;
  return false;
}

// Whether the read lies below `root`: at once when a scope on the way from the one that recorded it
// was opened over `root`, else by the tree navigator's parent links.
bool readWithin(const scope::AstNavigator& navigator, const scope::Reference& read, const AstNode& root) {
  for (const scope::VariableScope* scope = read.scope; scope != nullptr; scope = scope->parentScope())
    if (scope->astNode() == &root)
      return true;
  return isWithin(navigator, read.referencedNode, &root);
}

} // namespace

void MaterializeVariableMarkerPhase::collectReferenceByBranch(const AstNode& node,
                                                              const ReferenceSet& references,
                                                              std::span<BranchReferenceNode* const> branches,
                                                              ReadLiterals* literals) {
  // A branch is made only once a read lands in it or below it: a branch without reads adds nothing
  // to any count and lists nothing. The walk keeps each branch it opens as a pending record (its
  // parent record and whether it is exclusive) with, for every branch tree, that tree's branch
  // once made; the reads come in walk order, so branches made at the first read below them stand
  // among their made siblings in the order the walk opened them.
  // The made branches of records other than the walk's own (whose branches are the trees' roots):
  // for one tree, a slot per record; for several, kept by (record, tree) only where a read landed,
  // however many trees and records there are.
  struct Pending {
    uint32_t parent;
    bool exclusive;
  };
  // The work lists of the walk keep a small tree's records in themselves (utils/InlineList.h).
  constexpr size_t kInline = 32;
  utils::InlineList<Pending, kInline> pending{{0, false}};
  const bool oneTree = branches.size() == 1;
  utils::InlineList<BranchReferenceNode*, kInline> madeInOne{oneTree ? branches.front() : nullptr};
  std::unordered_map<uint64_t, BranchReferenceNode*> madeIn;
  if (!oneTree)
    madeIn.reserve(references.size());
  const auto key = [](uint32_t record, size_t tree) {
    return (uint64_t{record} << 32) | static_cast<uint32_t>(tree);
  };
  const auto madeAt = [&](uint32_t record, size_t tree) -> BranchReferenceNode* {
    if (oneTree)
      return madeInOne[record];
    if (record == 0)
      return branches[tree];
    auto it = madeIn.find(key(record, tree));
    return it == madeIn.end() ? nullptr : it->second;
  };
  const auto open = [&](uint32_t parent, bool exclusive) {
    pending.push_back({parent, exclusive});
    if (oneTree)
      madeInOne.push_back(nullptr);
    return static_cast<uint32_t>(pending.size() - 1);
  };
  utils::InlineList<uint32_t, kInline> chain;
  const auto made = [&](uint32_t at, size_t tree) -> BranchReferenceNode& {
    chain.clear();
    BranchReferenceNode* branch = madeAt(at, tree);
    while (branch == nullptr) {
      chain.push_back(at);
      at = pending[at].parent;
      branch = madeAt(at, tree);
    }
    // From the made ancestor down to the record of the read.
    for (size_t i = chain.size(); i-- > 0;) {
      branch = &branch->newChildBranch(pending[chain[i]].exclusive);
      if (oneTree) {
        madeInOne[chain[i]] = branch;
      } else {
        madeIn.emplace(key(chain[i], tree), branch);
      }
    }
    return *branch;
  };

  // An item either walks a node into a branch or, once the condition (or the left side of a
  // `match`) has been walked, opens the alternatives: the same order as a recursive walk, so the
  // branches and their reads come in the order the source has them. The nodes wait on one stack,
  // where a node's children land straight from the node. Each has a context: the branch, the
  // nearest function literal above the node (below `node`), and whether the item opens
  // alternatives. A context is made only where one of those changes, and the stack's places are
  // given theirs by ranges: a place has the context of the last range that starts at or below it,
  // a range is opened only where a context changes, and the ranges above a popped place are
  // closed as it is popped. Most nodes' children keep their parent's context and cost nothing
  // there.
  struct Context {
    uint32_t branch;
    bool openAlternatives;
    const AstNode* literal;
  };
  utils::InlineList<Context, kInline> contexts{{0, false, nullptr}};
  const auto context = [&contexts](uint32_t branch, bool openAlternatives, const AstNode* literal) {
    contexts.push_back({branch, openAlternatives, literal});
    return static_cast<uint32_t>(contexts.size() - 1);
  };
  struct Range {
    uint32_t start;
    uint32_t context;
  };
  utils::InlineList<Range, kInline> ranges{{0, 0}};
  ast::AstNodeHelper::ScratchNodes scratchNodes;
  ast::NodeList& nodes = scratchNodes.nodes();
  // From the place the next node lands at on, the nodes have the context `at`.
  const auto from = [&nodes, &ranges](uint32_t at) {
    if (ranges.back().context != at)
      ranges.push_back({static_cast<uint32_t>(nodes.size()), at});
  };
  const auto push = [&nodes, &from](const AstNode* n, uint32_t at) {
    from(at);
    nodes.push_back(const_cast<AstNode*>(n));
  };
  nodes.push_back(const_cast<AstNode*>(&node));
  ast::NodeList scratch;
  struct Alternative {
    const AstNode* node;
    uint32_t context;
  };
  std::vector<Alternative> alternativeNodes;
  while (!nodes.empty()) {
    const AstNode* n = nodes.back();
    nodes.pop_back();
    const auto place = static_cast<uint32_t>(nodes.size());
    while (ranges.back().start > place)
      ranges.pop_back();
    if (n == nullptr)
      continue;
    const uint32_t at = ranges.back().context;
    const Context item = contexts[at];
    if (item.openAlternatives) {
      const uint32_t alternatives = open(item.branch, true);
      if (const auto* matcher = ast::dyn_cast<ast::PatternMatcherNode>(n)) {
        // Every child of every case is an alternative of its own, walked in their order.
        alternativeNodes.clear();
        if (matcher->patterns != nullptr) {
          for (const ast::PatternExpressionNode* c : matcher->patterns->patterns) {
            scratch.clear();
            c->appendChildren(scratch);
            for (const AstNode* child : scratch)
              alternativeNodes.push_back({child, context(open(alternatives, false), false, item.literal)});
          }
        }
        for (size_t i = alternativeNodes.size(); i-- > 0;)
          push(alternativeNodes[i].node, alternativeNodes[i].context);
      } else {
        const auto* conditional = static_cast<const ast::ConditionalFormNode*>(n);
        const uint32_t then = open(alternatives, false);
        const uint32_t otherwise = open(alternatives, false);
        push(conditional->elseExpr, context(otherwise, false, item.literal));
        push(conditional->ifExpr, context(then, false, item.literal));
      }
      continue;
    }
    switch (n->kind()) {
    case Kind::IfNode:
    case Kind::UnlessNode:
      push(n, context(item.branch, true, item.literal));
      push(static_cast<const ast::ConditionalFormNode*>(n)->condition, at);
      break;
    case Kind::PatternMatcherNode:
      push(n, context(item.branch, true, item.literal));
      push(ast::cast<ast::PatternMatcherNode>(n)->lhs, at);
      break;
    default: {
      const Kind base = kWalkEqualityBase[static_cast<size_t>(n->kind())];
      if (base == Kind::NameIdentifier) {
        if (const uint32_t* tree = references.find(n)) {
          made(item.branch, *tree).localBranchReferences.push_back(ast::cast<NameIdentifier>(n));
          if (literals != nullptr && item.literal != nullptr)
            literals->insertOrAssign(n, item.literal);
        }
        break;
      }
      // The children land on the stack, reversed there so the first is walked first.
      if (n != &node && base == Kind::FunctionNode)
        from(context(item.branch, false, n));
      n->appendChildren(nodes);
      std::reverse(nodes.data() + place, nodes.data() + nodes.size());
      break;
    }
    }
  }
}

bool MaterializeVariableMarkerPhase::variableNeedsMaterialization(
    const NameIdentifier& variable, const AstNode& searchRoot, const scope::AstNavigator& astNavigator,
    const scope::ScopesNavigator& scopesNavigator, Reasons& reasons, utils::Arena& arena) {
  return variableInScopeNeedsMaterialization(variable, scopesNavigator.scopeOf(&variable), searchRoot,
                                             astNavigator, reasons, arena);
}

bool MaterializeVariableMarkerPhase::variableInScopeNeedsMaterialization(
    const NameIdentifier& variable, const scope::VariableScope* scope, const AstNode& searchRoot,
    const scope::AstNavigator& astNavigator, Reasons& reasons, utils::Arena& arena) {
  Decision decision{&variable, scope, false, {}};
  decideTogether({&decision, 1}, searchRoot, astNavigator, arena);
  for (auto& reason : decision.reasons)
    reasons.push_back(std::move(reason));
  return decision.flag;
}

void MaterializeVariableMarkerPhase::decideTogether(std::span<Decision> decisions, const AstNode& searchRoot,
                                                    const scope::AstNavigator& astNavigator,
                                                    utils::Arena& arena) {
  const auto otherScope = [&arena](Decision& decision, const std::vector<const AstNode*>& literals) {
    decision.reasons.emplace_back(
        decision.variable->location(),
        arena.make<VariableReferencedInOtherScope>(decision.variable, keptNodes(arena, literals)));
    decision.flag = true;
  };

  // The decisions that need a branch tree, with the variable's reads (the reading names alone:
  // a variable may be read tens of thousands of times, and a reference takes five times a name's
  // pointer).
  struct Walked {
    Decision* decision;
    std::vector<const NameIdentifier*> found;
  };
  std::vector<Walked> walked;
  for (Decision& decision : decisions) {
    decision.flag = false;
    if (decision.scope == nullptr)
      continue;
    std::vector<scope::Reference> found = decision.scope->resolveLocalReferenceTo(*decision.variable);
    if (found.empty())
      continue;
    // The branch tree only matters once two reads lie inside the search root. With fewer, the
    // count is that number, and the other-scope test looks at the one read.
    const scope::Reference* firstInside = nullptr;
    int inside = 0;
    // Every read the graph of a tree lists lies in that tree: below its root without asking.
    const bool allWithin = &searchRoot == astNavigator.documentNode();
    for (const scope::Reference& reference : found) {
      if (!allWithin && !readWithin(astNavigator, reference, searchRoot))
        continue;
      if (inside++ == 0)
        firstInside = &reference;
      if (inside == 2)
        break;
    }
    if (inside < 2) {
      if (firstInside == nullptr)
        continue;
      // Below the tree's root, the function literal nearest the read is the one whose scope is
      // nearest the scope that recorded it (the literal's signature scope has the literal for its
      // node): the scopes answer without the tree's child-to-parent index.
      bool known = true;
      const AstNode* literal = enclosingLiteral(firstInside->scope, allWithin ? nullptr : &searchRoot, known);
      if (!known)
        literal =
            astNavigator.parentWithTypeUntil<ast::FunctionNode>(firstInside->referencedNode, &searchRoot);
      if (literal != nullptr)
        otherScope(decision, {literal});
      continue;
    }
    std::vector<const NameIdentifier*> reads;
    reads.reserve(found.size());
    for (const scope::Reference& reference : found)
      reads.push_back(reference.referencedNode);
    walked.push_back({&decision, std::move(reads)});
  }
  if (walked.empty())
    return;

  // One walk serves every variable whose reads are its own; a read listed for two variables (which
  // resolution never gives) leaves the later one to a walk of its own, so each tree holds exactly
  // the reads of its variable.
  std::vector<std::unique_ptr<BranchReferenceNode>> roots(walked.size());
  utils::InlineList<BranchReferenceNode*, 8> together;
  utils::InlineList<size_t, 8> alone;
  size_t reads = 0;
  for (const Walked& w : walked)
    reads += w.found.size();
  ReferenceSet references(reads);
  ReadLiterals literals;
  for (size_t i = 0; i < walked.size(); ++i) {
    roots[i] = std::make_unique<BranchReferenceNode>(nullptr, false);
    bool shared = false;
    for (const NameIdentifier* read : walked[i].found) {
      if (references.contains(read))
        shared = true;
    }
    if (shared) {
      alone.push_back(i);
      continue;
    }
    const auto tree = static_cast<uint32_t>(together.size());
    for (const NameIdentifier* read : walked[i].found)
      references.insertOrAssign(read, tree);
    together.push_back(roots[i].get());
  }
  if (!together.empty())
    collectReferenceByBranch(searchRoot, references, {together.begin(), together.size()}, &literals);
  for (size_t i : alone) {
    ReferenceSet own(walked[i].found.size());
    for (const NameIdentifier* read : walked[i].found)
      own.insertOrAssign(read, 0);
    BranchReferenceNode* root = roots[i].get();
    collectReferenceByBranch(searchRoot, own, {&root, 1}, &literals);
  }

  for (size_t i = 0; i < walked.size(); ++i) {
    Decision& decision = *walked[i].decision;
    const std::vector<const BranchReferenceNode*> branches = roots[i]->allBranches();
    const std::vector<int> counts = BranchReferenceNode::maxReferencesOf(branches);
    if (counts.front() >= 2) {
      std::vector<const AstNode*> readsAt;
      for (size_t b = 0; b < branches.size(); ++b) {
        if (counts[b] < 2)
          continue;
        readsAt.insert(readsAt.end(), branches[b]->localBranchReferences.begin(),
                       branches[b]->localBranchReferences.end());
      }
      decision.reasons.emplace_back(
          decision.variable->location(),
          arena.make<VariableReferencedMoreThanOnce>(decision.variable, keptNodes(arena, readsAt)));
      decision.flag = true;
      continue;
    }
    for (const BranchReferenceNode* branch : branches) {
      std::vector<const AstNode*> inLiterals;
      for (const NameIdentifier* read : branch->localBranchReferences)
        if (const AstNode* const* literal = literals.find(read))
          inLiterals.push_back(*literal);
      if (!inLiterals.empty()) {
        otherScope(decision, inLiterals);
        break;
      }
    }
  }
}

const scope::VariableScope* headerVariableScope(const scope::ScopesNavigator& scopes,
                                                const ast::DocumentNode& document,
                                                const NameIdentifier& variable) {
  // Nothing between the document and the name of one of its header's directives opens a scope.
  const scope::VariableScope& root = scopes.rootScope();
  return root.astNode() == &document ? &root : scopes.scopeOf(&variable);
}

// ---- the phase ----

namespace {

// The decision list a thread lends to its markers, so that a small tree's marker asks the allocator
// for nothing; a list grown past kKeptDecisions goes when its marker does.
struct SpareDecisions {
  static constexpr size_t kKeptDecisions = 64;
  std::vector<MaterializeVariableMarkerPhase::Decision> list;
  bool lent = false;
};

class Marker {
 public:
  Marker(const ScopeGraphResult& input, ParsingContext& ctx)
      : scopes_(*input.scope), navigator_(scopes_.rootScope().astNavigator()), arena_(ctx.arena()) {
    SpareDecisions* spare = utils::ThreadObject<SpareDecisions>::get();
    if (spare != nullptr && !spare->lent) {
      spare->lent = true;
      decisions_.swap(spare->list);
      spare_ = spare;
    }
  }
  ~Marker() {
    if (spare_ == nullptr)
      return;
    decisions_.clear();
    if (decisions_.capacity() <= SpareDecisions::kKeptDecisions)
      spare_->list.swap(decisions_);
    spare_->lent = false;
  }
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;

  // The names one node binds, all searched under `searchRoot`: decided together, marked in order.
  void markAll(std::initializer_list<NameIdentifier*> variables, const AstNode* searchRoot) {
    if (searchRoot == nullptr)
      return;
    decisions_.clear();
    for (NameIdentifier* variable : variables)
      if (variable != nullptr && !variable->isFrozen())
        decisions_.push_back({variable, scopes_.scopeOf(variable), false, {}});
    markDecided(*searchRoot);
  }

  // A script's own `var`s, then its `input`s.
  void markHeaderVariables(const ast::DocumentNode& document) {
    decisions_.clear();
    // A header may declare tens of thousands: the list is made at its size.
    size_t count = 0;
    for (AstNode* directive : document.header->directives)
      count += ast::isa<ast::VarDirective>(directive) || ast::isa<ast::InputDirective>(directive) ? 1 : 0;
    decisions_.reserve(count);
    for (AstNode* directive : document.header->directives)
      if (auto* var = ast::dyn_cast<ast::VarDirective>(directive))
        addHeaderVariable(var->variable, document);
    for (AstNode* directive : document.header->directives)
      if (auto* in = ast::dyn_cast<ast::InputDirective>(directive))
        addHeaderVariable(in->variable, document);
    markDecided(document);
  }

  void markWith(NameIdentifier* variable, bool flag,
                std::span<const MaterializeVariableAnnotation::Reason> reasons) {
    if (variable == nullptr || variable->isFrozen())
      return;
    appendMark(*variable, reasons.empty() ? MaterializeVariableAnnotation::withoutReasons(flag)
                                          : *arena_.make<MaterializeVariableAnnotation>(flag, reasons));
  }

  void markModuleVariable(NameIdentifier* variable) {
    if (variable == nullptr)
      return;
    const MaterializeVariableAnnotation::Reason reason{variable->location(),
                                                       arena_.make<VariableModuleOpenAccess>(variable)};
    markWith(variable, true, {&reason, 1});
  }

  void runOn(AstNode* node) {
    switch (node->kind()) {
    case Kind::FunctionNode: {
      const auto* function = ast::cast<ast::FunctionNode>(node);
      if (function->params == nullptr || function->body == nullptr)
        return;
      decisions_.clear();
      for (ast::FunctionParameter* param : function->params->paramList)
        if (NameIdentifier* variable = param->variable; variable != nullptr && !variable->isFrozen())
          decisions_.push_back({variable, scopes_.scopeOfParameter(variable, *function), false, {}});
      markDecided(*function->body);
      return;
    }
    case Kind::DoBlockNode: {
      const auto* block = ast::cast<ast::DoBlockNode>(node);
      if (block->header == nullptr)
        return;
      decisions_.clear();
      for (AstNode* directive : block->header->directives)
        if (auto* var = ast::dyn_cast<ast::VarDirective>(directive);
            var != nullptr && var->variable != nullptr && !var->variable->isFrozen())
          decisions_.push_back({var->variable, scopes_.scopeOf(var->variable), false, {}});
      markDecided(*block);
      return;
    }
    case Kind::UsingNode: {
      const auto* usingNode = ast::cast<ast::UsingNode>(node);
      if (usingNode->assignments == nullptr)
        return;
      decisions_.clear();
      for (ast::UsingVariableAssignment* assignment : usingNode->assignments->assignmentSeq)
        if (NameIdentifier* variable = assignment->name; variable != nullptr && !variable->isFrozen())
          decisions_.push_back({variable, scopes_.scopeOf(variable), false, {}});
      markDecided(*usingNode);
      return;
    }
    case Kind::TypePatternNode:
    case Kind::LiteralPatternNode:
    case Kind::RegexPatternNode: {
      const auto* pattern = static_cast<const ast::TestPatternNode*>(node);
      markAll({pattern->name}, pattern->onMatch);
      return;
    }
    case Kind::DefaultPatternNode: {
      const auto* pattern = ast::cast<ast::DefaultPatternNode>(node);
      markAll({pattern->name}, pattern->onMatch);
      return;
    }
    case Kind::DeconstructArrayPatternNode: {
      const auto* pattern = ast::cast<ast::DeconstructArrayPatternNode>(node);
      markAll({pattern->head, pattern->tail}, pattern->onMatch);
      return;
    }
    case Kind::DeconstructObjectPatternNode: {
      const auto* pattern = ast::cast<ast::DeconstructObjectPatternNode>(node);
      markAll({pattern->headKey, pattern->headValue, pattern->tail}, pattern->onMatch);
      return;
    }
    case Kind::ExpressionPatternNode:
      markWith(ast::cast<ast::ExpressionPatternNode>(node)->name, true, {});
      return;
    default:
      return; // the empty array and object patterns bind nothing
    }
  }

  const scope::AstNavigator& navigator() const { return navigator_; }

 private:
  void addHeaderVariable(NameIdentifier* variable, const ast::DocumentNode& document) {
    if (variable == nullptr || variable->isFrozen())
      return;
    decisions_.push_back({variable, headerVariableScope(scopes_, document, *variable), false, {}});
  }

  void markDecided(const AstNode& searchRoot) {
    if (decisions_.empty())
      return;
    MaterializeVariableMarkerPhase::decideTogether(decisions_, searchRoot, navigator_, arena_);
    for (MaterializeVariableMarkerPhase::Decision& decision : decisions_)
      markWith(const_cast<NameIdentifier*>(decision.variable), decision.flag, decision.reasons);
  }

  const scope::ScopesNavigator& scopes_;
  const scope::AstNavigator& navigator_;
  utils::Arena& arena_;
  std::vector<MaterializeVariableMarkerPhase::Decision> decisions_;
  SpareDecisions* spare_ = nullptr; // the thread's list, lent to this marker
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

// The kinds of the nodes that bind variables.
constexpr Kind kBindingKinds[] = {Kind::FunctionNode,
                                  Kind::DoBlockNode,
                                  Kind::UsingNode,
                                  Kind::RegexPatternNode,
                                  Kind::TypePatternNode,
                                  Kind::LiteralPatternNode,
                                  Kind::ExpressionPatternNode,
                                  Kind::DeconstructArrayPatternNode,
                                  Kind::DeconstructObjectPatternNode,
                                  Kind::DefaultPatternNode};

} // namespace

PhaseResult<ScopeGraphResult> MaterializeVariableMarkerPhase::doCall(ScopeGraphResult& input,
                                                                     ParsingContext& ctx) const {
  Marker marker(input, ctx);
  AstNode* root = input.astNode;
  if (const auto* document = ast::dyn_cast<ast::DocumentNode>(root)) {
    if (document->header != nullptr)
      marker.markHeaderVariables(*document);
  } else if (const auto* module = ast::dyn_cast<ast::ModuleNode>(root)) {
    // A module's variables are reachable from every importer: their reads cannot all be seen.
    for (AstNode* element : module->elements)
      if (auto* var = ast::dyn_cast<ast::VarDirective>(element))
        marker.markModuleVariable(var->variable);
  }
  // The binding nodes are independent of one another (each marks only names of its own), so the
  // graph's kind index of the same tree, which the phases before this one built, lists them.
  if (marker.navigator().documentNode() == root) {
    for (Kind kind : kBindingKinds)
      for (AstNode* node : marker.navigator().allWithType(kind))
        marker.runOn(node);
  } else {
    for (AstNode* node : ast::AstNodeHelper::collectChildren(root, bindsVariables))
      marker.runOn(node);
  }
  return PhaseResult<ScopeGraphResult>::of(input, &ctx.messageCollector());
}

} // namespace korvane::parser::phase

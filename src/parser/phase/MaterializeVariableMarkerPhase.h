// Decides, for each variable a script or module binds, whether its value must be held whole rather
// than consumed once while it is produced, and records the decision on the declaring name node as a
// MaterializeVariableAnnotation (flag and reasons). A value is held whole when
//  - it can be read two or more times on one path of evaluation (the alternatives of `if`, `unless`
//    and `match` count as their largest one): VariableReferencedMoreThanOnce, listing the reads of
//    the branches that alone reach two;
//  - otherwise, it is read from inside a function literal nested in the part of the tree the
//    decision examines (its search root): VariableReferencedInOtherScope, listing the literals;
//  - it is a module's `var`: VariableModuleOpenAccess, without analysis;
//  - it is the name an expression pattern binds: always, without reasons.
//
// The variables and their search roots: a script's `var`s, then its `input`s (the document); the
// parameters of every function literal (its body); the `var`s of every `do` block (the block); the
// names of every `using` (the `using`); the names a `match` case binds (the case's result). The
// reasons live only in the marks: nothing is recorded in the compilation's collector, and the phase
// never fails. Marks go only on nodes of the tree being compiled.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "parser/location/TarnelLocation.h"
#include "parser/phase/CompilationPhase.h"
#include "parser/phase/ParsingResult.h"
#include "utils/PointerMap.h"

namespace korvane::utils {
class Arena;
}
namespace korvane::parser {
class Message;
}
namespace korvane::parser::ast {
class AstNode;
class DocumentNode;
class NameIdentifier;
} // namespace korvane::parser::ast
namespace korvane::scope {
class AstNavigator;
class ScopesNavigator;
class VariableScope;
} // namespace korvane::scope

namespace korvane::parser::phase {

// One part of a search root's evaluation while one variable is decided. The children of an
// exclusive branch are alternatives of which at most one is evaluated; reads are only added to
// non-exclusive branches. A branch owns its children.
class BranchReferenceNode {
 public:
  BranchReferenceNode(BranchReferenceNode* parent, bool exclusive) : parent(parent), exclusive(exclusive) {}
  ~BranchReferenceNode();
  BranchReferenceNode(const BranchReferenceNode&) = delete;
  BranchReferenceNode& operator=(const BranchReferenceNode&) = delete;

  // A new branch under this one, appended to `children`.
  BranchReferenceNode& newChildBranch(bool exclusive);
  template <class F> void runInNewBranch(F&& f) { f(newChildBranch(false)); }
  template <class F> void runInExclusiveBranch(F&& f) { f(newChildBranch(true)); }

  // The most reads one path of evaluation through this branch makes: its own reads, plus the largest
  // share of its children when exclusive, else their sum.
  int maxReferences() const;
  // This branch and its whole subtree in pre-order.
  std::vector<const BranchReferenceNode*> allBranches() const;
  // maxReferences of every branch of `preorder` (a whole subtree in pre-order, as allBranches gives
  // it), in one pass and in the same order.
  static std::vector<int> maxReferencesOf(const std::vector<const BranchReferenceNode*>& preorder);

  BranchReferenceNode* const parent;
  const bool exclusive;
  std::vector<const ast::NameIdentifier*> localBranchReferences;
  std::vector<std::unique_ptr<BranchReferenceNode>> children;

 private:
  mutable int computed_ = 0; // scratch of maxReferencesOf
};

// The scope of the name a `var` or `input` of the script's header declares: the graph's root scope
// when the script owns it (found without the graph's node-to-scope map), else the one the graph
// maps the name to.
const scope::VariableScope* headerVariableScope(const scope::ScopesNavigator& scopes,
                                                const ast::DocumentNode& document,
                                                const ast::NameIdentifier& variable);

class MaterializeVariableMarkerPhase final : public CompilationPhase<ScopeGraphResult, ScopeGraphResult> {
 public:
  std::string_view phaseName() const override { return "MaterializeVariableMarkerPhase"; }

  // The reads being distributed, each with the place of the variable it reads among the branch
  // trees of one walk.
  using ReferenceSet = utils::PointerMap<const ast::AstNode*, uint32_t>;
  // Reads and the function literals they lie in.
  using ReadLiterals = utils::PointerMap<const ast::AstNode*, const ast::AstNode*>;

  // (location, message) pairs, as a collector holds its errors.
  using Reasons = std::vector<std::pair<location::TarnelLocation, const Message*>>;

  // One variable to decide, with its scope (null: never held whole); `flag` and `reasons` are the
  // outcome (at most one reason, at the variable).
  struct Decision {
    const ast::NameIdentifier* variable = nullptr;
    const scope::VariableScope* scope = nullptr;
    bool flag = false;
    Reasons reasons;
  };

  // Decides one variable; appends at most one reason, at the variable, to `reasons`, a list private
  // to this decision (a collector's duplicate test would only hash every listed location).
  static bool variableNeedsMaterialization(const ast::NameIdentifier& variable,
                                           const ast::AstNode& searchRoot,
                                           const scope::AstNavigator& astNavigator,
                                           const scope::ScopesNavigator& scopesNavigator, Reasons& reasons,
                                           utils::Arena& arena);
  // The same decision where the variable's scope is already known (null: never held whole).
  static bool variableInScopeNeedsMaterialization(const ast::NameIdentifier& variable,
                                                  const scope::VariableScope* scope,
                                                  const ast::AstNode& searchRoot,
                                                  const scope::AstNavigator& astNavigator, Reasons& reasons,
                                                  utils::Arena& arena);
  // The same decision for variables that share one search root (the names one node binds): the
  // branch trees of all those read twice or more inside it come from one walk of the root.
  static void decideTogether(std::span<Decision> decisions, const ast::AstNode& searchRoot,
                             const scope::AstNavigator& astNavigator, utils::Arena& arena);

  // Distributes the reads under `node` (those in `references`) over the branch trees growing from
  // `branches` (the tree of a read is the one its value in `references` places), and fills them.
  // Conditions and the left side of a `match` are read in the enclosing branch; the two results
  // of `if`/`unless` and every child of every `match` case are alternatives of one exclusive
  // branch. Only the branches a read lands in, and their ancestors, are made (in the order the
  // walk opens them): an empty branch changes no count and lists no read. Walks with an explicit
  // stack.
  // Where `literals` is given, each read below a function literal that lies below `node` is
  // recorded there with the nearest such literal.
  static void collectReferenceByBranch(const ast::AstNode& node, const ReferenceSet& references,
                                       std::span<BranchReferenceNode* const> branches,
                                       ReadLiterals* literals = nullptr);

 protected:
  PhaseResult<ScopeGraphResult> doCall(ScopeGraphResult& input, ParsingContext& ctx) const override;
};

} // namespace korvane::parser::phase

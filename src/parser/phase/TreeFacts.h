// What the phases know about one tree, kept so that a later phase need not find it again: which of
// the rarely used node kinds occur below the root, and which scope graph still stands for the tree.
//
// The record travels with the tree in every pipeline result (ParsingResult::facts) and lives in
// the request's arena. Each fact is stamped with the tree's generation when it is recorded; a phase
// that rewrites the tree says so with one call, `rewritten`, which starts a new generation in which
// only the facts the phase declares it keeps are still known. A phase asks the record and gets a
// fact only while it is current, so a stale answer cannot be had.
//
// A phase declares its use of the record at its declaration, as `static constexpr TreeFactUse
// kTreeFacts`: what it reads, what it records, whether it rewrites the tree and which facts its
// rewrites leave true. It passes that declaration to every call, and the record checks (in builds
// with assertions) that the phase asks only for what it declared. A phase that uses no fact and
// leaves the tree's nodes as they are (marks appended, messages reported) declares nothing. A new
// phase that changes nodes declares `rewrites` and calls `rewritten(kTreeFacts)` once after its
// changes, keeping only the facts it provably leaves true.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace korvane::parser::ast {
class AstNode;
class DoBlockNode;
class VersionDirective;
} // namespace korvane::parser::ast
namespace korvane::scope {
class ScopesNavigator;
}

namespace korvane::parser::phase {

class ParsingContext;

enum class TreeFact : uint8_t {
  RareKinds,   // TreeFacts::RareKinds: the rare node kinds below the root
  ScopeGraph,  // TreeFacts::ScopeGraph: a scope graph built over the tree as it is
  ListedKinds, // TreeFacts::ListedKinds: the nodes of the kinds a tree navigator lists first
};

class TreeFactSet {
 public:
  constexpr TreeFactSet() = default;
  constexpr TreeFactSet(std::initializer_list<TreeFact> facts) {
    for (TreeFact fact : facts)
      bits_ |= bit(fact);
  }
  constexpr bool has(TreeFact fact) const { return (bits_ & bit(fact)) != 0; }

 private:
  static constexpr uint8_t bit(TreeFact fact) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(fact));
  }
  uint8_t bits_ = 0;
};

// A phase's use of the record, written once at its declaration, e.g.
//   static constexpr TreeFactUse kTreeFacts =
//   TreeFactUse().reading({TreeFact::RareKinds}).rewritingKeeping({});
struct TreeFactUse {
  TreeFactSet reads;     // asked for; the phase works without them, only slower
  TreeFactSet records;   // found by the phase and recorded for the phases after it
  bool rewrites = false; // the phase may change the tree's nodes (it then calls `rewritten`)
  TreeFactSet keeps;     // the facts that stay true over the phase's rewrites

  constexpr TreeFactUse reading(TreeFactSet facts) const { return with(facts, records, rewrites, keeps); }
  constexpr TreeFactUse recording(TreeFactSet facts) const { return with(reads, facts, rewrites, keeps); }
  constexpr TreeFactUse rewritingKeeping(TreeFactSet kept) const { return with(reads, records, true, kept); }

 private:
  static constexpr TreeFactUse with(TreeFactSet r, TreeFactSet rec, bool rw, TreeFactSet k) {
    TreeFactUse use;
    use.reads = r;
    use.records = rec;
    use.rewrites = rw;
    use.keeps = k;
    return use;
  }
};

class TreeFacts {
 public:
  // What one walk found below the root of the kinds that most trees lack: the do blocks (in that
  // walk's order), whether a document or module node stands below the root, and whether any
  // function call is written infix.
  //
  // The validations' walk records it in its own order (each node's subtree before the next child;
  // `parentFirst`), which is not the version check's: it also counts the version directives and
  // keeps the first it met. Where that walk met at most one version directive and no do block, the
  // two orders give the same record, and the version check takes it instead of walking again.
  struct RareKinds {
    std::vector<ast::DoBlockNode*> doBlocks;
    bool unitRoots = false;
    bool infixCalls = false;
    bool parentFirst = false; // recorded by the validations' walk, of `walkedRoot`
    const ast::AstNode* walkedRoot = nullptr;
    size_t versionDirectives = 0;
    const ast::VersionDirective* firstVersion = nullptr;
  };

  // A scope graph built over the tree as it is, and the context it was built under (whose module
  // graphs it holds).
  struct ScopeGraph {
    const scope::ScopesNavigator* navigator = nullptr;
    const ParsingContext* context = nullptr;
  };

  // The nodes of the kinds the tree navigator's first kind index lists (scope::AstNavigator::
  // isListedKind), in that index's order, gathered by the depth check's walk of `root` (whose
  // order is the index's): handed to the navigator of the first scope graph built over the tree
  // as it is, which takes them (`nodes` is left empty). In the request's arena.
  struct ListedKinds {
    const ast::AstNode* root = nullptr;
    std::vector<ast::AstNode*> nodes;
  };

  // The tree's generation: 0 when the record is made, one more with every rewrite.
  uint32_t generation() const { return generation_; }

  // The one call of a phase that has rewritten the tree: a new generation starts, in which only
  // the facts in `use.keeps` are still known.
  // `lost`: facts of `use.keeps` that this rewrite did not leave true (a phase that keeps one only
  // when its rewrite left certain nodes as they were).
  void rewritten(const TreeFactUse& use, TreeFactSet lost = {}) {
    assert(use.rewrites && "a phase that rewrites the tree declares it");
    const uint32_t next = generation_ + 1;
    const auto kept = [&use, lost](TreeFact fact) { return use.keeps.has(fact) && !lost.has(fact); };
    if (kept(TreeFact::RareKinds) && rareKindsAt_ == generation_)
      rareKindsAt_ = next;
    if (kept(TreeFact::ScopeGraph) && scopeGraphAt_ == generation_)
      scopeGraphAt_ = next;
    if (kept(TreeFact::ListedKinds) && listedKindsAt_ == generation_)
      listedKindsAt_ = next;
    generation_ = next;
  }

  // The rare kinds below the root, or null when they are not known for the tree as it is.
  const RareKinds* rareKinds(const TreeFactUse& use) const {
    assert(use.reads.has(TreeFact::RareKinds) && "a phase reads only the facts it declares");
    (void)use;
    return rareKindsAt_ == generation_ ? rareKinds_ : nullptr;
  }
  void recordRareKinds(const TreeFactUse& use, const RareKinds* rareKinds) {
    assert(use.records.has(TreeFact::RareKinds) && "a phase records only the facts it declares");
    (void)use;
    rareKinds_ = rareKinds;
    rareKindsAt_ = generation_;
  }

  // The scope graph that stands for the tree as it is, or null.
  const ScopeGraph* scopeGraph(const TreeFactUse& use) const {
    assert(use.reads.has(TreeFact::ScopeGraph) && "a phase reads only the facts it declares");
    (void)use;
    return scopeGraphAt_ == generation_ && scopeGraph_.navigator != nullptr ? &scopeGraph_ : nullptr;
  }
  void recordScopeGraph(const TreeFactUse& use, ScopeGraph graph) {
    assert(use.records.has(TreeFact::ScopeGraph) && "a phase records only the facts it declares");
    (void)use;
    scopeGraph_ = graph;
    scopeGraphAt_ = generation_;
  }

  // The listed kinds' nodes of the tree as it is, to be taken, or null.
  ListedKinds* listedKinds(const TreeFactUse& use) const {
    assert(use.reads.has(TreeFact::ListedKinds) && "a phase reads only the facts it declares");
    (void)use;
    return listedKindsAt_ == generation_ ? listedKinds_ : nullptr;
  }
  void recordListedKinds(const TreeFactUse& use, ListedKinds* listedKinds) {
    assert(use.records.has(TreeFact::ListedKinds) && "a phase records only the facts it declares");
    (void)use;
    listedKinds_ = listedKinds;
    listedKindsAt_ = generation_;
  }

 private:
  static constexpr uint32_t kNever = UINT32_MAX;

  uint32_t generation_ = 0;
  uint32_t rareKindsAt_ = kNever;
  uint32_t scopeGraphAt_ = kNever;
  uint32_t listedKindsAt_ = kNever;
  const RareKinds* rareKinds_ = nullptr; // in the request's arena
  ListedKinds* listedKinds_ = nullptr;   // in the request's arena
  ScopeGraph scopeGraph_;
};

} // namespace korvane::parser::phase

// The upward questions over one syntax tree (the parent of a node, the nearest enclosing node of a
// kind) and the list of all nodes of a kind, answered from indexes built on first use: the
// child-to-parent index, and a kind index of the kinds the phases list (another for every kind,
// built only when some other kind is asked for).
//
// A navigator describes the tree as it was when each index was built. Each index is built once
// under utils::callOnce and read without a lock afterwards, so one navigator may be shared by every
// thread (the navigator of a cached module's root scope is). Every walk is iterative.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/NodeTable.h"
#include "utils/OnceFlag.h"

namespace korvane::scope {

namespace detail {
constexpr size_t kKindCount = 0
#define KORVANE_NODE(Class, Base, Families) +1
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
    ;
// The kinds the phases list (annotations, names and references, the directives and the nodes that
// bind variables): the first question about one of them builds an index of these kinds only, so
// the index of a large tree holds a few of its nodes. A question about any other kind builds the
// index of every kind beside it.
inline constexpr parser::ast::Kind kListedKinds[] = {parser::ast::Kind::AnnotationNode,
                                                     parser::ast::Kind::VariableReferenceNode,
                                                     parser::ast::Kind::TypeReferenceNode,
                                                     parser::ast::Kind::NamespaceNode,
                                                     parser::ast::Kind::TypeSelectorNode,
                                                     parser::ast::Kind::FunctionDirectiveNode,
                                                     parser::ast::Kind::VarDirective,
                                                     parser::ast::Kind::FunctionNode,
                                                     parser::ast::Kind::DoBlockNode,
                                                     parser::ast::Kind::UsingNode,
                                                     parser::ast::Kind::RegexPatternNode,
                                                     parser::ast::Kind::TypePatternNode,
                                                     parser::ast::Kind::LiteralPatternNode,
                                                     parser::ast::Kind::ExpressionPatternNode,
                                                     parser::ast::Kind::DeconstructArrayPatternNode,
                                                     parser::ast::Kind::DeconstructObjectPatternNode,
                                                     parser::ast::Kind::DefaultPatternNode};
using KindMask = std::array<bool, kKindCount>;
constexpr KindMask listedKinds() {
  KindMask mask{};
  for (parser::ast::Kind kind : kListedKinds)
    mask[static_cast<size_t>(kind)] = true;
  return mask;
}
inline constexpr KindMask kListed = listedKinds();
} // namespace detail

namespace detail {
// Nodes of a tree in one list, grouped by kind, with each kind's start (one allocation whatever the
// kinds present; the navigator keeps the index itself in place).
struct KindIndex {
  parser::ast::NodeList nodes;
  // A kind's nodes are nodes[start[at], start[at + 1]), where `at` is the kind's place: the kind
  // itself in the index of every kind, its place among the listed kinds in theirs.
  std::array<uint32_t, kKindCount + 1> start{};
};
} // namespace detail

class AstNavigator {
 public:
  using ChildParentMap = parser::ast::NodeTable<parser::ast::AstNode*>;
  // The nodes of one kind: a view into the navigator's kind index, valid while the navigator lives.
  using NodeSpan = std::span<parser::ast::AstNode* const>;

  explicit AstNavigator(parser::ast::AstNode* documentNode);
  ~AstNavigator();
  AstNavigator(const AstNavigator&) = delete;
  AstNavigator& operator=(const AstNavigator&) = delete;

  parser::ast::AstNode* documentNode() const { return documentNode_; }

  // Null for a document or module node, for this navigator's root and for a node of another tree.
  parser::ast::AstNode* parentOf(const parser::ast::AstNode* node) const;
  parser::ast::AstNode* granParentOf(const parser::ast::AstNode* node) const;

  // The nearest proper ancestor that is a T (a node class, which also matches the placeholder
  // nodes that extend it, or a family such as DirectiveNode); null when there is none.
  template <class T> T* parentWithType(const parser::ast::AstNode* node) const {
    return static_cast<T*>(parentWhere(node, &matches<T>, nullptr));
  }
  // The same, searching only the ancestors below `until` (compared by identity).
  template <class T>
  T* parentWithTypeUntil(const parser::ast::AstNode* node, const parser::ast::AstNode* until) const {
    return static_cast<T*>(parentWhere(node, &matches<T>, until));
  }
  // Whether the node's parent is a T.
  template <class T> bool isChildOf(const parser::ast::AstNode* node) const {
    const parser::ast::AstNode* parent = parentOf(node);
    return parent != nullptr && T::classof(parent);
  }

  // Every node of the tree whose exact class is the kind, in discovery order (see the .cpp).
  NodeSpan allWithType(parser::ast::Kind kind) const;
  // Whether the kind is one of those the first question about one of them lists (the index of
  // the listed kinds, see the .cpp).
  static bool isListedKind(parser::ast::Kind kind) { return detail::kListed[static_cast<size_t>(kind)]; }
  // Takes the index of the listed kinds from another walk of this navigator's tree that met the
  // nodes in the index's order (see buildKindIndex) and kept those of the listed kinds, the root
  // first when it is one: `kept`, in that order. No effect once the index exists.
  void adoptListedKinds(parser::ast::NodeList&& kept) const;
  // The same for a node class; a family that is no concrete class gives the empty list.
  template <class T> NodeSpan allWithType() const {
    if constexpr (requires { T::KIND; }) {
      return allWithType(T::KIND);
    } else {
      return {};
    }
  }

  // The child-to-parent index of a tree: every node reached depth-first from the root, children in
  // their order, mapped to its parent; a node reached twice keeps the parent it was reached under
  // last.
  static ChildParentMap loadChildParentRelationShip(const parser::ast::AstNode* root);

  // Builds the child-to-parent index and the index of the listed kinds now (before the tree's graph
  // is shared).
  void prepare() const;

  // Whether the child-to-parent index exists.
  bool hasChildParent() const { return childParentOnce_.done(); }
  // Takes the child-to-parent index of this navigator's tree from a walk that made it on the way
  // (loadChildParentRelationShip's walk, the same pairs); no effect once the index exists.
  void adoptChildParent(ChildParentMap&& map) const;
  // Lets go of the child-to-parent index (built again when asked). Not thread-safe: only on a
  // navigator no other thread can reach.
  void dropChildParent() const;
  // Lets go of every index (each built again when asked). Not thread-safe: only on a navigator no
  // other thread can reach.
  void dropIndexes() const;

 private:
  using Test = bool (*)(const parser::ast::AstNode*);
  template <class T> static bool matches(const parser::ast::AstNode* node) { return T::classof(node); }
  parser::ast::AstNode* parentWhere(const parser::ast::AstNode* node, Test test,
                                    const parser::ast::AstNode* until) const;
  const ChildParentMap& childParent() const;
  using KindIndex = detail::KindIndex;
  // Fills `index` with the index of the kinds the phases list, or of every kind.
  void buildKindIndex(KindIndex& index, bool everyKind) const;
  // Fills `index` with the index of `kept` (nodes of the kinds it holds, in its order), `counts`
  // by place.
  static void placeByKind(KindIndex& index, const parser::ast::NodeList& kept,
                          const std::array<uint32_t, detail::kKindCount>& counts, bool everyKind);

  parser::ast::AstNode* documentNode_;
  mutable utils::OnceFlag childParentOnce_;
  mutable std::unique_ptr<ChildParentMap> childParent_;
  mutable utils::OnceFlag listedKindsOnce_;
  mutable std::optional<KindIndex> listedKinds_;
  mutable utils::OnceFlag everyKindOnce_;
  mutable std::optional<KindIndex> everyKind_;
};

} // namespace korvane::scope

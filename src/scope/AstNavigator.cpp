#include "scope/AstNavigator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "parser/ast/AstNodeHelper.h"

namespace korvane::scope {

using parser::ast::AstNode;
using parser::ast::Kind;
using parser::ast::NodeList;

namespace {

using detail::kKindCount;

} // namespace

AstNavigator::AstNavigator(AstNode* documentNode) : documentNode_(documentNode) {}

AstNavigator::~AstNavigator() = default;

AstNavigator::ChildParentMap AstNavigator::loadChildParentRelationShip(const AstNode* root) {
  ChildParentMap map(root); // by node number for the root's arena
  // Pairs (node, parent) in the order a recursive walk would reach them: each node is put before
  // its subtree is walked, the children of a node in their order.
  std::vector<std::pair<AstNode*, AstNode*>> stack;
  NodeList kids;
  auto pushChildren = [&](const AstNode* node) {
    kids.clear();
    node->appendChildren(kids);
    for (size_t i = kids.size(); i-- > 0;)
      stack.emplace_back(kids[i], const_cast<AstNode*>(node));
  };
  pushChildren(root);
  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    map.insertOrAssign(node, parent);
    pushChildren(node);
  }
  return map;
}

const AstNavigator::ChildParentMap& AstNavigator::childParent() const {
  utils::callOnce(childParentOnce_, [this] {
    childParent_ = std::make_unique<ChildParentMap>(loadChildParentRelationShip(documentNode_));
  });
  return *childParent_;
}

void AstNavigator::adoptChildParent(ChildParentMap&& map) const {
  utils::callOnce(childParentOnce_,
                  [this, &map] { childParent_ = std::make_unique<ChildParentMap>(std::move(map)); });
}

void AstNavigator::dropChildParent() const {
  childParent_.reset();
  childParentOnce_.reset();
}

void AstNavigator::dropIndexes() const {
  dropChildParent();
  listedKinds_.reset();
  listedKindsOnce_.reset();
  everyKind_.reset();
  everyKindOnce_.reset();
}

namespace {

using detail::kListed;
using detail::kListedKinds;

// A listed kind's place among the listed kinds.
constexpr std::array<uint8_t, kKindCount> listedPlaces() {
  std::array<uint8_t, kKindCount> places{};
  uint8_t place = 0;
  for (Kind kind : kListedKinds)
    places[static_cast<size_t>(kind)] = place++;
  return places;
}
constexpr std::array<uint8_t, kKindCount> kListedPlace = listedPlaces();
constexpr size_t kListedCount = std::size(kListedKinds);

} // namespace

// The index lists nodes in the order of this walk: the root, then the children of a popped node in
// their order; the node pushed last is expanded next. For R(A(C), B(D)) that is R, A, B, D, C. The
// nodes of the kinds asked for are kept in that order and counted by kind; then each goes to its
// kind's place in a list of exactly their number.
void AstNavigator::buildKindIndex(KindIndex& index, bool everyKind) const {
  parser::ast::AstNodeHelper::ScratchNodes stackScratch;
  NodeList& stack = stackScratch.nodes();
  parser::ast::AstNodeHelper::ScratchNodes keptScratch;
  NodeList& kept = keptScratch.nodes();
  // The counts by place; only the places of the index asked for are used.
  const size_t places = everyKind ? kKindCount : kListedCount;
  std::array<uint32_t, kKindCount> counts;
  std::fill_n(counts.begin(), places, 0u);
  // A kind's place in `start` (see KindIndex).
  const auto placeOf = [everyKind](const AstNode* node) {
    const auto kind = static_cast<size_t>(node->kind());
    return everyKind ? kind : size_t{kListedPlace[kind]};
  };
  auto keep = [&](AstNode* node) {
    const auto kind = static_cast<size_t>(node->kind());
    if (!everyKind && !kListed[kind])
      return;
    kept.push_back(node);
    ++counts[placeOf(node)];
  };
  keep(documentNode_);
  stack.push_back(documentNode_);
  while (!stack.empty()) {
    AstNode* node = stack.back();
    stack.pop_back();
    if (node == nullptr)
      continue;
    const size_t first = stack.size();
    node->appendChildren(stack);
    for (size_t i = first; i < stack.size(); ++i)
      if (stack[i] != nullptr)
        keep(stack[i]);
  }
  placeByKind(index, kept, counts, everyKind);
}

// Each kind's slot in `start` first holds the end of its nodes; placing them from the last kept
// one backwards moves it down to their start.
void AstNavigator::placeByKind(KindIndex& index, const NodeList& kept,
                               const std::array<uint32_t, kKindCount>& counts, bool everyKind) {
  const auto placeOf = [everyKind](const AstNode* node) {
    const auto kind = static_cast<size_t>(node->kind());
    return everyKind ? kind : size_t{kListedPlace[kind]};
  };
  const size_t places = everyKind ? kKindCount : kListedCount;
  uint32_t at = 0;
  for (size_t place = 0; place < places; ++place)
    index.start[place] = at += counts[place];
  index.start[places] = at;
  index.nodes.resize(kept.size());
  for (size_t i = kept.size(); i-- > 0;)
    index.nodes[--index.start[placeOf(kept[i])]] = kept[i];
}

void AstNavigator::adoptListedKinds(NodeList&& kept) const {
  utils::callOnce(listedKindsOnce_, [this, &kept] {
    std::array<uint32_t, kKindCount> counts{};
    for (const AstNode* node : kept)
      ++counts[kListedPlace[static_cast<size_t>(node->kind())]];
    placeByKind(listedKinds_.emplace(), kept, counts, false);
  });
  kept.clear();
  kept.shrink_to_fit();
}

void AstNavigator::prepare() const {
  childParent();
  utils::callOnce(listedKindsOnce_, [this] { buildKindIndex(listedKinds_.emplace(), false); });
}

AstNode* AstNavigator::parentOf(const AstNode* node) const {
  if (node == nullptr || node->kind() == Kind::DocumentNode || node->kind() == Kind::ModuleNode)
    return nullptr;
  if (node == documentNode_)
    return nullptr;
  AstNode* const* parent = childParent().find(node);
  return parent != nullptr ? *parent : nullptr;
}

AstNode* AstNavigator::granParentOf(const AstNode* node) const {
  return parentOf(parentOf(node));
}

AstNode* AstNavigator::parentWhere(const AstNode* node, Test test, const AstNode* until) const {
  for (AstNode* parent = parentOf(node); parent != nullptr; parent = parentOf(parent)) {
    if (until != nullptr && parent == until)
      return nullptr;
    if (test(parent))
      return parent;
  }
  return nullptr;
}

AstNavigator::NodeSpan AstNavigator::allWithType(Kind kind) const {
  const KindIndex* built;
  size_t place = static_cast<size_t>(kind);
  if (kListed[place]) {
    utils::callOnce(listedKindsOnce_, [this] { buildKindIndex(listedKinds_.emplace(), false); });
    built = &*listedKinds_;
    place = kListedPlace[place];
  } else {
    utils::callOnce(everyKindOnce_, [this] { buildKindIndex(everyKind_.emplace(), true); });
    built = &*everyKind_;
  }
  const KindIndex& index = *built;
  const uint32_t first = index.start[place];
  return NodeSpan(index.nodes.data() + first, index.start[place + 1] - first);
}

} // namespace korvane::scope

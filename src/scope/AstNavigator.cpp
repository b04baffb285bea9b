#include "scope/AstNavigator.h"

#include <utility>

namespace korvane::scope {

using parser::ast::AstNode;
using parser::ast::Kind;
using parser::ast::NodeList;

namespace {

constexpr size_t kKindCount = 0
#define KORVANE_NODE(Class, Base, Families) +1
#include "parser/ast/NodeKinds.def"
#undef KORVANE_NODE
    ;

}  // namespace

AstNavigator::AstNavigator(AstNode* documentNode) : documentNode_(documentNode) {}

AstNavigator::~AstNavigator() = default;

const NodeList& AstNavigator::empty() {
  static const NodeList none;
  return none;
}

AstNavigator::ChildParentMap AstNavigator::loadChildParentRelationShip(const AstNode* root) {
  ChildParentMap map(1024);
  // Pairs (node, parent) in the order a recursive walk would reach them: each node is put before
  // its subtree is walked, the children of a node in their order.
  std::vector<std::pair<AstNode*, AstNode*>> stack;
  NodeList kids;
  auto pushChildren = [&](const AstNode* node) {
    kids.clear();
    node->appendChildren(kids);
    for (size_t i = kids.size(); i-- > 0;) stack.emplace_back(kids[i], const_cast<AstNode*>(node));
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
  std::call_once(childParentOnce_, [this] {
    childParent_ = std::make_unique<ChildParentMap>(loadChildParentRelationShip(documentNode_));
  });
  return *childParent_;
}

// The kind index lists nodes in the order of this walk: the root, then the children of a popped
// node in their order; the node pushed last is expanded next. For R(A(C), B(D)) that is R, A, B,
// D, C.
const std::vector<NodeList>& AstNavigator::nodesByType() const {
  std::call_once(nodesByTypeOnce_, [this] {
    auto lists = std::make_unique<std::vector<NodeList>>(kKindCount);
    (*lists)[static_cast<size_t>(documentNode_->kind())].push_back(documentNode_);
    std::vector<AstNode*> stack{documentNode_};
    NodeList kids;
    while (!stack.empty()) {
      AstNode* node = stack.back();
      stack.pop_back();
      kids.clear();
      node->appendChildren(kids);
      for (AstNode* child : kids) {
        (*lists)[static_cast<size_t>(child->kind())].push_back(child);
        stack.push_back(child);
      }
    }
    nodesByType_ = std::move(lists);
  });
  return *nodesByType_;
}

void AstNavigator::prepare() const {
  childParent();
  nodesByType();
}

AstNode* AstNavigator::parentOf(const AstNode* node) const {
  if (node == nullptr || node->kind() == Kind::DocumentNode || node->kind() == Kind::ModuleNode) return nullptr;
  if (node == documentNode_) return nullptr;
  AstNode* const* parent = childParent().find(node);
  return parent != nullptr ? *parent : nullptr;
}

AstNode* AstNavigator::granParentOf(const AstNode* node) const { return parentOf(parentOf(node)); }

AstNode* AstNavigator::parentWhere(const AstNode* node, Test test, const AstNode* until) const {
  for (AstNode* parent = parentOf(node); parent != nullptr; parent = parentOf(parent)) {
    if (until != nullptr && parent == until) return nullptr;
    if (test(parent)) return parent;
  }
  return nullptr;
}

const NodeList& AstNavigator::allWithType(Kind kind) const { return nodesByType()[static_cast<size_t>(kind)]; }

}  // namespace korvane::scope

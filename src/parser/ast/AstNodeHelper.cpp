#include "parser/ast/AstNodeHelper.h"

#include "parser/annotation/Marks.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/ReferenceResolver.h"
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "utils/ThreadObject.h"

namespace korvane::parser::ast::AstNodeHelper {

namespace {

// The thread's spare lists. A list that grew past this many entries is let go rather than kept.
constexpr size_t kSpareCapacityLimit = size_t{1} << 16;
constexpr size_t kSpareLists = 8;

struct SpareLists {
  // Reserved up front: giving a list back never allocates.
  SpareLists() { lists.reserve(kSpareLists); }
  std::vector<NodeList> lists;
};

// Every walk takes a list and gives it back, so the lists are the thread's own object. Null once
// the thread has released them (a walk then works on a list of its own).
SpareLists* spareLists() {
  return utils::ThreadObject<SpareLists>::get();
}

} // namespace

ScratchNodes::ScratchNodes() {
  SpareLists* kept = spareLists();
  if (kept != nullptr && !kept->lists.empty()) {
    nodes_ = std::move(kept->lists.back());
    kept->lists.pop_back();
  }
}

ScratchNodes::~ScratchNodes() {
  if (nodes_.capacity() == 0 || nodes_.capacity() > kSpareCapacityLimit)
    return;
  SpareLists* kept = spareLists();
  if (kept == nullptr || kept->lists.size() >= kSpareLists)
    return;
  nodes_.clear();
  kept->lists.push_back(std::move(nodes_));
}

bool containsChild(const AstNode* parent, const AstNode* child) {
  location::TarnelLocation outerScratch, innerScratch;
  const location::TarnelLocation& outer = parent->peekLocation(outerScratch);
  const location::TarnelLocation& inner = child->peekLocation(innerScratch);
  return outer.startPosition.index() <= inner.startPosition.index() &&
         inner.endPosition.index() <= outer.endPosition.index();
}

bool isInfixFunctionCall(const AstNode* node) {
  return node->hasAnnotation<annotation::InfixNotationFunctionCallAnnotation>();
}

bool notInjectedNode(const AstNode* node) {
  return !node->hasAnnotation<annotation::InjectedNodeAnnotation>();
}

bool isNativeCall(const AstNode* node, const ReferenceResolver& resolver) {
  const auto* call = dyn_cast<FunctionCallNode>(unwrapSelectors(node));
  return call != nullptr && isNativeFunctionRef(resolver, call->function);
}

bool isNativeFunctionRef(const ReferenceResolver& resolver, const AstNode* node) {
  const auto* ref = dyn_cast<VariableReferenceNode>(unwrapSelectors(node));
  if (ref == nullptr)
    return false;
  const NameIdentifier* declared = resolver.resolveReference(*ref);
  return declared != nullptr && declared->localNameText() == u"native";
}

bool isRecursiveCallExpression(const NameIdentifier& name, const AstNode* expression,
                               const ReferenceResolver& resolver) {
  // Every result position is followed; the answer is whether any of them is a recursive call. An
  // explicit stack keeps long else-if chains off the machine stack.
  std::vector<const AstNode*> pending{expression};
  while (!pending.empty()) {
    const AstNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr)
      continue;
    switch (node->kind()) {
    case Kind::FunctionCallNode:
      if (isRecursiveFunctionCall(name, *cast<FunctionCallNode>(node), resolver))
        return true;
      break;
    case Kind::IfNode:
    case Kind::UnlessNode: {
      const auto* conditional = static_cast<const ConditionalFormNode*>(node);
      pending.push_back(conditional->elseExpr);
      pending.push_back(conditional->ifExpr);
      break;
    }
    case Kind::DefaultNode:
      pending.push_back(cast<DefaultNode>(node)->rhs);
      break;
    case Kind::UsingNode:
      pending.push_back(cast<UsingNode>(node)->expr);
      break;
    case Kind::DoBlockNode:
      pending.push_back(cast<DoBlockNode>(node)->body);
      break;
    case Kind::PatternMatcherNode: {
      const auto& cases = cast<PatternMatcherNode>(node)->patterns->patterns;
      for (size_t i = cases.size(); i-- > 0;)
        pending.push_back(cases[i]->onMatch);
      break;
    }
    default:
      break;
    }
  }
  return false;
}

bool isRecursiveFunctionCall(const NameIdentifier& name, const FunctionCallNode& call,
                             const ReferenceResolver& resolver) {
  const auto* ref = dyn_cast<VariableReferenceNode>(call.function);
  return ref != nullptr && resolver.resolveVariable(*ref->variable) == &name;
}

AstNode* getOutputDirective(const NodeList& directives) {
  for (AstNode* directive : directives)
    if (directive->kind() == Kind::OutputDirective)
      return directive;
  return nullptr;
}

void freezeTree(AstNode* root) {
  ScratchNodes scratch;
  NodeList& stack = scratch.nodes();
  stack.push_back(root);
  while (!stack.empty()) {
    AstNode* node = stack.back();
    stack.pop_back();
    // A node reached twice (shared) is expanded once.
    if (node->isFrozen())
      continue;
    // A location kept as offsets, and a container's span, become their objects now: a published
    // node is never written again. A container's span reads its children, which are frozen after
    // it, so nothing frozen is written.
    (void)node->location();
    node->markFrozen();
    node->appendChildren(stack);
  }
}

} // namespace korvane::parser::ast::AstNodeHelper

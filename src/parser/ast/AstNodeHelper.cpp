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

namespace korvane::parser::ast::AstNodeHelper {

namespace {

// The collect walk: `test` sees each child when its parent is expanded and answers whether to
// expand the child later.
template <class Test>
void collectWalk(const AstNode* root, Test&& test) {
  std::vector<const AstNode*> stack{root};
  NodeList kids;
  while (!stack.empty()) {
    const AstNode* node = stack.back();
    stack.pop_back();
    kids.clear();
    node->appendChildren(kids);
    for (AstNode* child : kids)
      if (test(child)) stack.push_back(child);
  }
}

}  // namespace

NodeList collectChildren(const AstNode* node, const NodePredicate& predicate) {
  NodeList out;
  collectWalk(node, [&](AstNode* child) {
    if (predicate(child)) out.push_back(child);
    return true;
  });
  return out;
}

void doTraverse(const AstNode* node, const NodeVisitor& visitor) {
  collectWalk(node, [&](AstNode* child) { return visitor(child); });
}

AstNode* find(AstNode* node, const NodePredicate& predicate) {
  std::vector<AstNode*> stack{node};
  NodeList kids;
  while (!stack.empty()) {
    AstNode* current = stack.back();
    stack.pop_back();
    if (predicate(current)) return current;
    kids.clear();
    current->appendChildren(kids);
    // Pushed in reverse so the first child's subtree is searched first.
    for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]);
  }
  return nullptr;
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

bool notInjectedNode(const AstNode* node) { return !node->hasAnnotation<annotation::InjectedNodeAnnotation>(); }

bool isNativeCall(const AstNode* node, const ReferenceResolver& resolver) {
  const auto* call = dyn_cast<FunctionCallNode>(unwrapSelectors(node));
  return call != nullptr && isNativeFunctionRef(resolver, call->function);
}

bool isNativeFunctionRef(const ReferenceResolver& resolver, const AstNode* node) {
  const auto* ref = dyn_cast<VariableReferenceNode>(unwrapSelectors(node));
  if (ref == nullptr) return false;
  const NameIdentifier* declared = resolver.resolveReference(*ref);
  return declared != nullptr && declared->localNameText() == u"native";
}

bool isRecursiveCallExpression(const NameIdentifier& name, const AstNode* expression, const ReferenceResolver& resolver) {
  // Every result position is followed; the answer is whether any of them is a recursive call. An
  // explicit stack keeps long else-if chains off the machine stack.
  std::vector<const AstNode*> pending{expression};
  while (!pending.empty()) {
    const AstNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    switch (node->kind()) {
      case Kind::FunctionCallNode:
        if (isRecursiveFunctionCall(name, *cast<FunctionCallNode>(node), resolver)) return true;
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
        for (size_t i = cases.size(); i-- > 0;) pending.push_back(cases[i]->onMatch);
        break;
      }
      default:
        break;
    }
  }
  return false;
}

bool isRecursiveFunctionCall(const NameIdentifier& name, const FunctionCallNode& call, const ReferenceResolver& resolver) {
  const auto* ref = dyn_cast<VariableReferenceNode>(call.function);
  return ref != nullptr && resolver.resolveVariable(*ref->variable) == &name;
}

AstNode* getOutputDirective(const NodeList& directives) {
  for (AstNode* directive : directives)
    if (directive->kind() == Kind::OutputDirective) return directive;
  return nullptr;
}

void freezeTree(AstNode* root) {
  std::vector<AstNode*> stack{root};
  NodeList kids;
  while (!stack.empty()) {
    AstNode* node = stack.back();
    stack.pop_back();
    // A node reached twice (shared) is expanded once.
    if (node->isFrozen()) continue;
    // A location kept as offsets, and a container's span, become their objects now: a published
    // node is never written again.
    (void)node->location();
    node->markFrozen();
    kids.clear();
    node->appendChildren(kids);
    stack.insert(stack.end(), kids.begin(), kids.end());
  }
}

}  // namespace korvane::parser::ast::AstNodeHelper

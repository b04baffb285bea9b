// Queries over whole trees: collecting and walking descendants in a fixed order, searching, span
// containment, two mark tests, and recognising native calls and calls of a function by itself.
//
// Every walk is iterative, so a tree of any depth is walked without growing the machine stack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

class FunctionCallNode;
class NameIdentifier;
class ReferenceResolver;

namespace AstNodeHelper {

// A node list for the duration of one walk, borrowed from the calling thread's spare lists and
// given back emptied, with its storage, when the walk ends: a warm thread's walks allocate
// nothing. Walks may nest (each borrows its own list).
class ScratchNodes {
 public:
  ScratchNodes();
  ~ScratchNodes();
  ScratchNodes(const ScratchNodes&) = delete;
  ScratchNodes& operator=(const ScratchNodes&) = delete;
  NodeList& nodes() { return nodes_; }

 private:
  NodeList nodes_;
};

// The collect walk, shared by collectChildren, collectChildrenWith and doTraverse. A stack starts
// with the root; the node pushed last is expanded next: its children, in their order, are tested
// one by one and then pushed. So the children of one node are tested together, and the subtree of
// a node's last child is expanded before those of its earlier children: for R(A(A1, A2), B(B1, B2))
// the order is A, B, B1, B2, A1, A2. The root itself is never tested. `test` sees each child when
// its parent is expanded and answers whether to expand the child later.
template <class Test> void collectWalk(const AstNode* root, Test&& test) {
  ScratchNodes scratch;
  NodeList& stack = scratch.nodes();
  stack.push_back(const_cast<AstNode*>(root));
  while (!stack.empty()) {
    const AstNode* node = stack.back();
    stack.pop_back();
    // The children land on the stack itself; those the test refuses are squeezed out.
    const size_t first = stack.size();
    node->appendChildren(stack);
    size_t kept = first;
    for (size_t i = first; i < stack.size(); ++i) {
      AstNode* child = stack[i];
      if (test(child))
        stack[kept++] = child;
    }
    // Most nodes keep every child: nothing to cut then (resize is an out-of-line call per node).
    if (kept != stack.size())
      stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(kept), stack.end());
  }
}

// The descendants that pass, in walk order.
template <class Predicate> NodeList collectChildren(const AstNode* node, Predicate&& predicate) {
  NodeList out;
  collectWalk(node, [&](AstNode* child) {
    if (predicate(static_cast<const AstNode*>(child)))
      out.push_back(child);
    return true;
  });
  return out;
}

// The descendants that are instances of T (a node class, a placeholder's base class, or a kind
// such as PatternExpressionNode), in walk order.
template <class T> std::vector<T*> collectChildrenWith(const AstNode* node) {
  std::vector<T*> out;
  collectWalk(node, [&](AstNode* child) {
    if (isa<T>(child))
      out.push_back(cast<T>(child));
    return true;
  });
  return out;
}

// Calls the visitor on descendants in walk order; a node's children are reached only when the
// visitor answered true for it.
template <class Visitor> void doTraverse(const AstNode* node, Visitor&& visitor) {
  collectWalk(node, [&](AstNode* child) { return visitor(child); });
}

// The first node that passes in depth-first pre-order, the node itself included; null when none.
// Stops at the first match.
template <class Predicate> AstNode* find(AstNode* node, Predicate&& predicate) {
  ScratchNodes scratch;
  NodeList& stack = scratch.nodes();
  stack.push_back(node);
  while (!stack.empty()) {
    AstNode* current = stack.back();
    stack.pop_back();
    if (predicate(static_cast<const AstNode*>(current)))
      return current;
    // Reversed in place, so the first child's subtree is searched first.
    const size_t first = stack.size();
    current->appendChildren(stack);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
  return nullptr;
}

// The child's location lies within the parent's (both ends inclusive; resource names ignored).
bool containsChild(const AstNode* parent, const AstNode* child);

// The node carries InfixNotationFunctionCallAnnotation.
bool isInfixFunctionCall(const AstNode* node);
// The node carries no InjectedNodeAnnotation.
bool notInjectedNode(const AstNode* node);

// The expression, through any null-safety wrappers, is a call whose callee refers to `native`.
bool isNativeCall(const AstNode* node, const ReferenceResolver& resolver);
// The callee, through any null-safety wrappers, is a reference that resolves to a declaration whose
// local name is "native".
bool isNativeFunctionRef(const ReferenceResolver& resolver, const AstNode* node);

// The expression produces its value, in one of its result positions (if/unless branches, the
// fallback of `default`, the body of `using`/`do`, the case bodies of `match`), by a call of the
// function declared by `name` (the very name node).
bool isRecursiveCallExpression(const NameIdentifier& name, const AstNode* expression,
                               const ReferenceResolver& resolver);
// The call's callee is itself a reference whose name resolves to the very `name` node.
bool isRecursiveFunctionCall(const NameIdentifier& name, const FunctionCallNode& call,
                             const ReferenceResolver& resolver);

// The first output directive among the directives, or null.
AstNode* getOutputDirective(const NodeList& directives);

// Marks every node of the tree frozen (see AstNode::isFrozen). Done once, when a module's tree is
// published to the shared cache.
void freezeTree(AstNode* root);

} // namespace AstNodeHelper
} // namespace korvane::parser::ast

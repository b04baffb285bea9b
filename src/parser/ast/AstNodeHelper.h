// Queries over whole trees: collecting and walking descendants in a fixed order, searching, span
// containment, two mark tests, and recognising native calls and calls of a function by itself.
//
// Every walk is iterative, so a tree of any depth is walked without growing the machine stack.
#pragma once

#include <functional>
#include <vector>

#include "parser/ast/AstNode.h"

namespace korvane::parser::ast {

class FunctionCallNode;
class NameIdentifier;
class ReferenceResolver;

namespace AstNodeHelper {

using NodePredicate = std::function<bool(const AstNode*)>;
using NodeVisitor = std::function<bool(AstNode*)>;

// The collect walk, shared by collectChildren, collectChildrenWith and doTraverse. A stack starts
// with the root; the node pushed last is expanded next: its children, in their order, are tested
// one by one and then pushed. So the children of one node are tested together, and the subtree of
// a node's last child is expanded before those of its earlier children: for R(A(A1, A2), B(B1, B2))
// the order is A, B, B1, B2, A1, A2. The root itself is never tested.

// The descendants that pass, in walk order.
NodeList collectChildren(const AstNode* node, const NodePredicate& predicate);

// The descendants that are instances of T (a node class, a placeholder's base class, or a kind
// such as PatternExpressionNode), in walk order.
template <class T>
std::vector<T*> collectChildrenWith(const AstNode* node) {
  std::vector<T*> out;
  for (AstNode* n : collectChildren(node, [](const AstNode* c) { return isa<T>(c); })) out.push_back(cast<T>(n));
  return out;
}

// Calls the visitor on descendants in walk order; a node's children are reached only when the
// visitor answered true for it.
void doTraverse(const AstNode* node, const NodeVisitor& visitor);

// The first node that passes in depth-first pre-order, the node itself included; null when none.
// Stops at the first match.
AstNode* find(AstNode* node, const NodePredicate& predicate);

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
bool isRecursiveCallExpression(const NameIdentifier& name, const AstNode* expression, const ReferenceResolver& resolver);
// The call's callee is itself a reference whose name resolves to the very `name` node.
bool isRecursiveFunctionCall(const NameIdentifier& name, const FunctionCallNode& call, const ReferenceResolver& resolver);

// The first output directive among the directives, or null.
AstNode* getOutputDirective(const NodeList& directives);

// Marks every node of the tree frozen (see AstNode::isFrozen). Done once, when a module's tree is
// published to the shared cache.
void freezeTree(AstNode* root);

}  // namespace AstNodeHelper
}  // namespace korvane::parser::ast

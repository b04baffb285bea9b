/*
 * Turns an expression into the subject that flow typing can attach constraints to, and compares,
 * hashes and prints such subjects. `apply` walks a selection chain down to its variable, resolves
 * that variable, then builds one arena object per link from the variable outwards. Each selector
 * points at the subject it selects from, so equality, hash, text and root lookup recurse towards
 * the variable.
 */
#include "ts/SourceReference.h"

#include <vector>

#include "grammar/OpIdentifier.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "scope/AstNavigator.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"

namespace korvane::ts {

namespace ast = parser::ast;

namespace {

// Peels nested wrappers until another node appears. Gives null for a null node or a wrapper
// without a selector, so callers test the result.
const ast::AstNode* unwrapNullSafe(const ast::AstNode* node) {
  while (node != nullptr) {
    const auto* wrapper = ast::dyn_cast<ast::NullSafeNode>(node);
    if (wrapper == nullptr)
      break;
    node = wrapper->selector;
  }
  return node;
}

// The URI of the namespace directive that declares the prefix; none when the prefix does not
// resolve or its declaration is not a namespace directive's.
std::optional<utils::Text> namespaceOf(const ast::NamespaceNode* ns,
                                       const scope::ScopesNavigator& navigator) {
  if (ns == nullptr || ns->prefix == nullptr)
    return std::nullopt;
  // The prefix resolves like a variable. The search for the directive then starts at the declaring
  // node and uses the navigator of the scope that declares it, which need not be the scope of the
  // use.
  const std::optional<scope::Reference> declared = navigator.resolveVariable(*ns->prefix);
  if (!declared || declared->referencedNode == nullptr || declared->scope == nullptr)
    return std::nullopt;
  const auto* directive =
      declared->scope->astNavigator().parentWithType<ast::NamespaceDirective>(declared->referencedNode);
  if (directive == nullptr || directive->uri == nullptr)
    return std::nullopt;
  return utils::Text(directive->uri->literalValue());
}

} // namespace

// For `x.a.b` the walk collects `b`, then `a`, and stops at `x`; the build then makes `x`, `x.a`
// and `x.a.b`. Nothing is made in the arena until the whole chain has been accepted and the
// variable resolved, so a null result leaves no objects behind.
const SourceReference* SourceReference::apply(const ast::AstNode* node,
                                              const scope::ScopesNavigator& navigator, utils::Arena& arena) {
  // The selections from the outermost inwards, then the variable at the root: walked without
  // recursion, then built from the root outwards.
  struct Step {
    const ast::StringNode* name;
    const ast::NamespaceNode* ns;
  };
  std::vector<Step> steps;
  const ast::AstNode* at = unwrapNullSafe(node);
  while (at != nullptr) {
    const auto* op = ast::dyn_cast<ast::BinaryOpNode>(at);
    if (op == nullptr)
      break;
    // Operators are identified by the address of their id object, hence the comparison of
    // pointers. Another binary operator anywhere in the chain rejects the whole expression, not
    // just that link.
    if (&op->opId() != &grammar::ValueSelectorOpId)
      return nullptr;
    const auto* selected = op->rhs != nullptr ? ast::dyn_cast<ast::NameNode>(op->rhs) : nullptr;
    const auto* written = selected != nullptr && selected->keyName != nullptr
                              ? ast::dyn_cast<ast::StringNode>(selected->keyName)
                              : nullptr;
    if (written == nullptr)
      return nullptr;
    steps.push_back({written, selected->ns});
    at = unwrapNullSafe(op->lhs);
  }
  const auto* read = at != nullptr ? ast::dyn_cast<ast::VariableReferenceNode>(at) : nullptr;
  if (read == nullptr || read->variable == nullptr)
    return nullptr;
  std::optional<scope::Reference> variable = navigator.resolveVariable(*read->variable);
  if (!variable)
    return nullptr;
  const SourceReference* subject = arena.make<VariableReference>(std::move(*variable));
  // Reverse order puts the innermost selection first, because each new reference needs its
  // finished subject. A prefix that leads to no namespace directive still gives a subject, with
  // `ns` empty.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    subject = arena.make<SelectorReference>(subject, utils::Text(step->name->value.view()),
                                            namespaceOf(step->ns, navigator));
  }
  return subject;
}

// The kind test must come first: it is what makes the static_cast valid.
bool VariableReference::equals(const SourceReference& other) const {
  return other.kind() == Kind::Variable && varRef == static_cast<const VariableReference&>(other).varRef;
}

utils::Text VariableReference::toString() const {
  return u"VariableReference(" + varRef.toString() + u")";
}

// The first call recurses to the root, and each selector on the way keeps the pointer too. It
// points into the root VariableReference, so that object must live as long as this one.
const scope::Reference& SelectorReference::reference() const {
  if (reference_ == nullptr)
    reference_ = &sourceReference->reference();
  return *reference_;
}

// The name and namespace are compared before the recursion, so chains that differ in the last
// selection stop early.
bool SelectorReference::equals(const SourceReference& other) const {
  if (this == &other)
    return true;
  if (other.kind() != Kind::Selector)
    return false;
  const auto& o = static_cast<const SelectorReference&>(other);
  return name == o.name && ns == o.ns && sourceReference->equals(*o.sourceReference);
}

// Uses the fields that `equals` compares, so equal chains hash alike. An absent namespace adds 0.
size_t SelectorReference::hash() const {
  return (sourceReference->hash() * 31 + std::hash<utils::Text>()(name)) * 31 +
         (ns ? std::hash<utils::Text>()(*ns) : 0);
}

utils::Text SelectorReference::toString() const {
  return u"SelectorReference(" + sourceReference->toString() + u"," + name + u"," +
         (ns ? *ns : utils::Text(u"None")) + u")";
}

} // namespace korvane::ts

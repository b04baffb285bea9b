/*
 * Walks a written type expression recursively and stops at the first part that answers true. The
 * public entry checks the root expression, then ask dispatches on the node kind: references go to
 * askReference, names declared in the tree to askDeclaration, which comes back into ask, and
 * undecided nodes to askValue, which converts them. The declarations_ map lasts as long as the
 * object, so it serves later calls as a cache and the running walk as a guard against cycles.
 */
#include "ts/MaterializeQuery.h"

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/LiteralTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "scope/AstNavigator.h"
#include "scope/Reference.h"
#include "scope/ScopesNavigator.h"
#include "scope/VariableScope.h"
#include "ts/ScopeGraphTypeReferenceResolver.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TarnelType.h"
#include "ts/TypeHelper.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {

namespace ast = parser::ast;

bool MaterializeQuery::requiredMaterialize(const ast::TarnelTypeNode& node) {
  TarnelType::checkApply(node);
  return ask(node);
}

// The cases mirror the conversion of each node and the value walk's answer for what it makes.
bool MaterializeQuery::ask(const ast::TarnelTypeNode& node) {
  TypeDepthGuard depth;
  if (const auto* object = ast::dyn_cast<ast::ObjectTypeNode>(&node))
    return !object->properties.empty();
  if (ast::isa<ast::UnionTypeNode>(&node) || ast::isa<ast::IntersectionTypeNode>(&node)) {
    // With members `{}`, `{a: T}` and a third, the first answers false, the second true, and the
    // third is never visited. An empty list answers false.
    for (const ast::TarnelTypeNode* member : static_cast<const ast::MemberListTypeNode&>(node).of)
      if (ask(*member))
        return true;
    return false;
  }
  if (ast::isa<ast::FunctionTypeNode>(&node) || ast::isa<ast::LiteralTypeNode>(&node))
    return false;
  if (const auto* native = ast::dyn_cast<ast::NativeTypeNode>(&node)) {
    const TarnelType* builtin = SystemTarnelTypes::simpleType(native->typeId);
    // A native type id without a built-in value answers false; it is not converted.
    return builtin != nullptr && TypeHelper::requiredMaterialize(builtin);
  }
  if (const auto* reference = ast::dyn_cast<ast::TypeReferenceNode>(&node))
    return askReference(*reference);
  return askValue(node);
}

bool MaterializeQuery::askReference(const ast::TypeReferenceNode& node) {
  const utils::Text& written = node.variable->name;
  // Settled before any lookup, so a declaration in scope under one of these names is not
  // consulted.
  if (written == u"Array" || written == u"Type" ||
      written == ast::NameIdentifier::INSERTED_FAKE_VARIABLE_NAME)
    return false;
  // A built-in type converts into a copy of the shared value, which answers alike.
  if (const TarnelType* builtin = SystemTarnelTypes::simpleType(written))
    return TypeHelper::requiredMaterialize(builtin);
  // The declaration's expression alone would leave the arguments out, so a name with arguments is
  // converted whole.
  if (node.typeArguments)
    return askValue(node);
  // A type declared in this tree: what its expression answers. Anything else a name resolves to
  // is asked as a value.
  std::optional<scope::Reference> resolved = resolver_.scopesNavigator()->resolveVariable(*node.variable);
  if (!resolved || resolved->moduleSource != nullptr)
    return askValue(node);
  const ast::AstNode* declaring = resolver_.declaringNodeOf(*resolved);
  const auto* directive = declaring != nullptr ? ast::dyn_cast<ast::TypeDirective>(declaring) : nullptr;
  if (directive == nullptr)
    return askValue(node);
  return askDeclaration(*directive);
}

bool MaterializeQuery::askDeclaration(const ast::TypeDirective& directive) {
  if (const Answer* known = declarations_.find(&directive))
    return *known != Answer::No; // a declaration met again inside itself answers true
  TarnelType::checkApply(*directive.typeExpression);
  // Marked before descending. If T is a union of T and String, the inner T finds Asking and
  // answers true, so the union answers true and Yes is stored; without the mark the walk would
  // keep re-entering T.
  declarations_.insertOrAssign(&directive, Answer::Asking);
  const bool answer = ask(*directive.typeExpression);
  declarations_.insertOrAssign(&directive, answer ? Answer::Yes : Answer::No);
  return answer;
}

bool MaterializeQuery::askValue(const ast::TarnelTypeNode& node) {
  return TypeHelper::requiredMaterialize(TarnelType::apply(node, resolver_));
}

} // namespace korvane::ts

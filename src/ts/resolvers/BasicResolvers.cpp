/*
 * Computes the types of nodes that need at most their own tree node or one incoming type. The
 * literal resolvers cast the tree node to the kind they expect and answer null when it is another
 * kind; the pass-through ones read operand 0 and answer null while nothing is there. Resolvers
 * without data are shared through instance(), while those holding a prefix, a documentation text
 * or a name resolver are constructed per node.
 */
#include "ts/resolvers/BasicResolvers.h"

#include "parser/ErrorAstNode.h"
#include "parser/exception/Exceptions.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/ReferenceTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeNode.h"
#include "ts/resolvers/ResolverSupport.h"
#include "utils/StringEscapeHelper.h"

namespace korvane::ts::resolvers {

namespace ast = parser::ast;

// ---- passing on ----

PassThroughTypeResolver& PassThroughTypeResolver::instance() {
  // A local static is initialised once even when several threads arrive together. Sharing it
  // between graphs works because the resolver has no fields; adding mutable state here would break
  // that.
  static PassThroughTypeResolver one;
  return one;
}

TarnelType* PassThroughTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  return operandType(node, 0);
}

TarnelType* PassThroughWithDocs::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  TarnelType* passed = operandType(node, 0);
  // An absent documentation text returns the arriving type itself, not a copy, so the result may
  // be the same object the sender holds.
  if (passed == nullptr || !documentation)
    return passed;
  const parser::location::TarnelLocation& at =
      node.astNode() != nullptr ? node.astNode()->location() : parser::location::TarnelLocation::unknown();
  // The copy comes first because withDocumentation would otherwise mark the sender's own type, and
  // other receivers of that type would see the text too.
  return sdk::copyWithAttributes(passed)->withDocumentation(*documentation, at);
}

// ---- unknown ----

UnknownTypeResolver& UnknownTypeResolver::instance() {
  static UnknownTypeResolver one;
  return one;
}

TarnelType* UnknownTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  // Any is a real answer, unlike null: a pass-through node fed by this one gets a type to forward
  // instead of staying without one.
  return AnyType::create();
}

ErrorAstNodeResolver& ErrorAstNodeResolver::instance() {
  static ErrorAstNodeResolver one;
  return one;
}

TarnelType* ErrorAstNodeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  return AnyType::create();
}

// ---- type expressions and namespaces ----

TarnelType* TypeNodeTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  const auto* expression = ast::dyn_cast<ast::TarnelTypeNode>(node.astNode());
  if (expression == nullptr)
    return nullptr;
  return TypeType::create(TarnelType::apply(*expression, typeReferenceResolver));
}

TarnelType* TarnelNamespaceTypeDirectiveResolver::resolveReturnType(TypeNode& node,
                                                                    TarnelTypeResolutionContext&) {
  UriType* uri = nullptr;
  if (const auto* directive = ast::dyn_cast<ast::NamespaceDirective>(node.astNode())) {
    // uri stays null for a missing URI and for the parser's error placeholder, so the namespace is
    // still created with its prefix and uses of that prefix keep a type.
    if (directive->uri != nullptr && !ast::isa<parser::ErrorAstNode>(directive->uri))
      uri = UriType::create(utils::Text(directive->uri->literalValue()));
  }
  return NamespaceType::create(utils::Text(prefix), uri);
}

// ---- literals ----

StringTypeResolver& StringTypeResolver::instance() {
  static StringTypeResolver one;
  return one;
}

TarnelType* StringTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  const auto* string = ast::dyn_cast<ast::StringNode>(node.astNode());
  if (string == nullptr)
    return nullptr;
  try {
    // The quote character is handed over because decoding depends on it; a string node that
    // records none is decoded as if double-quoted. Only an invalid escape is caught here, so any
    // other exception leaves the resolver.
    return StringType::create(utils::StringEscapeHelper::unescapeString(
        string->value, string->quotedBy().value_or(u'"'), string->location()));
  } catch (const parser::exception::InvalidEscapeException&) {
    // The parse reports a malformed unicode escape; the type keeps the text as written.
    return StringType::create(utils::Text(string->value));
  }
}

NumberTypeResolver& NumberTypeResolver::instance() {
  static NumberTypeResolver one;
  return one;
}

TarnelType* NumberTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  const auto* number = ast::dyn_cast<ast::NumberNode>(node.astNode());
  if (number == nullptr)
    return nullptr;
  return NumberType::create(utils::Text(number->literalValue()));
}

BooleanTypeResolver& BooleanTypeResolver::instance() {
  static BooleanTypeResolver one;
  return one;
}

TarnelType* BooleanTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  const auto* boolean = ast::dyn_cast<ast::BooleanNode>(node.astNode());
  if (boolean == nullptr)
    return nullptr;
  // Any text other than true gives false, so the literal false yields the known value false, not
  // an unknown Boolean. The empty constraints mean that neither branch of a condition made of this
  // literal narrows a variable.
  return BooleanType::create(boolean->literalValue() == u"true", VariableConstraints::createEmpty());
}

UriTypeResolver& UriTypeResolver::instance() {
  static UriTypeResolver one;
  return one;
}

TarnelType* UriTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  const auto* uri = ast::dyn_cast<ast::UriNode>(node.astNode());
  if (uri == nullptr)
    return nullptr;
  return UriType::create(utils::Text(uri->literalValue()));
}

StringInterpolationTypeResolver& StringInterpolationTypeResolver::instance() {
  static StringInterpolationTypeResolver one;
  return one;
}

TarnelType* StringInterpolationTypeResolver::resolveReturnType(TypeNode&, TarnelTypeResolutionContext&) {
  // The parts are not looked at, so even an interpolation made wholly of literals is typed as a
  // plain String.
  return StringType::create();
}

} // namespace korvane::ts::resolvers

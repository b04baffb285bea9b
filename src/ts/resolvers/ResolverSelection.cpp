// The selection of a node's resolver by its tree node's kind (declared with the contract,
// TarnelTypeResolver::apply). Defined here, beside the resolvers it names, so that the contract
// does not depend on them.
#include "grammar/OpIdentifier.h"
#include "parser/ErrorAstNode.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "sdk/selectors/AttributeSelectors.h"
#include "sdk/selectors/ValueSelectors.h"
#include "ts/FlowConstraints.h"
#include "ts/PlainTypes.h"
#include "ts/SourceReference.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeLimits.h"
#include "ts/resolvers/BasicResolvers.h"
#include "ts/resolvers/BranchResolvers.h"
#include "ts/resolvers/FunctionCallNodeResolver.h"
#include "ts/resolvers/FunctionLiteralResolvers.h"
#include "ts/resolvers/HeadTailResolvers.h"
#include "ts/resolvers/ObjectTypeResolver.h"
#include "ts/resolvers/OpNodeTypeResolver.h"
#include "ts/resolvers/OperatorResolvers.h"
#include "ts/resolvers/PatternResolvers.h"
#include "ts/resolvers/PropertyResolvers.h"
#include "ts/resolvers/StructureResolvers.h"
#include "ts/resolvers/UpdateNodeResolver.h"
#include "ts/resolvers/UpdateSelectorResolvers.h"

namespace korvane::ts::resolvers {

namespace ast = parser::ast;

namespace {

// A fixed-type resolver over a type value of its own.
TarnelTypeResolver* fixedTypeResolver(utils::Arena& arena, TarnelType* type) {
  // Made anew on each call, because the resolver holds its type; the shared instances used
  // elsewhere hold nothing of a node.
  return arena.make<LiteralTypeResolver>(type);
}

// The operator rows, by operator identity: `as`, `is` (holding the subject of its left operand),
// `==` and `!=` (holding both subjects, the left one looked up first), every other operator typed
// through its definition.
TarnelTypeResolver* selectOperatorResolver(const ast::OpNode& op,
                                           const scope::ScopesNavigator& scopesNavigator,
                                           utils::Arena& arena) {
  // Kept as a reference because the rows below compare addresses, not contents. A copied id would
  // match no row, and every operator would end at OpNodeTypeResolver.
  const grammar::OpIdentifier& id = op.opId();
  // Null for a unary operator. The subjects below then stay null, which the equality resolvers
  // read as an operand that names none.
  const auto* binary = ast::dyn_cast<ast::BinaryOpNode>(&op);
  if (&id == &grammar::AsOpId)
    return &AsTypeResolver::instance();
  if (&id == &grammar::IsOpId) {
    // Only the left operand is looked up: in `x is T` the right one is a type expression and has
    // no subject to narrow.
    const SourceReference* subject =
        binary != nullptr ? SourceReference::apply(binary->lhs, scopesNavigator, arena) : nullptr;
    return arena.make<IsTypeResolver>(subject);
  }
  // Both operators need the same two subjects, so they share the lookup and part only at the
  // resolver that is made.
  if (&id == &grammar::EqOpId || &id == &grammar::NotEqOpId) {
    const SourceReference* refLhs = nullptr;
    const SourceReference* refRhs = nullptr;
    if (binary != nullptr) {
      // In `x == 1` the left lookup gives the subject of x and the right one gives null, as a
      // literal names no subject; constraints then come from the left side only.
      refLhs = SourceReference::apply(binary->lhs, scopesNavigator, arena);
      refRhs = SourceReference::apply(binary->rhs, scopesNavigator, arena);
    }
    if (&id == &grammar::EqOpId)
      return arena.make<EqTypeResolver>(refLhs, refRhs);
    return arena.make<NotEqTypeResolver>(refLhs, refRhs);
  }
  // The fallback takes any other operator, unary or binary. One without a row here is therefore
  // not rejected at selection and never reaches throwNoResolver.
  return arena.make<OpNodeTypeResolver>(id);
}

// Being noreturn, it can end a path of selectByKind without a return value after it. The absent
// node has its own message because the other one reads the node's kind.
[[noreturn]] void throwNoResolver(const ast::AstNode* node) {
  if (node == nullptr)
    throw TypeInternalError(u"No type resolver for an absent node.");
  throw TypeInternalError(u"No type resolver for a node of kind " +
                          utils::ascii(ast::kindName(node->kind())) + u".");
}

TarnelTypeResolver* selectByKind(const ast::AstNode* node, TarnelTypeReferenceResolver& typeReferenceResolver,
                                 const scope::ScopesNavigator& scopesNavigator,
                                 const ReferenceResolver& referenceResolver, utils::Arena& arena) {
  // Tested first because the switch reads the node's kind.
  if (node == nullptr)
    throwNoResolver(node);
  using K = ast::Kind;
  // Rows match the exact kind, not the class: an error variant of a name has a kind of its own,
  // misses the NameIdentifier row and is caught by the family tests in the default row. Since
  // there is a default, a new kind without a row shows up only when such a node is selected, as a
  // throw, unless it belongs to one of the families.
  switch (node->kind()) {
  // Steps of update paths and the update itself. A `.*name` step holds the single-value selector.
  case K::FieldNameUpdateSelectorNode:
  case K::MultiFieldNameUpdateSelectorNode:
    return arena.make<FieldBasedUpdateSelectorResolver>(sdk::ValueSelectorCustomTypeResolver::instance());
  case K::AttributeNameUpdateSelectorNode:
    return arena.make<FieldBasedUpdateSelectorResolver>(sdk::AttributeSelectorCustomTypeResolver::instance());
  case K::ArrayIndexUpdateSelectorNode:
    return &ArrayIndexUpdateSelectorResolver::instance();
  case K::UpdateNode:
    // The case label has already settled the kind, so the cast cannot meet another node. The
    // resolver is made for this one node and is not shared.
    return arena.make<UpdateNodeResolver>(*ast::cast<ast::UpdateNode>(node));

  // Nodes that pass on what arrives (the error variants of names come with the families below).
  case K::DocumentNode:
  case K::OutputDirective:
  case K::NamespaceNode:
  case K::VariableReferenceNode:
  case K::NameIdentifier:
    return &PassThroughTypeResolver::instance();
  case K::NullUnSafeNode:
    return &NullUnSafeTypeResolver::instance();
  case K::NullSafeNode:
    return &NullSafeTypeResolver::instance();
  case K::UsingNode:
  case K::DoBlockNode:
    return &PassThroughTypeResolver::instance();
  case K::IfNode:
    return &IfElseResolver::instance();
  case K::UnlessNode:
    return &UnlessElseResolver::instance();
  case K::AndNode:
    return &AndTypeResolver::instance();
  case K::OrNode:
    return &OrTypeResolver::instance();

  // The other error placeholders come with the families below.
  case K::UndefinedExpressionNode:
    // This row comes before the family tests, so an undefined expression is typed as Nothing and
    // does not go to ErrorAstNodeResolver.
    return fixedTypeResolver(arena, NothingType::create());
  case K::FunctionNode:
    // Made per node because it is handed the two reference resolvers of this call. It is the only
    // row that uses referenceResolver.
    return arena.make<FunctionTypeResolver>(typeReferenceResolver, referenceResolver);
  case K::OverloadedFunctionNode:
    return &OverloadedFunctionTypeResolver::instance();
  case K::FunctionCallNode:
    return &FunctionCallNodeResolver::instance();
  case K::StringNode:
    return &StringTypeResolver::instance();
  case K::LocalDateNode:
    // For this and the other fixed rows the kind alone decides the type: whatever date the literal
    // holds, the answer is LocalDate.
    return fixedTypeResolver(arena, LocalDateType::create());
  case K::DateTimeNode:
    return fixedTypeResolver(arena, DateTimeType::create());
  case K::LocalDateTimeNode:
    return fixedTypeResolver(arena, LocalDateTimeType::create());
  case K::TimeNode:
    return fixedTypeResolver(arena, TimeType::create());
  case K::LocalTimeNode:
    return fixedTypeResolver(arena, LocalTimeType::create());
  case K::PeriodNode:
    return fixedTypeResolver(arena, PeriodType::create());
  case K::NumberNode:
    return &NumberTypeResolver::instance();
  case K::BooleanNode:
    return &BooleanTypeResolver::instance();
  case K::UriNode:
    return &UriTypeResolver::instance();
  case K::TimeZoneNode:
    return fixedTypeResolver(arena, TimeZoneType::create());
  case K::RegexNode:
    return fixedTypeResolver(arena, RegexType::create());
  case K::NullNode:
    return fixedTypeResolver(arena, NullType::create());
  case K::ExistsSelectorNode:
    // The literal is left out because the outcome is not known beforehand, and the constraints are
    // empty, so an existence test narrows no variable, whether it turns out true or false.
    return fixedTypeResolver(arena, BooleanType::create(std::nullopt, VariableConstraints::createEmpty()));
  case K::DefaultNode:
    return &DefaultTypeResolver::instance();
  case K::ConditionalNode:
    return &ConditionalTypeResolver::instance();
  case K::BinaryOpNode:
  case K::UnaryOpNode:
    // `and`, `or` and `default` do not come this way, as their nodes have kinds and rows of their
    // own. The cast goes to the common base of both operator kinds, and the callee tells binary
    // from unary.
    return selectOperatorResolver(*ast::cast<ast::OpNode>(node), scopesNavigator, arena);
  case K::ObjectNode:
    return &ObjectTypeResolver::instance();
  case K::NameValuePairNode:
    return &NameValuePairTypeResolver::instance();
  case K::KeyValuePairNode:
    return &KeyValuePairTypeResolver::instance();
  // Static and dynamic names share one resolver, as do static and dynamic keys below, so a change
  // to either resolver affects both forms.
  case K::NameNode:
  case K::DynamicNameNode:
    return &NameTypeResolver::instance();
  case K::KeyNode:
  case K::DynamicKeyNode:
    return &KeyTypeResolver::instance();
  case K::ArrayNode:
    return &ArrayTypeResolver::instance();
  case K::HeadTailArrayNode:
    return &HeadTailArrayTypeResolver::instance();
  case K::HeadTailObjectNode:
    return &HeadTailObjectTypeResolver::instance();
  case K::PatternMatcherNode:
    return &PatternMatcherTypeResolver::instance();
  // The nine pattern rows from here on use shared instances: whatever a pattern needs comes in
  // over its edges, so nothing is bound to the resolver at selection.
  case K::TypePatternNode:
    return &TypePatternTypeResolver::instance();
  case K::RegexPatternNode:
    return &RegexPatternTypeResolver::instance();
  case K::LiteralPatternNode:
    return &LiteralPatternTypeResolver::instance();
  case K::ExpressionPatternNode:
    return &ExpressionPatternTypeResolver::instance();
  case K::DefaultPatternNode:
    return &DefaultPatternTypeResolver::instance();
  case K::EmptyArrayPatternNode:
    return &EmptyArrayPatternTypeResolver::instance();
  case K::EmptyObjectPatternNode:
    return &EmptyObjectPatternTypeResolver::instance();
  case K::DeconstructArrayPatternNode:
    return &DeconstructArrayPatternTypeResolver::instance();
  case K::DeconstructObjectPatternNode:
    return &DeconstructObjectPatternTypeResolver::instance();
  case K::StringInterpolationNode:
    return &StringInterpolationTypeResolver::instance();
  // The braces are needed for the local `prefix`: without them the later labels would jump past
  // its initialization, which C++ does not allow.
  case K::NamespaceDirective: {
    const ast::NameIdentifier* prefix = ast::cast<ast::NamespaceDirective>(node)->prefix;
    // A directive without a prefix still gets a resolver, with an empty view. The name is passed
    // as a view, so its text is not copied here.
    return arena.make<TarnelNamespaceTypeDirectiveResolver>(prefix != nullptr ? prefix->name.view()
                                                                              : utils::TextView());
  }
  case K::SchemaNode:
    // A schema is typed like an object because SchemePropertyResolver already turns its members
    // into key-value pairs, the form an object's properties have.
    return &ObjectTypeResolver::instance();
  case K::SchemaPropertyNode:
    return &SchemePropertyResolver::instance();

  // Changing the order of the tests changes the answer for nodes of two families: an invalid name
  // is both a name and an error placeholder, and passes its input on only because names are tested
  // first.
  default:
    // The family rows, in this order: every name (an invalid or missing name still stands for its
    // value, so it passes on what arrives); every other error placeholder (a missing URI, key
    // selector or schema too, which are also URI, name and schema nodes but kinds of their own);
    // every node of a type expression.
    if (ast::isa<ast::NameIdentifier>(node))
      return &PassThroughTypeResolver::instance();
    if (ast::isa<parser::ErrorAstNode>(node))
      return &ErrorAstNodeResolver::instance();
    // Made per node because it is handed this call's type reference resolver, unlike the two
    // shared instances above.
    if (ast::isa<ast::TarnelTypeNode>(node))
      return arena.make<TypeNodeTypeResolver>(typeReferenceResolver);
    throwNoResolver(node);
  }
}

} // namespace
} // namespace korvane::ts::resolvers

namespace korvane::ts {

// Every path ends in a resolver or a TypeInternalError, so callers need no null test. The result
// is either a process-wide instance or an object in `arena`; callers must not delete it, nor use
// it after the arena is gone.
TarnelTypeResolver* TarnelTypeResolver::apply(const parser::ast::AstNode* node,
                                              TarnelTypeReferenceResolver& typeReferenceResolver,
                                              const scope::ScopesNavigator& scopesNavigator,
                                              const ReferenceResolver& referenceResolver,
                                              utils::Arena& arena) {
  return resolvers::selectByKind(node, typeReferenceResolver, scopesNavigator, referenceResolver, arena);
}

} // namespace korvane::ts

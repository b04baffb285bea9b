/*
 * Builds the types of attributes and schema properties from a name on the NAME edge and a value in
 * operand 0. Both resolvers give null until the two are typed, and both read from the tree node
 * whether the member is optional. A schema property's name first passes through schemaPropertyName
 * and is then wrapped in a key without attributes.
 */
#include "ts/resolvers/PropertyResolvers.h"

#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeStore.h"
#include "ts/EdgeLabels.h"
#include "ts/TypeNode.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

namespace ast = parser::ast;

namespace {

// The key name a schema property's name type gives.
TarnelType* schemaPropertyName(TarnelType* name) {
  if (isa<NameType>(name))
    return name;
  const auto* text = dyn_cast<StringType>(name);
  // A String without a literal value, as from an interpolated name, is known only at run time, so
  // the key gets a Name without a QName.
  if (text == nullptr || !text->value)
    return NameType::create();
  // The QName is handed on by pointer, so it is made in the current store's arena and not on the
  // stack.
  const ast::QName* qname = TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<ast::QName>(*text->value, std::nullopt); });
  return NameType::create(qname);
}

} // namespace

NameValuePairTypeResolver& NameValuePairTypeResolver::instance() {
  static NameValuePairTypeResolver resolver;
  return resolver;
}
TarnelType* NameValuePairTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  TarnelType* name = labelledType(node, EdgeLabels::NAME);
  TarnelType* value = operandType(node, 0);
  if (name == nullptr || value == nullptr)
    return nullptr;
  // Without a tree node, or with one of another kind, `pair` stays null and the member counts as
  // not optional.
  const auto* pair =
      node.astNode() != nullptr ? ast::dyn_cast<ast::NameValuePairNode>(node.astNode()) : nullptr;
  return NameValuePairType::create(name, value, pair != nullptr && pair->cond != nullptr);
}

SchemePropertyResolver& SchemePropertyResolver::instance() {
  static SchemePropertyResolver resolver;
  return resolver;
}
TarnelType* SchemePropertyResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext&) {
  TarnelType* name = labelledType(node, EdgeLabels::NAME);
  TarnelType* value = operandType(node, 0);
  if (name == nullptr || value == nullptr)
    return nullptr;
  const auto* property =
      node.astNode() != nullptr ? ast::dyn_cast<ast::SchemaPropertyNode>(node.astNode()) : nullptr;
  // The last two arguments are the optional and the repeated flag.
  return KeyValuePairType::create(KeyType::create(schemaPropertyName(name), {}),
                                  sdk::copyWithAttributes(value),
                                  property != nullptr && property->condition != nullptr, false);
}

} // namespace korvane::ts::resolvers

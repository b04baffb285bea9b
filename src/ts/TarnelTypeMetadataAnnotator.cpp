/*
 * Walks the value nodes of a schema recursively and builds a matching tree of metadata values,
 * which annotate() attaches to the result type under each property's name. The kind tests in
 * generateMetadataValue() run in order and the first match decides, with an unknown value as the
 * fallback. The type-reference resolver is optional and matters only for variable references.
 */
#include "ts/TarnelTypeMetadataAnnotator.h"

#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/exception/Exceptions.h"
#include "scope/ScopesNavigator.h"
#include "ts/ReferenceTypes.h"
#include "ts/SystemTarnelTypes.h"
#include "ts/TypeLimits.h"
#include "utils/StringEscapeHelper.h"

namespace korvane::ts {

namespace ast = parser::ast;

namespace {

utils::Text decodedString(const ast::StringNode& node) {
  try {
    // Unescaping follows the quote the node was written with, or a double quote when it records
    // none.
    return utils::StringEscapeHelper::unescapeString(node.value, node.quotedBy().value_or(u'"'),
                                                     node.location());
  } catch (const parser::exception::InvalidEscapeException&) {
    return node.value; // a malformed unicode escape: the text as written
  }
}

} // namespace

void TarnelTypeMetadataAnnotator::annotate() {
  // This tests the schema's properties, not the entries produced: a schema whose names are all
  // something other than plain strings adds nothing and is not marked empty either.
  if (schema_.properties.empty()) {
    result_->markWithEmptyMetadata();
    return;
  }
  for (const ast::SchemaPropertyNode* property : schema_.properties) {
    const auto* name = ast::dyn_cast<ast::StringNode>(property->name);
    if (name == nullptr)
      continue;
    // The name goes in as written; only string values pass through decodedString().
    result_->withMetadata(Metadata::create(name->value, generateMetadataValue(property->value)));
  }
}

const MetadataValue* TarnelTypeMetadataAnnotator::generateMetadataValue(const ast::AstNode* node) const {
  // Each nested array, object or pair recurses into this method, so one guard is alive per level
  // of nesting.
  TypeDepthGuard depth;
  const auto& location = node->location();
  if (const auto* string = ast::dyn_cast<ast::StringNode>(node))
    return LiteralMetadataValue::create(decodedString(*string),
                                        SystemTarnelTypes::getLiteralTypeByNode(node->kind()), location);
  if (node->is(ast::family::LiteralValue))
    return LiteralMetadataValue::create(utils::Text(node->literalValue()),
                                        SystemTarnelTypes::getLiteralTypeByNode(node->kind()), location);
  if (const auto* array = ast::dyn_cast<ast::ArrayNode>(node)) {
    MetadataValueList elements;
    elements.reserve(array->elements.size());
    // Unknown elements are kept, so positions hold: [1, x, 3] with x unresolvable still gives
    // three elements, the middle one unknown.
    for (const ast::AstNode* element : array->elements)
      elements.push_back(generateMetadataValue(element));
    return ArrayMetadataValue::create(std::move(elements), location);
  }
  if (const auto* object = ast::dyn_cast<ast::ObjectNode>(node)) {
    KeyValuePairMetadataValueList properties;
    // An upper bound, since elements that do not yield a pair are dropped below.
    properties.reserve(object->elements.size());
    for (const ast::AstNode* element : object->elements) {
      // Only pairs belong in an object value: an enclosed object or a conditional element is skipped.
      if (const auto* pair = dyn_cast<KeyValuePairMetadataValue>(generateMetadataValue(element)))
        properties.push_back(pair);
    }
    return ObjectMetadataValue::create(std::move(properties), location);
  }
  if (const auto* pair = ast::dyn_cast<ast::KeyValuePairNode>(node)) {
    const auto* key = ast::dyn_cast<ast::KeyNode>(pair->key);
    const auto* keyName = key != nullptr ? ast::dyn_cast<ast::StringNode>(key->keyName) : nullptr;
    // A key that is not a plain string is named "unknown", so several such pairs in one object
    // share that name.
    return KeyValuePairMetadataValue::create(keyName != nullptr ? keyName->value : utils::Text(u"unknown"),
                                             generateMetadataValue(pair->value), location);
  }
  if (const auto* reference = ast::dyn_cast<ast::VariableReferenceNode>(node)) {
    // Without a resolver or its navigator no lookup is possible, and the reference becomes unknown
    // just like a name that does not resolve.
    const scope::ScopesNavigator* navigator =
        typeReferenceResolver_ != nullptr ? typeReferenceResolver_->scopesNavigator() : nullptr;
    if (navigator != nullptr) {
      if (auto resolved = navigator->resolveVariable(*reference->variable))
        return VariableReferenceMetadataValue::create(resolved->fqnReferenceName(), location);
    }
    return UnknownMetadataValue::create(location);
  }
  return UnknownMetadataValue::create(location);
}

} // namespace korvane::ts

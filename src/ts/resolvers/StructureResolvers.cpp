/*
 * Computes the types of array literals, names, keys, key-value pairs and match from the types on
 * their nodes' incoming edges. A null result means that the inputs don't yet suffice, which is
 * kept apart from real results such as a name without a QName. Keys and names share nameOf, so
 * both read a written, prefixed or computed name by the same rules. Types built here are new
 * objects, and the input types are left unchanged.
 */
#include "ts/resolvers/StructureResolvers.h"

#include <optional>
#include <vector>

#include "parser/ast/AstNode.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "sdk/selectors/BaseValueSelectorCustomTypeResolver.h"
#include "ts/EdgeLabels.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeHelper.h"
#include "ts/TypeNode.h"
#include "ts/TypeStore.h"
#include "ts/resolvers/ResolverSupport.h"

namespace korvane::ts::resolvers {

namespace {

// The attributes one input of a key contributes, appended to `out`.
void gatherAttributes(TarnelType* input, AttributeList& out) {
  // A reference to an attribute or object counts like its target; a reference cycle comes back as
  // it is, matches neither cast below and adds nothing.
  TarnelType* type = followReferences(input);
  if (auto* attribute = dyn_cast<NameValuePairType>(type)) {
    out.push_back(attribute);
    return;
  }
  const auto* object = dyn_cast<ObjectType>(type);
  if (object == nullptr)
    return;
  // The property's key is tested as it stands, without following references, so a property whose
  // key is not directly a KeyType is skipped.
  for (const KeyValuePairType* property : object->properties)
    if (const auto* key = dyn_cast<KeyType>(property->key))
      out.push_back(NameValuePairType::create(key->name, property->value, false));
}

} // namespace

// ---- arrays ----

ArrayTypeResolver& ArrayTypeResolver::instance() {
  static ArrayTypeResolver resolver;
  return resolver;
}

TarnelType* ArrayTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) {
  TypeList elements;
  if (!operandTypes(node, elements))
    return nullptr;
  // operandTypes succeeds on a literal without elements, so this case is settled before unify and
  // unify sees at least one type.
  if (elements.empty())
    return ArrayType::create(NothingType::create());
  return ArrayType::create(typeHelperOf(context).unify(elements));
}

// ---- names and keys ----

NameTypeResolver& NameTypeResolver::instance() {
  static NameTypeResolver resolver;
  return resolver;
}

// Parts are told apart by kind, not position: the first String with a literal and the first
// Namespace with a URI win, and later ones are ignored. A Name ends the search at once, even after
// a String. For example, [String "id", Namespace with URI u] gives id in u, while a String without
// a literal gives the null name.
TarnelType* NameTypeResolver::nameOf(std::span<TarnelType* const> parts) {
  const utils::Text* local = nullptr;
  const utils::Text* ns = nullptr;
  for (TarnelType* part : parts) {
    TarnelType* type = followReferences(part);
    if (isa<NameType>(type))
      return type;
    if (const auto* text = dyn_cast<StringType>(type); text != nullptr && local == nullptr && text->value)
      local = &*text->value;
    else if (const auto* prefix = dyn_cast<NamespaceType>(type);
             prefix != nullptr && ns == nullptr && prefix->ns != nullptr && prefix->ns->value)
      ns = &*prefix->ns->value;
  }
  // Without a local name, a URI found on the way is dropped.
  if (local == nullptr)
    return NameType::create(nullptr);
  std::optional<utils::Text> uri;
  if (ns != nullptr)
    uri = *ns;
  // NameType::create is handed a pointer, so the QName is made in the current store's arena
  // instead of on this stack frame; a store must therefore be current here.
  const parser::ast::QName* name = TypeStoreScope::currentStore().withArena(
      [&](utils::Arena& arena) { return arena.make<parser::ast::QName>(*local, std::move(uri)); });
  return NameType::create(name);
}

TarnelType* NameTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& /*context*/) {
  TypeList parts;
  if (!operandTypes(node, parts))
    return nullptr;
  return nameOf(parts);
}

KeyTypeResolver& KeyTypeResolver::instance() {
  static KeyTypeResolver resolver;
  return resolver;
}

TarnelType* KeyTypeResolver::resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& /*context*/) {
  TypeList parts;
  AttributeList attributes;
  for (const Edge* edge : node.incomingEdges()) {
    // Tested before the label, so an untyped edge of any label holds the key back, even one that
    // feeds neither the name nor the attributes.
    if (!edge->hasIncomingType())
      return nullptr;
    if (!edge->hasLabel())
      gatherAttributes(edge->incomingTypeOrNull(), attributes);
    else if (edge->hasLabel(EdgeLabels::NAME))
      parts.push_back(edge->incomingTypeOrNull());
  }
  return KeyType::create(NameTypeResolver::nameOf(parts), std::move(attributes));
}

// ---- key-value pairs ----

KeyValuePairTypeResolver& KeyValuePairTypeResolver::instance() {
  static KeyValuePairTypeResolver resolver;
  return resolver;
}

TarnelType* KeyValuePairTypeResolver::resolveReturnType(TypeNode& node,
                                                        TarnelTypeResolutionContext& /*context*/) {
  TarnelType* key = operandType(node, 0);
  TarnelType* value = operandType(node, 1);
  if (key == nullptr || value == nullptr)
    return nullptr;
  // Only the presence of a third operand counts, and its type is not waited for: [key, value,
  // condition] gives an optional pair even while the condition is untyped.
  const bool conditional = operandEdge(node, 2) != nullptr;
  auto* pair = KeyValuePairType::create(key, sdk::copyWithAttributes(value), conditional, false);
  if (node.astNode() != nullptr)
    if (const parser::ast::CommentNode* documentation = node.astNode()->tarnelDoc())
      pair->withDocumentation(documentation->literalValue(), documentation->location());
  return pair;
}

// ---- match ----

PatternMatcherTypeResolver& PatternMatcherTypeResolver::instance() {
  static PatternMatcherTypeResolver resolver;
  return resolver;
}

TarnelType* PatternMatcherTypeResolver::resolveReturnType(TypeNode& node,
                                                          TarnelTypeResolutionContext& context) {
  TypeList cases;
  // Unlike array elements, untyped cases are skipped: with three cases, one still untyped, the
  // union covers the other two.
  for (const Edge* edge : node.incomingEdges())
    if (edge->hasLabel(EdgeLabels::CASE_EXPRESSION) && edge->hasIncomingType())
      cases.push_back(edge->incomingTypeOrNull());
  if (cases.empty())
    return nullptr;
  return typeHelperOf(context).unify(cases);
}

} // namespace korvane::ts::resolvers

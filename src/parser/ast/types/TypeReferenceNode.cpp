/*
 * Builds shallow copies of type references and selectors, and lists a reference's parts for tree
 * walks, comparison and field strings.
 */
#include "parser/ast/types/TypeReferenceNode.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

void TypeReferenceNode::appendChildren(NodeList& out) const {
  out.push_back(variable);
  if (typeArguments)
    pushAll(out, *typeArguments);
  appendSchemas(out);
}

TarnelTypeNode* TypeReferenceNode::copyFields(utils::Arena& arena) const {
  // The argument nodes are shared, but the optional holding their list belongs to the copy, so
  // setting it there leaves this node unchanged.
  return arena.make<TypeReferenceNode>(variable, typeArguments, maybeSchema, maybeTypeSchema);
}

bool TypeReferenceNode::shallowEquals(const AstNode& other) const {
  const auto& o = static_cast<const TypeReferenceNode&>(other);
  // Presence is compared first, so the other list's size is read only when both exist; absent and
  // empty differ, matching shallowHash's 0 and 1.
  return typeArguments.has_value() == o.typeArguments.has_value() &&
         (!typeArguments || typeArguments->size() == o.typeArguments->size()) && sameSchemaPresence(o);
}

void TypeReferenceNode::appendFieldNodes(std::vector<const AstNode*>& out) const {
  out.push_back(variable);
  if (typeArguments)
    out.insert(out.end(), typeArguments->begin(), typeArguments->end());
  appendSchemaFields(out);
}

void TypeReferenceNode::appendFieldStrings(std::vector<utils::Text>& out, int depth) const {
  out.push_back(fieldString(variable, depth));
  out.push_back(typeArguments ? listFieldString(*typeArguments, depth) : utils::Text(u"None"));
  appendSchemaStrings(out, depth);
}

TarnelTypeNode* TypeSelectorNode::copyFields(utils::Arena& arena) const {
  return arena.make<TypeSelectorNode>(selector, tarnelTypeNode, maybeSchema, maybeTypeSchema);
}

} // namespace korvane::parser::ast

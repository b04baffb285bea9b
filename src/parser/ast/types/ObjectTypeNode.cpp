/*
 * Deep-copies object types in two steps that doClone drives: copyFields builds a node still
 * pointing at the original's members, then replaceOwnedMembers swaps those pointers for copies.
 */
#include "parser/ast/types/ObjectTypeNode.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

TarnelTypeNode* NameTypeNode::copyFields(utils::Arena& arena) const {
  // Names have no second step, so the copy keeps pointing at the same namespace node.
  return arena.makeExactly<NameTypeNode>(localName, ns);
}

TarnelTypeNode* NameValueTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<NameValueTypeNode>(name, value, optional);
}

void NameValueTypeNode::replaceOwnedMembers(MemberCopier& copier) {
  // A copy keeps its source's kind, so casting back from the base type holds.
  name = cast<NameTypeNode>(copier.copy(name));
  value = copier.copy(value);
}

TarnelTypeNode* KeyTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<KeyTypeNode>(name, attrs);
}

void KeyTypeNode::replaceOwnedMembers(MemberCopier& copier) {
  name = cast<NameTypeNode>(copier.copy(name));
  for (TarnelTypeNode*& attr : attrs)
    attr = copier.copy(attr);
}

TarnelTypeNode* KeyValueTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<KeyValueTypeNode>(key, value, repeated, optional);
}

void KeyValueTypeNode::replaceOwnedMembers(MemberCopier& copier) {
  key = copier.copy(key);
  value = copier.copy(value);
}

TarnelTypeNode* ObjectTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<ObjectTypeNode>(properties, maybeSchema, maybeTypeSchema, close, ordered);
}

void ObjectTypeNode::replaceOwnedMembers(MemberCopier& copier) {
  // Iterating by reference stores each copy in this node's list; the schemas bypass the copier and
  // stay shared.
  for (TarnelTypeNode*& property : properties)
    property = copier.copy(property);
}

} // namespace korvane::parser::ast

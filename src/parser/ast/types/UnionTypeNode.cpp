/*
 * Builds the field-sharing copies of unions, intersections and literal types; for the first two,
 * replaceOwnedMembers then copies the members.
 */
#include "parser/ast/types/UnionTypeNode.h"

#include "parser/ast/types/LiteralTypeNode.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {

TarnelTypeNode* UnionTypeNode::copyFields(utils::Arena& arena) const {
  // The copy needs its own list, because replaceOwnedMembers overwrites the elements in place.
  return arena.make<UnionTypeNode>(of, maybeSchema, maybeTypeSchema);
}

TarnelTypeNode* IntersectionTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<IntersectionTypeNode>(of, maybeSchema, maybeTypeSchema);
}

TarnelTypeNode* LiteralTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<LiteralTypeNode>(value, maybeSchema, maybeTypeSchema);
}

} // namespace korvane::parser::ast

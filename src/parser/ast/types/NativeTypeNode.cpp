/*
 * Copies the two type nodes into the given arena; a NativeTypeNode copy points to the same
 * asSchema.
 */
#include "parser/ast/types/NativeTypeNode.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

TarnelTypeNode* NativeTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<NativeTypeNode>(typeId, asSchema);
}

TarnelTypeNode* DynamicReturnTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<DynamicReturnTypeNode>();
}

} // namespace korvane::parser::ast

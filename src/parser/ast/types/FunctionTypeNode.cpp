/*
 * Makes shallow copies of function type nodes: new nodes that point to the same names, types and
 * schemas.
 */
#include "parser/ast/types/FunctionTypeNode.h"

#include "utils/Arena.h"

namespace korvane::parser::ast {

TarnelTypeNode* FunctionParameterTypeNode::copyFields(utils::Arena& arena) const {
  return arena.make<FunctionParameterTypeNode>(name, valueType, optional);
}

TarnelTypeNode* FunctionTypeNode::copyFields(utils::Arena& arena) const {
  // The copy gets its own args sequence over the same parameter nodes.
  return arena.make<FunctionTypeNode>(args, returnType, maybeSchema, maybeTypeSchema);
}

TarnelTypeNode* TypeParameterNode::copyFields(utils::Arena& arena) const {
  return arena.make<TypeParameterNode>(name, base);
}

} // namespace korvane::parser::ast

// The resolver of an operator node that no rule of its own types (arithmetic, shifts, comparisons,
// the selection steps, `not`, unary minus, ...): the operator is typed as a call of its definition
// among the system's function definitions, with the operand types as the arguments, through call
// typing (FunctionCallNodeResolver::resolveReturnType). Operands that fit no overload fail the call
// like any call, with its messages on the node.
//
// Inputs of the operator node: the operands on unlabelled edges, in the order of the tree node's
// children (left operand first). The answer is none while an operand has no type, and none for an
// operator without a definition.
//
// Made for one node; holds only the operator's identity (a process-wide constant). Lives in the
// graph's arena, trivially destructible.
#pragma once

#include "ts/TarnelTypeResolver.h"

namespace korvane::grammar {
class OpIdentifier;
}

namespace korvane::ts::resolvers {

class OpNodeTypeResolver final : public TarnelTypeResolver {
 public:
  explicit OpNodeTypeResolver(const grammar::OpIdentifier& opIdentifier) : opIdentifier(opIdentifier) {}

  TarnelType* resolveReturnType(TypeNode& node, TarnelTypeResolutionContext& context) override;

  const grammar::OpIdentifier& opIdentifier;
};

} // namespace korvane::ts::resolvers

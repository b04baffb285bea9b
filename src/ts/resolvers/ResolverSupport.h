// Small pieces the node resolvers share: the type helper in force, the operands of a node and its
// labelled inputs.
#pragma once

#include <cstddef>
#include <vector>

namespace korvane::ts {
class Edge;
class EdgeLabel;
class TarnelType;
class TarnelTypeResolutionContext;
class TypeHelper;
class TypeNode;
} // namespace korvane::ts

namespace korvane::ts::resolvers {

// The type helper of the current frame's parsing context; the shared helper outside a frame or
// without a parsing context.
const TypeHelper& typeHelperOf(const TarnelTypeResolutionContext& context);

// The type a reference stands for (resolveReferenceChain); the type itself when it is no
// reference, or when its chain comes back to itself (an alias cycle, which no kind test matches).
TarnelType* followReferences(TarnelType* type);

// The node's `index`-th unlabelled incoming edge (from 0), in edge order: the operands of the
// node kinds whose inputs arrive in child order without a label. Null when there are fewer.
Edge* operandEdge(const TypeNode& node, size_t index);
// The type on that edge; null without the edge or before a type arrived.
TarnelType* operandType(const TypeNode& node, size_t index);
// The types of all the node's unlabelled incoming edges in edge order, appended to `out`; false
// (with `out` partly filled) as soon as one has no type yet.
bool operandTypes(const TypeNode& node, std::vector<TarnelType*>& out);

// The type on the node's first incoming edge labelled `label`; null without such an edge or before
// a type arrived (where TypeNode::incomingType fails).
TarnelType* labelledType(const TypeNode& node, const EdgeLabel& label);

} // namespace korvane::ts::resolvers

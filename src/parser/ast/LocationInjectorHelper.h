// Gives every node of a tree the compiler built itself a synthetic location: the nodes are
// numbered depth-first, children in their order, and each node spans from its own number to one
// past the end of its last child. A synthetic location is marked extended; its positions have line
// and column -1, so its snippet reads "Unknown location", and their line text is the node printed
// back as source (printed on request, never while numbering).
//
// Frozen nodes (those of a published module tree, which every request shares) are numbered like
// the others but never written: they keep the location they have.
#pragma once

#include <cstdint>

namespace korvane::utils {
class Arena;
}

namespace korvane::parser::ast {

class AstNode;
class NodeSourcePrinter;

namespace LocationInjectorHelper {

// Numbers the subtree from `index` and returns the end index of `node`: a leaf numbered from 7
// spans 7..8 and returns 8; a node with two leaf children numbered from 0 spans 0..5 (children 1..2
// and 3..4) and returns 5. Each node keeps the resource name of its stored location ("anonymous"
// when it had none). The new locations live in `arena`; `printer` may be null (empty line text).
int32_t injectPosition(utils::Arena& arena, AstNode* node, int32_t index, const NodeSourcePrinter* printer);

} // namespace LocationInjectorHelper
} // namespace korvane::parser::ast

// Type graphs as text in the dot language of Graphviz, for inspecting how types flowed. Each graph
// is a cluster of its type nodes, each labelled after its syntax-tree node; the edges follow
// outside the clusters, each labelled at its tail with the type that last flowed along it, and
// drawn red when that type failed the edge's expected type and was not coerced.
//
// The dump reads the graphs as they are and changes nothing; it never fails (long type texts are
// shortened, deep types print "..." through the type printer's own cap). Stateless: any thread may
// dump graphs that no run is changing.
#pragma once

#include <cstdint>
#include <span>

#include "utils/Text.h"

namespace korvane::codegen {
class StringCodeWriter;
}
namespace korvane::ts {
class Edge;
class TypeGraph;
class TypeNode;
} // namespace korvane::ts

namespace korvane::utils {

namespace DataGraphDotEmitter {

// The longest type text shown whole on an edge; a longer one shows its first and last 20
// characters around "...".
inline constexpr int32_t MAX_LABEL_LENGTH = 40;

struct Entry {
  const ts::TypeGraph* graph;
  Text title;
  int32_t clusterNumber;
};

// A cluster for each entry in order, then the edges of each entry's graph in the same order, at
// the level the clusters began (outside every cluster).
void print(codegen::StringCodeWriter& writer, std::span<const Entry> entries);
// One line per node of the graph, in list order (sub-graphs are not visited).
void printNodes(codegen::StringCodeWriter& writer, const ts::TypeGraph& graph);
// One line per outgoing edge of each node of the graph, in list order: an edge is printed with its
// source's graph, wherever its target lies.
void printEdges(codegen::StringCodeWriter& writer, const ts::TypeGraph& graph);

// The text a node line shows for the node: "Retyper(" variable ", " branch ")" for a retyper;
// else the tree node's class name, with the operator's name, the identifier's name, the literal
// text or the read variable's name in parentheses where the tree node has one.
Text label(const ts::TypeNode& node);
// The type's text (shortened past MAX_LABEL_LENGTH) once a type has flowed; else "Not Defined"
// for an unlabelled edge and "[" label name "]" for a labelled one.
Text label(const ts::Edge& edge);

// The whole document of a graph: "digraph G {", the graph and below it its sub-graphs (depth
// first, each after its parent), clusters numbered from 0 in that order, then every edge line,
// and "}". Written with an indentation of 2, clusters beginning at level 1. The root's title is
// "TypeGraph", a sub-graph's "SubGraph" and its cluster number.
Text toDot(const ts::TypeGraph& graph);

} // namespace DataGraphDotEmitter
} // namespace korvane::utils

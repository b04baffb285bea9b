/*
 * Flattens a tree of type graphs into a list of entries, then writes that list as dot text in two
 * passes, nodes first and edges second. Both passes write to one shared writer, whose indentation
 * level carries the nesting, so each indent needs its dedent. Node and edge lines meet only
 * through the node number, which serves as the dot identifier in both. Label text is built
 * unescaped and passes through the quote replacement just before it is placed between double
 * quotes.
 */
#include "utils/DataGraphDotEmitter.h"

#include <vector>

#include "codegen/StringCodeWriter.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "ts/TarnelTypeResolver.h"
#include "ts/TypeGraph.h"
#include "ts/TypeNode.h"
#include "utils/TarnelTypeEmitter.h"
#include "utils/TarnelTypeEmitterConfig.h"

namespace korvane::utils {
namespace DataGraphDotEmitter {

namespace ast = parser::ast;

namespace {

// Names and types only, literal values, constraint blocks, references followed, no metadata.
const TarnelTypeEmitterConfig& edgeLabelConfig() {
  // Built on the first call and shared by every later edge label; the language makes this
  // initialisation safe when several threads arrive at once.
  static const TarnelTypeEmitterConfig config{
      /*prettyPrint*/ false,
      /*nameOnly*/ true,
      /*generateMultiTypes*/ true,
      /*skipMetadataConstraints*/ true,
      /*emptyObjectWithText*/ false,
      /*useLiteralType*/ true,
      /*skipRecursive*/ false,
      /*simplifyTypes*/ false,
      /*printTypeBounds*/ false,
      /*printFunctionConstrains*/ false,
      /*printTypeParamInstanceId*/ true,
      /*printConstrains*/ true,
      /*tarnelTypeMetadataToIgnore*/ {},
      /*skipTarnelTypeMetadata*/ true,
      /*followReference*/ true,
      /*maxDepth*/ std::nullopt,
  };
  return config;
}

// Double quotes become single quotes; nothing else is escaped.
Text quoted(Text text) {
  // Swapping one unit for another keeps the length, so a label already shortened to fit stays that
  // size.
  for (char16_t& c : text)
    if (c == u'"')
      c = u'\'';
  return text;
}

Text number(const ts::TypeNode& node) {
  return toText(static_cast<int64_t>(node.number()));
}

// One line at the writer's level.
void line(codegen::StringCodeWriter& writer, TextView text) {
  writer.printIndent();
  writer.println(text);
}

void printCluster(codegen::StringCodeWriter& writer, const Entry& entry) {
  line(writer, u"subgraph cluster" + toText(entry.clusterNumber) + u" {");
  writer.indent();
  line(writer, u"node [style=filled];");
  printNodes(writer, *entry.graph);
  writer.dedent();
  line(writer, u"label = \"" + quoted(entry.title) + u"\";");
  writer.println(u"}");
}

} // namespace

// Edges wait until every cluster is closed because dot puts a node into the subgraph that mentions
// it: an edge written inside a cluster would pull a target from another graph into it.
void print(codegen::StringCodeWriter& writer, std::span<const Entry> entries) {
  for (const Entry& entry : entries)
    printCluster(writer, entry);
  for (const Entry& entry : entries)
    printEdges(writer, *entry.graph);
}

void printNodes(codegen::StringCodeWriter& writer, const ts::TypeGraph& graph) {
  for (const ts::TypeNode* node : graph.nodes())
    line(writer, number(*node) + u" [label=\"" + quoted(label(*node)) + u"\"];");
}

void printEdges(codegen::StringCodeWriter& writer, const ts::TypeGraph& graph) {
  for (const ts::TypeNode* node : graph.nodes()) {
    for (const ts::Edge* edge : node->outgoingEdges()) {
      // An edge from node 3 to node 7 with no type and no label gives: 3 -> 7[taillabel="Not
      // Defined" labeldistance="1" fontname="times  italic" fontsize = 10  ]; The space after 10
      // keeps a following color attribute apart from the number.
      Text text = number(*edge->source()) + u" -> " + number(*edge->target()) + u"[taillabel=\"" +
                  quoted(label(*edge)) + u"\" labeldistance=\"1\" fontname=\"times  italic\" fontsize = 10 ";
      if (edge->error())
        text += u"color=\"red\"";
      text += u" ];";
      line(writer, text);
    }
  }
}

Text label(const ts::TypeNode& node) {
  const ts::TarnelTypeResolver* resolver = node.typeResolver();
  // Tested before the tree, so a retyper node shows its variable and branch even when it also has
  // a tree node. The kind check is what makes the static_cast valid.
  if (resolver != nullptr && resolver->kind() == ts::TarnelTypeResolver::Kind::Retyper) {
    const auto& retyper = static_cast<const ts::RetyperResolver&>(*resolver);
    // Without a referenced node the name is empty, giving for example "Retyper(, true)".
    const Text variable =
        retyper.ref.referencedNode != nullptr ? retyper.ref.referencedNode->name.str() : Text();
    return u"Retyper(" + variable + u", " + (retyper.branch ? u"true" : u"false") + u")";
  }
  const ast::AstNode* tree = node.astNode();
  if (tree == nullptr)
    return u"None";
  const Text kind = ascii(tree->className());
  if (const auto* op = ast::dyn_cast<ast::OpNode>(tree))
    return kind + u"(" + Text(op->opId().name()) + u")";
  if (const auto* name = ast::dyn_cast<ast::NameIdentifier>(tree))
    return kind + u"(" + name->name.str() + u")";
  if (tree->is(ast::family::LiteralValue))
    return kind + u"(" + Text(tree->literalValue()) + u")";
  if (const auto* read = ast::dyn_cast<ast::VariableReferenceNode>(tree)) {
    return kind + u"(" + (read->variable != nullptr ? read->variable->name.str() : Text()) + u")";
  }
  return kind;
}

Text label(const ts::Edge& edge) {
  if (const ts::TarnelType* type = edge.incomingTypeOrNull()) {
    TarnelTypeEmitter printer(edgeLabelConfig());
    Text text = printer.toString(*type, false);
    constexpr size_t max = MAX_LABEL_LENGTH;
    if (text.size() <= max)
      return text;
    // Only texts of 41 or more units get here, so the two halves of 20 never overlap; the result
    // is 43 units long, slightly over the limit.
    return text.substr(0, max / 2) + u"..." + text.substr(text.size() - max / 2);
  }
  if (!edge.hasLabel())
    return u"Not Defined";
  return u"[" + Text(edge.labelName()) + u"]";
}

Text toDot(const ts::TypeGraph& graph) {
  std::vector<Entry> entries;
  // Depth first, each graph before its sub-graphs in their order: an explicit stack, pushed in
  // reverse.
  std::vector<const ts::TypeGraph*> pending{&graph};
  while (!pending.empty()) {
    const ts::TypeGraph* next = pending.back();
    pending.pop_back();
    // Taken before the push, so the number equals the entry's index and the root gets 0. If the
    // root holds A and B, and A holds C, the numbers are A 1, C 2, B 3.
    const auto number = static_cast<int32_t>(entries.size());
    entries.push_back({next, next == &graph ? Text(u"TypeGraph") : u"SubGraph " + toText(number), number});
    const auto& below = next->subGraphs();
    // The test compares before it decrements, so an empty list is skipped and the unsigned index
    // runs from size - 1 down to 0.
    for (size_t i = below.size(); i-- > 0;)
      pending.push_back(below[i]);
  }
  codegen::StringCodeWriter writer(2);
  writer.println(u"digraph G {");
  writer.indent();
  print(writer, entries);
  writer.dedent();
  writer.println(u"}");
  return writer.toString();
}

} // namespace DataGraphDotEmitter
} // namespace korvane::utils

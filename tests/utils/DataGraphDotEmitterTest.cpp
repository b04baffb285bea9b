/*
 * Checks the DOT text written for type graphs, piece by piece and then whole. The tests build
 * small graphs with the inherited helpers, put types on edges either by sending them directly or
 * by running the graph, and compare the output character for character, spaces included. Edge and
 * node lines are tested alone first, then the clusters of a given list of graphs, and last the
 * complete digraph reached from a root graph. Node numbers are read from the nodes themselves, so
 * the expected texts do not depend on how numbering starts.
 */
#include <string>
#include <vector>

#include "codegen/StringCodeWriter.h"
#include "grammar/OpIdentifier.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/selectors/SelectorNodes.h"
#include "parser/ast/structure/StringNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "scope/Reference.h"
#include "ts/ScalarTypes.h"
#include "ts/FunctionTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeTextSupport.h"
#include "ts/TypeGraphTestSupport.h"
#include "utils/DataGraphDotEmitter.h"

namespace korvane::utils {
namespace {

using test::u16;
using test::u8;
namespace ast = parser::ast;
namespace dot = DataGraphDotEmitter;

// Adds to the inherited graph helpers what the expected texts share: node numbers as text, and the
// long tail that closes an edge line after its label. The tails begin with the quote that ends the
// label, so a test writes only the opening quote and the label's text.
class DotDumpTest : public test::TypeGraphTest {
 protected:
  static std::string n(const ts::TypeNode* node) { return std::to_string(node->number()); }
  // The edge line's fixed tail, without and with the red colour.
  static constexpr const char* kTail = "\" labeldistance=\"1\" fontname=\"times  italic\" fontsize = 10  ];";
  static constexpr const char* kRedTail =
      "\" labeldistance=\"1\" fontname=\"times  italic\" fontsize = 10 color=\"red\" ];";
  // Types sent along edges outside a run.
  void send(ts::Edge* edge, ts::TarnelType* type) {
    // A named local, so that the frame lasts until the type has been propagated; a temporary would
    // be gone before the next statement.
    ts::TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &executor));
    edge->propagateType(type, context);
  }
  // Built from the inherited context, which exists by then because base classes are constructed
  // before members.
  ts::TarnelTypePropagator executor{context};
};

// The limit counts the printed text, quotes included: 38 letters make 40 characters and stay
// whole, 39 make 41 and are cut to the first 20 and last 20 with three dots between. In the second
// case that removes just the b in the middle.
TEST_F(DotDumpTest, EdgeLabelsShowTheTypeShortenedPastFortyCharacters) {
  ts::TypeNode* source = node(passOn());
  ts::TypeNode* target = node(passOn());
  struct Case {
    const char* what;
    ts::TarnelType* type; // null: nothing flowed
    const ts::EdgeLabel* label;
    const char* text;
  };
  // Kept in a variable because the table stores its address, and it must live as long as the edges
  // made from it are printed.
  const ts::EdgeLabel paramA = ts::EdgeLabels::PARAM_TYPE(u"a");
  const Case cases[] = {
      {"38 characters and the quotes: whole", ts::StringType::create(u16(std::string(38, 'a'))), nullptr,
       "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'"},
      {"39 and the quotes: shortened",
       ts::StringType::create(u16(std::string(19, 'a') + "b" + std::string(19, 'c'))), nullptr,
       "'aaaaaaaaaaaaaaaaaaa...ccccccccccccccccccc'"},
      {"nothing flowed, no label", nullptr, nullptr, "Not Defined"},
      {"nothing flowed, a label", nullptr, &paramA, "[PARAM_TYPE-a]"},
      {"a type flowed, whatever the label", ts::StringType::create(), &ts::EdgeLabels::VALUE, "String"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ts::Edge* e = edge(source, target, c.label);
    // Without a type the edge stays as created, and the text falls back to its label, or to "Not
    // Defined" when it has none.
    if (c.type != nullptr)
      send(e, c.type);
    codegen::StringCodeWriter writer(2);
    // Only the source is in the graph, yet the edge is printed: edges are written with the node
    // they leave. All cases share the two nodes, so each pass prints the earlier edges again.
    dot::printEdges(writer, *graph({source}));
    const std::string lines = u8(writer.toString());
    // Takes the newest edge's line. Searching from size - 2 steps over the final newline; in the
    // first pass no other newline exists, and npos + 1 wraps to 0, which selects the whole text.
    const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    EXPECT_EQ(last, n(source) + " -> " + n(target) + "[taillabel=\"" + c.text + kTail + "\n");
  }
}

TEST_F(DotDumpTest, NodeLabelsNameTheTreeNode) {
  auto* x = arena.make<ast::NameIdentifier>(u16("x"));
  auto* read = arena.make<ast::VariableReferenceNode>(x);
  auto* selection = arena.make<ast::BinaryOpNode>(grammar::ValueSelectorOpId, read, read);
  const scope::Reference refX(x, nullptr);
  struct Case {
    const char* what;
    ts::TypeNode* node;
    const char* label;
  };
  // The first and last rows use the same syntax node, so only the resolver can account for their
  // different labels. In the literal, a double quote would end the DOT label early, hence the
  // single quote expected in its place.
  const Case cases[] = {
      {"an operator", node(passOn(), selection), "BinaryOpNode(Value Selector)"},
      {"a name", node(passOn(), x), "NameIdentifier(x)"},
      {"a literal, quotes replaced, backslash kept", node(passOn(), arena.make<ast::StringNode>(u"a\"b\\c")),
       "StringNode(a'b\\c)"},
      {"a read of a variable", node(passOn(), read), "VariableReferenceNode(x)"},
      {"anything else", node(passOn(), arena.make<ast::NullSafeNode>(read)), "NullSafeNode"},
      {"a retyper, even on an operator", node(arena.make<ts::RetyperResolver>(false, refX), selection),
       "Retyper(x, false)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codegen::StringCodeWriter writer(2);
    dot::printNodes(writer, *graph({c.node}));
    EXPECT_EQ(u8(writer.toString()), n(c.node) + " [label=\"" + c.label + "\"];\n");
  }
}

TEST_F(DotDumpTest, ClustersAndEdgesOfListedGraphs) {
  ts::TypeNode* a = node(passOn(), arena.make<ast::NameIdentifier>(u16("a")));
  ts::TypeNode* b = node(passOn(), arena.make<ast::NameIdentifier>(u16("b")));
  ts::TypeNode* hidden = node(passOn(), arena.make<ast::NameIdentifier>(u16("h")));
  ts::TypeGraph* first = graph({a});
  ts::TypeGraph* second = graph({b});
  ts::TypeGraph* empty = graph({});
  graph({hidden}); // not listed
  edge(a, b);
  ts::Edge* failed = edge(b, a, nullptr, ts::StringType::create());
  // The label shows the type that was sent, Object, and not the String the edge expected.
  send(failed, ts::ObjectType::create({}, false, false)); // fails and does not convert: red
  ts::Edge* converted = edge(a, b, nullptr, ts::NumberType::create());
  // The label expected below is 12 without quotes, while a string literal prints with them: the
  // edge shows the converted number.
  send(converted, ts::StringType::create(u"12")); // fails, but its conversion is stored: not red
  // Ends at a listed node but starts at an unlisted one, so no line is expected for it.
  edge(hidden, a);

  codegen::StringCodeWriter writer(2);
  // Starts one level in, where clusters stand inside a digraph's braces; this accounts for the two
  // leading spaces expected below.
  writer.indent();
  const std::vector<dot::Entry> entries{
      {first, u"first \"one\"", 0}, {second, u"second", 1}, {empty, u"empty", 2}};
  dot::print(writer, entries);
  // Edges follow all the clusters and are grouped by the node they leave: both edges of a come
  // before the one from b, although that one was created second. A graph without nodes still gets
  // its cluster and title.
  EXPECT_EQ(u8(writer.toString()), "  subgraph cluster0 {\n"
                                   "    node [style=filled];\n"
                                   "    " +
                                       n(a) +
                                       " [label=\"NameIdentifier(a)\"];\n"
                                       "  label = \"first 'one'\";\n"
                                       "}\n"
                                       "  subgraph cluster1 {\n"
                                       "    node [style=filled];\n"
                                       "    " +
                                       n(b) +
                                       " [label=\"NameIdentifier(b)\"];\n"
                                       "  label = \"second\";\n"
                                       "}\n"
                                       "  subgraph cluster2 {\n"
                                       "    node [style=filled];\n"
                                       "  label = \"empty\";\n"
                                       "}\n"
                                       "  " +
                                       n(a) + " -> " + n(b) + "[taillabel=\"Not Defined" + kTail +
                                       "\n"
                                       "  " +
                                       n(a) + " -> " + n(b) + "[taillabel=\"12" + kTail +
                                       "\n"
                                       "  " +
                                       n(b) + " -> " + n(a) + "[taillabel=\"Object" + kRedTail + "\n");
}

TEST_F(DotDumpTest, AGraphIsDumpedWithItsSubGraphs) {
  ts::TypeNode* top = literal(ts::StringType::create(u"s"), arena.make<ast::NameIdentifier>(u16("top")));
  ts::TypeNode* below = node(passOn(), arena.make<ast::NameIdentifier>(u16("below")));
  edge(top, below);
  // Only this graph is handed to the emitter; the one created next names it as parent and must be
  // found through it.
  ts::TypeGraph* root = graph({top});
  graph({below}, root);
  // Has to come before the dump: the run carries the literal over the edge, and without it there
  // would be no 's' to print.
  run(root);
  EXPECT_EQ(u8(dot::toDot(*root)), "digraph G {\n"
                                   "  subgraph cluster0 {\n"
                                   "    node [style=filled];\n"
                                   "    " +
                                       n(top) +
                                       " [label=\"NameIdentifier(top)\"];\n"
                                       "  label = \"TypeGraph\";\n"
                                       "}\n"
                                       "  subgraph cluster1 {\n"
                                       "    node [style=filled];\n"
                                       "    " +
                                       n(below) +
                                       " [label=\"NameIdentifier(below)\"];\n"
                                       "  label = \"SubGraph 1\";\n"
                                       "}\n"
                                       "  " +
                                       n(top) + " -> " + n(below) + "[taillabel=\"'s'" + kTail +
                                       "\n"
                                       "}\n");
}

// Types the printer cannot print whole still dump, on the stack a host thread may give a compile:
// a type nested past the printer's depth prints "..." where the cut is (here the end of a chain of
// functions each returning the next), and the aliases of a cycle print by name.
TEST_F(DotDumpTest, DeepTypesAndAliasCyclesOnEdgesDump) {
  // The loop wraps outwards: String ends up innermost, and deep is the outermost of 5000
  // functions.
  constexpr int kDepth = 5000;
  ts::TarnelType* deep = ts::StringType::create();
  for (int i = 0; i < kDepth; ++i)
    deep = ts::FunctionType::create({}, {}, deep, {}, std::nullopt, nullptr);
  test::TypeTexts aliases({"A", "C"}, "type A = B\ntype B = A\ntype C = C");
  ts::TypeNode* source = node(passOn(), arena.make<ast::NameIdentifier>(u16("s")));
  ts::TypeNode* target = node(passOn(), arena.make<ast::NameIdentifier>(u16("t")));
  send(edge(source, target), deep);
  send(edge(source, target), aliases.typeOf("A"));
  send(edge(source, target), aliases.typeOf("C"));
  ts::TypeGraph* root = graph({source, target});

  std::string dumped;
  // Only the dump runs here. Its result is an owned string captured by reference, so it can be
  // compared after the callback has returned.
  test::runOnSmallStack([&] {
    ts::TypeStoreScope open(store);
    dumped = u8(dot::toDot(*root));
  });
  auto edgeLine = [&](const char* label) {
    return "  " + n(source) + " -> " + n(target) + "[taillabel=\"" + label + kTail + "\n";
  };
  // The deep type's label is cut twice. The printer ends the chain with its own dots, then the
  // forty-character limit keeps the first 20 characters, "() -> () -> () -> ()", and the last 20,
  // which include those dots. The three edges leave the same node and appear in the order they
  // were created.
  EXPECT_EQ(dumped, "digraph G {\n"
                    "  subgraph cluster0 {\n"
                    "    node [style=filled];\n"
                    "    " +
                        n(source) +
                        " [label=\"NameIdentifier(s)\"];\n"
                        "    " +
                        n(target) +
                        " [label=\"NameIdentifier(t)\"];\n"
                        "  label = \"TypeGraph\";\n"
                        "}\n" +
                        edgeLine("() -> () -> () -> ()...) -> () -> () -> ...") + edgeLine("A") +
                        edgeLine("C") + "}\n");
}

} // namespace
} // namespace korvane::utils

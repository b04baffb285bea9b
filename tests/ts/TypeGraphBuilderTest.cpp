// The graphs the builder makes from scripts of the whole script chain: nodes, their resolvers where
// the builder chooses them, and the edges with their labels and expected types. The resolvers the
// node kinds select do not matter here: the graphs are not propagated, so every node the selection
// would type gets no resolver.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/ObjectNode.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ParsingResult.h"
#include "scope/ScopesNavigator.h"
#include "ts/FunctionTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypePropagator.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeGraph.h"
#include "ts/TypeGraphBuilder.h"
#include "ts/TypeGraphTestSupport.h"
#include "utils/TarnelTypeEmitter.h"

namespace korvane::ts {
namespace {

namespace ast = parser::ast;
using parser::phase::test::LibraryPipeline;
using test::u8;

LibraryPipeline& pipeline() {
  static LibraryPipeline shared;
  return shared;
}

TarnelTypeResolver* noResolver(const ast::AstNode*, TarnelTypeReferenceResolver&,
                               const scope::ScopesNavigator&, const ReferenceResolver&, utils::Arena&) {
  return nullptr;
}

std::string text(const TarnelType* type) {
  if (type == nullptr)
    return "none";
  utils::TarnelTypeEmitter emitter(utils::TarnelTypeEmitter::MESSAGE_CONFIG);
  return u8(emitter.toString(*type, false));
}

// The fixed type of a node with a literal resolver, a function's overloads joined by " & ";
// "none" for any other node.
std::string fixedType(const TypeNode* node) {
  const TarnelTypeResolver* resolver = node != nullptr ? node->typeResolver() : nullptr;
  if (resolver == nullptr || resolver->kind() != TarnelTypeResolver::Kind::Literal)
    return "none";
  const TarnelType* type = static_cast<const LiteralTypeResolver*>(resolver)->tarnelType;
  const auto* function = dyn_cast<FunctionType>(type);
  if (function == nullptr || function->overloads.empty())
    return text(type);
  std::string out;
  for (const FunctionType* overload : function->overloads)
    out += (out.empty() ? "" : " & ") + text(overload);
  return out;
}

// An edge as "source-kind -label-> target-kind", the label left out when there is none.
std::string describe(const Edge* edge) {
  std::string out = edge->source()->astNode()->className();
  if (edge->hasLabel())
    out += " -" + u8(edge->labelName());
  out += "-> ";
  return out + edge->target()->astNode()->className();
}

std::vector<std::string> incoming(const TypeNode* node) {
  std::vector<std::string> out;
  for (const Edge* edge : node->incomingEdges())
    out.push_back(describe(edge));
  return out;
}

class TypeGraphBuilderTest : public test::TypeTest {
 protected:
  struct Built {
    const ast::DocumentNode* document;
    const scope::ScopesNavigator* navigator;
    TypeGraphBuilder* builder;
    TypeGraph* graph;
  };

  Built build(const std::string& script, LibraryPipeline& through = pipeline()) {
    auto result = through.compile(script);
    EXPECT_TRUE(result.hasResult()) << script << "\n" << ::testing::PrintToString(through.messages());
    const auto& scoped = result.getResult();
    const auto* document = ast::cast<ast::DocumentNode>(scoped.astNode);
    auto& builder = builders_.emplace_back(std::make_unique<TypeGraphBuilder>(
        arena, context_, *scoped.scope, nullptr, TypeGraphBuilder::InputTypes{}, nullptr, &noResolver));
    TypeGraph* graph = builder->build(*document);
    return {document, scoped.scope, builder.get(), graph};
  }

  // The nodes of the graph whose tree nodes have the class, in creation order.
  static std::vector<TypeNode*> nodesOf(const TypeGraph& graph, const char* className) {
    std::vector<TypeNode*> out;
    for (TypeNode* node : graph.nodes())
      if (std::string(node->astNode()->className()) == className)
        out.push_back(node);
    return out;
  }

  test::TestParsingContext context_;
  std::vector<std::unique_ptr<TypeGraphBuilder>> builders_;
};

TEST_F(TypeGraphBuilderTest, AFunctionLiteralJoinsItsDeclaredParameterTypesAndDefaultValues) {
  Built built = build("(a: String, b = 1) -> a");
  const auto* function = ast::cast<ast::FunctionNode>(built.document->root);
  TypeNode* literal = built.builder->findNode(function);
  ASSERT_NE(literal, nullptr);
  EXPECT_EQ(incoming(literal),
            (std::vector<std::string>{"NameIdentifier -PARAM_TYPE-a-> FunctionNode",
                                      "NumberNode -b-EdgeLabel(default_value)-> FunctionNode"}));
  const ast::FunctionParameter* a = function->params->paramList[0];
  const ast::FunctionParameter* b = function->params->paramList[1];
  EXPECT_EQ(fixedType(built.builder->findNode(a->variable)), "String");
  EXPECT_EQ(built.builder->findNode(b->variable), nullptr);
  // The body is walked (the read of a joins a's node) but not joined to the literal.
  TypeNode* body = built.builder->findNode(function->body);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(incoming(body), (std::vector<std::string>{"NameIdentifier-> VariableReferenceNode"}));
  EXPECT_TRUE(body->outgoingEdges().empty());
}

TEST_F(TypeGraphBuilderTest, OnlyAWrittenReturnTypeIsJoined) {
  struct Case {
    const char* script;
    std::vector<std::string> edges;
    const char* returnType;
  };
  const Case cases[] = {
      {"fun f(a): ? = a\n---\n1", {}, "none"},
      {"fun f(a): Number = a\n---\n1", {"TypeReferenceNode -return_type-> FunctionNode"}, "Number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Built built = build(c.script);
    const auto* directive = ast::cast<ast::FunctionDirectiveNode>(built.document->header->directives[0]);
    const auto* function = ast::cast<ast::FunctionNode>(directive->literal);
    // The literal as the root of a graph of its own, without argument types.
    TypeGraphBuilder builder(arena, context_, *built.navigator, nullptr, {}, nullptr, &noResolver);
    builder.build(*function, {});
    EXPECT_EQ(incoming(builder.findNode(function)), c.edges);
    EXPECT_EQ(fixedType(builder.findNode(function->returnType)), c.returnType);
  }
}

TEST_F(TypeGraphBuilderTest, ASubGraphBindsTheParametersItHasArgumentTypesFor) {
  Built built = build("(a, b = 1) -> a");
  const auto* function = ast::cast<ast::FunctionNode>(built.document->root);
  TypeGraphBuilder sub(arena, context_, *built.navigator, built.graph, {}, nullptr, &noResolver);
  TarnelType* const arguments[] = {StringType::create()};
  TypeGraph* graph = sub.build(*function, arguments);

  ASSERT_EQ(built.graph->subGraphs().size(), 1u);
  EXPECT_EQ(built.graph->subGraphs()[0], graph);
  EXPECT_EQ(graph->parentGraph(), built.graph);
  const ast::FunctionParameter* a = function->params->paramList[0];
  const ast::FunctionParameter* b = function->params->paramList[1];
  // The first parameter has the argument's type; the second its resolver by kind, fed by its
  // default value.
  TypeNode* aNode = sub.findNode(a->variable);
  EXPECT_EQ(fixedType(aNode), "String");
  EXPECT_EQ(graph->findLocalNode(a->variable), aNode);
  TypeNode* bNode = sub.findNode(b->variable);
  ASSERT_NE(bNode, nullptr);
  EXPECT_EQ(bNode->typeResolver(), nullptr);
  EXPECT_EQ(incoming(bNode), (std::vector<std::string>{"NumberNode-> NameIdentifier"}));
  // The body's read of a joins the sub-graph's node of a.
  TypeNode* body = sub.findNode(function->body);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->incomingEdges().size(), 1u);
  EXPECT_EQ(body->incomingEdges()[0]->source(), aNode);
}

TEST_F(TypeGraphBuilderTest, FindNodeAnswersTheFirstNodeThenTheParentGraphs) {
  Built built = build("1");
  const ast::AstNode* one = built.document->root;
  TypeNode* first = built.builder->findNode(one);
  ASSERT_NE(first, nullptr);

  TypeGraphBuilder sub(arena, context_, *built.navigator, built.graph, {}, nullptr, &noResolver);
  EXPECT_EQ(sub.findNode(one), first); // through the parent graph
  TypeNode* own = sub.createNode(one, static_cast<TarnelTypeResolver*>(nullptr));
  TypeNode* later = sub.createNode(one, static_cast<TarnelTypeResolver*>(nullptr));
  EXPECT_EQ(sub.findNode(one), own); // its own first node wins over the parent's
  // The finished graph's index keeps the later node of the two.
  TypeGraph graph(arena, std::span<TypeNode* const>(sub.nodes()), nullptr);
  EXPECT_EQ(graph.findLocalNode(one), later);

  TypeGraphBuilder alone(arena, context_, *built.navigator, nullptr, {}, nullptr, &noResolver);
  EXPECT_EQ(alone.findNode(one), nullptr);
}

TEST_F(TypeGraphBuilderTest, AnEnclosedObjectElementIsExpectedToBeObjectsOrNull) {
  Built built = build("var a = {}\n---\n{ (a), b: 1 }");
  const auto* object = ast::cast<ast::ObjectNode>(built.document->root);
  const std::vector<Edge*> edges(built.builder->findNode(object)->incomingEdges().begin(),
                                 built.builder->findNode(object)->incomingEdges().end());
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(text(edges[0]->expected()), "Array<Object> | Object | Null");
  EXPECT_EQ(edges[0]->expected()->location(), object->elements[0]->location());
  EXPECT_EQ(edges[1]->expected(), nullptr);
  EXPECT_EQ(describe(edges[1]), "KeyValuePairNode-> ObjectNode");
}

TEST_F(TypeGraphBuilderTest, UpdateCasesJoinConditionsBeforeFunctionsAndEachPrefixOnce) {
  Built built = build("ns p http://acme.com\nvar x = {}\n---\n"
                      "x update { case .a -> 1 case v at .p#b.p#c if (true) -> 2 }");
  TypeNode* update = nodesOf(*built.graph, "UpdateNode").at(0);
  std::vector<std::string> edges = incoming(update);
  // The prefix is joined once; where depends on whether its declaration's node was made first.
  const std::string prefix = "NameIdentifier -namespace-p-> UpdateNode";
  EXPECT_EQ(std::count(edges.begin(), edges.end(), prefix), 1);
  edges.erase(std::remove(edges.begin(), edges.end(), prefix), edges.end());
  EXPECT_EQ(edges, (std::vector<std::string>{
                       "VariableReferenceNode -update_to-> UpdateNode",
                       "FunctionNode -function-0-> UpdateNode",
                       "FunctionNode -condition-1-> UpdateNode",
                       "FunctionNode -function-1-> UpdateNode",
                   }));
  // The case functions are the builder's own, over the case's names and expressions.
  const auto* cases = ast::cast<ast::UpdateNode>(update->astNode())->matchers;
  const auto* condition = ast::cast<ast::FunctionNode>(update->incomingEdges()[2]->source()->astNode());
  EXPECT_EQ(condition->body, cases->expressions[1]->condition);
  ASSERT_EQ(condition->params->paramList.size(), 2u);
  EXPECT_EQ(condition->params->paramList[0]->variable, cases->expressions[1]->name);
  EXPECT_EQ(condition->params->paramList[1]->variable, cases->expressions[1]->indexId);
  EXPECT_FALSE(condition->hasStoredLocation());
}

TEST_F(TypeGraphBuilderTest, ACallJoinsItsCalleeFirst) {
  Built built = build("fun f(x, y) = x\n---\nf(1, 2)");
  const auto* call = ast::cast<ast::FunctionCallNode>(built.document->root);
  EXPECT_EQ(incoming(built.builder->findNode(call)),
            (std::vector<std::string>{"VariableReferenceNode -function-> FunctionCallNode",
                                      "NumberNode -argument-> FunctionCallNode",
                                      "NumberNode -argument-> FunctionCallNode"}));
}

} // namespace
} // namespace korvane::ts

namespace korvane::ts {
namespace {

// The node a read's value comes from.
const TypeNode* declarationOf(const TypeNode* read) {
  return read->incomingEdges().empty() ? nullptr : read->incomingEdges()[0]->source();
}

TEST_F(TypeGraphBuilderTest, AnImportedDeclarationIsANodeOfItsDeclaredType) {
  struct Case {
    const char* script;
    const char* type;
  };
  const Case cases[] = {
      {"upper", "(text: String) -> String & (text: Null) -> Null"},
      {"zr::Core::upper", "(text: String) -> String & (text: Null) -> Null"},
      {"sizeOf", "(array: Array<Any>) -> Number & (object: Object) -> Number & (binary: Binary) -> Number & "
                 "(text: String) -> Number & (array: Null) -> Null"},
      {"log", "(prefix?: String, value: T) -> T"},
      {"String", "Type<String>"},
      // A module of the test's own: untyped parameters (typed Undefined<i>, which prints as no type),
      // variables with and without a type.
      {"import * from lib::Decl\n---\nf", "(a, b?: String) -> Any"},
      {"import * from lib::Decl\n---\ng", "(a) -> Number"},
      {"import * from lib::Decl\n---\ntyped", "Number"},
      {"import * from lib::Decl\n---\nuntyped", "Any"},
  };
  static LibraryPipeline withModule({{"lib/Decl.zrl", "fun f(a, b: String = \"x\") = a\n"
                                                      "fun g(a): Number = 1\n"
                                                      "var typed: Number = 1\nvar untyped = 1\n"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Built built = build(c.script, withModule);
    const TypeNode* declaration = declarationOf(built.builder->findNode(built.document->root));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(fixedType(declaration), c.type);
  }
}

TEST_F(TypeGraphBuilderTest, ReadsShareTheNodeOfTheirDeclaration) {
  // Two reads of one imported function, and reads of a local declaration made before and after
  // its node.
  Built built = build("[upper, upper]");
  std::vector<TypeNode*> reads = nodesOf(*built.graph, "VariableReferenceNode");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(declarationOf(reads[0]), declarationOf(reads[1]));
  EXPECT_TRUE(built.builder->referenceEdges().empty());
}

// Where a read of a variable inside a conditional branch takes its value from: each retyper node on
// the way as "branch[condition]" (the condition as written), then the written name of the node
// outside every branch with its offset; retypers joined by " < ". Also checks the retyper's two
// inputs: the condition, then the value it narrows.
std::string origin(const std::string& script, const TypeNode* node) {
  std::string out;
  const auto written = [&](const ast::AstNode* tree) {
    const auto& at = tree->location();
    return script.substr(at.startPosition.index(), at.endPosition.index() - at.startPosition.index());
  };
  while (node->typeResolver() != nullptr &&
         node->typeResolver()->kind() == TarnelTypeResolver::Kind::Retyper) {
    const auto* retyper = static_cast<const RetyperResolver*>(node->typeResolver());
    const auto& in = node->incomingEdges();
    if (in.size() != 2 || !in[0]->hasLabel(EdgeLabels::BRANCH_CONSTRAINT) ||
        !in[1]->hasLabel(EdgeLabels::ORIGINAL_TYPE))
      return out + "malformed retyper";
    out += std::string(retyper->branch ? "true[" : "false[") + written(in[0]->source()->astNode()) + "] < ";
    node = in[1]->source();
  }
  return out + written(node->astNode()) + "@" +
         std::to_string(node->astNode()->location().startPosition.index());
}

size_t retyperCount(const TypeGraph& graph) {
  return std::count_if(graph.nodes().begin(), graph.nodes().end(), [](const TypeNode* n) {
    return n->typeResolver() != nullptr && n->typeResolver()->kind() == TarnelTypeResolver::Kind::Retyper;
  });
}

TEST_F(TypeGraphBuilderTest, ReadsInsideConditionalBranchesGoThroughOneRetyperPerVariableAndBranch) {
  struct Case {
    const char* body;
    std::vector<std::string> reads; // the origin of each read of a variable, in source order
    size_t retypers;
  } cases[] = {
      {"if (x is String) x else x", {"x@4", "true[x is String] < x@4", "false[x is String] < x@4"}, 2},
      {"unless (x is String) x else x", {"x@4", "false[x is String] < x@4", "true[x is String] < x@4"}, 2},
      {"x is String and x", {"x@4", "true[x is String] < x@4"}, 1},
      {"x is String or x", {"x@4", "false[x is String] < x@4"}, 1},
      // Two reads in one branch share its node.
      {"if (x is String) [x, x] else 1", {"x@4", "true[x is String] < x@4", "true[x is String] < x@4"}, 1},
      // The inner condition and both inner branches read the outer else-branch's node.
      {"if (x is String) 1 else if (x is Number) x else x",
       {"x@4", "false[x is String] < x@4", "true[x is Number] < false[x is String] < x@4",
        "false[x is Number] < false[x is String] < x@4"},
       3},
      {"x == 1 and x == 2 and x", {"x@4", "true[x == 1] < x@4", "true[x == 1 and x == 2] < x@4"}, 2},
      // Each variable has its own node in a branch, also one the condition does not name.
      {"if (x is String) [y, x, y] else 1",
       {"x@4", "true[x is String] < y@14", "true[x is String] < x@4", "true[x is String] < y@14"},
       2},
      // A parameter without a declared type has no node while the body is walked: the join of its
      // value into the retyper waits until the walk ends, as a plain read's join does.
      {"(a) -> if (a is String) a else 1", {"a@25", "true[a is String] < a@25"}, 1},
  };
  for (const Case& c : cases) {
    const std::string script = std::string("var x = 1\nvar y = 2\n---\n") + c.body;
    SCOPED_TRACE(script);
    Built built = build(script);
    std::vector<TypeNode*> reads = nodesOf(*built.graph, "VariableReferenceNode");
    std::sort(reads.begin(), reads.end(), [](const TypeNode* a, const TypeNode* b) {
      return a->astNode()->location().startPosition.index() < b->astNode()->location().startPosition.index();
    });
    std::vector<std::string> origins;
    for (const TypeNode* read : reads) {
      ASSERT_EQ(read->incomingEdges().size(), 1u);
      origins.push_back(origin(script, read->incomingEdges()[0]->source()));
    }
    EXPECT_EQ(origins, c.reads);
    EXPECT_EQ(retyperCount(*built.graph), c.retypers);
    EXPECT_TRUE(built.builder->referenceEdges().empty());
  }
}

TEST_F(TypeGraphBuilderTest, AConditionalKeepsTheOrderOfItsJoins) {
  // The condition's node is made before the branches, for their resolvers, but the joins into the
  // conditional keep their order.
  Built built = build("var x = 1\n---\nif (x is String) x else 2");
  TypeNode* conditional = built.builder->findNode(built.document->root);
  ASSERT_NE(conditional, nullptr);
  EXPECT_EQ(incoming(conditional),
            (std::vector<std::string>{"VariableReferenceNode -if-> IfNode", "NumberNode -else-> IfNode",
                                      "BinaryOpNode -condition-> IfNode"}));
}

TEST_F(TypeGraphBuilderTest, NestedConditionsMakeOneRetyperPerLevelAndBranch) {
  // Each level's condition reads x in the else-branch of the level above; the innermost branches
  // read it through every level at once, which the wrapped resolvers walk out on a loop.
  const int depth = 200;
  std::string body = "x";
  for (int i = 0; i < depth; ++i)
    body = "if (x is String) x else " + body;
  Built built = build("var x = 1\n---\n" + body);
  ASSERT_NE(built.graph, nullptr);
  EXPECT_EQ(retyperCount(*built.graph), 2u * depth);
}

// The first scheduling of a graph the builder made reads the graph's start list instead of every
// node: it must take the nodes a scan of every node takes, in the same order, also when edges are
// typed, removed or made between the build and the run, and for a sub-graph that pulls inputs from
// its parent graph.
TEST_F(TypeGraphBuilderTest, TheFirstSchedulingOfABuiltGraphTakesWhatAScanOfEveryNodeTakes) {
  const std::string script = "var k = 1\nvar m = [k, 2]\n---\n(a, b = m) -> if (a is String) [a, k] else b";
  // A node of the graph with an incoming edge, from the end (the last ones wait on their operands).
  auto waiting = [](TypeGraph& graph) {
    for (auto it = graph.nodes().end(); it != graph.nodes().begin();) {
      TypeNode* node = *--it;
      if (!node->incomingEdges().empty() && !node->allDependenciesResolved())
        return node;
    }
    return static_cast<TypeNode*>(nullptr);
  };
  struct Case {
    const char* what;
    bool subGraph;
    std::function<void(TypeGraph&, TarnelTypeResolutionContext&)> change;
  };
  const Case cases[] = {
      {"as built", false, [](TypeGraph&, TarnelTypeResolutionContext&) {}},
      {"the edges of a waiting node typed", false,
       [&](TypeGraph& graph, TarnelTypeResolutionContext& resolution) {
         TypeNode* node = waiting(graph);
         ASSERT_NE(node, nullptr);
         for (Edge* edge : node->incomingEdges().toVector())
           edge->propagateType(StringType::create(), resolution);
       }},
      {"the edges of a waiting node removed", false,
       [&](TypeGraph& graph, TarnelTypeResolutionContext&) {
         TypeNode* node = waiting(graph);
         ASSERT_NE(node, nullptr);
         for (Edge* edge : node->incomingEdges().toVector())
           edge->remove();
       }},
      {"an edge into a ready node made", false,
       [&](TypeGraph& graph, TarnelTypeResolutionContext&) {
         TypeNode* first = graph.nodes()[0];
         for (TypeNode* node : graph.nodes())
           if (node != first && node->incomingEdges().empty()) {
             arena.make<Edge>(first, node, nullptr, nullptr, true);
             return;
           }
         FAIL() << "no ready node";
       }},
      {"a sub-graph reading the parent's declarations", true,
       [](TypeGraph&, TarnelTypeResolutionContext&) {}},
      {"a sub-graph whose waiting node is fed from the parent graph", true,
       [&](TypeGraph& graph, TarnelTypeResolutionContext&) {
         TypeNode* node = waiting(graph);
         ASSERT_NE(node, nullptr);
         arena.make<Edge>(graph.parentGraph()->nodes()[0], node, nullptr, nullptr, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built built = build(script);
    TypeGraph* graph = built.graph;
    TypeGraphBuilder sub(arena, context_, *built.navigator, built.graph, {}, nullptr, &noResolver);
    if (c.subGraph) {
      const auto* function = ast::cast<ast::FunctionNode>(built.document->root);
      TarnelType* const arguments[] = {StringType::create()};
      graph = sub.build(*function, arguments);
    }
    ASSERT_TRUE(graph->keepsStartList());
    TarnelTypeResolutionContext resolution(graph);
    NodeBaseMessageCollector collector;
    TarnelTypePropagator changes(resolution);
    {
      TarnelTypeResolutionContext::ExecutorFrame frame(
          resolution, {graph, &changes, built.navigator, &context_, &collector});
      c.change(*graph, resolution);
    }
    std::vector<TypeNode*> scanned;
    {
      TarnelTypePropagator whole(resolution);
      TarnelTypeResolutionContext::ExecutorFrame frame(
          resolution, {graph, &whole, built.navigator, &context_, &collector});
      whole.scheduleNodes(std::span<TypeNode* const>(graph->nodes().data(), graph->nodes().size()));
      scanned = whole.scheduledNodes();
    }
    TarnelTypePropagator fromList(resolution);
    TarnelTypeResolutionContext::ExecutorFrame frame(
        resolution, {graph, &fromList, built.navigator, &context_, &collector});
    fromList.scheduleNodes(*graph);
    EXPECT_FALSE(scanned.empty());
    EXPECT_EQ(fromList.scheduledNodes(), scanned);
  }
}

} // namespace
} // namespace korvane::ts

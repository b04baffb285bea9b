/*
 * Checks the building blocks of a type graph: edge labels, the links an edge keeps at both of its
 * nodes, node readiness, node equality, and finding the node of a tree across nested graphs. The
 * graph tests wire a few nodes by hand with the fixture's helpers and then query them, without
 * running a whole propagation. Where a node's state depends on types that have arrived, a test
 * opens an executor frame on the shared context and sends types along single edges with
 * propagateType. Two kinds of sameness matter throughout: nodes and edges can be equal by content,
 * while edge removal and tree lookup go by object identity.
 */
#include <string>
#include <vector>

#include "scope/Reference.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeGraphTestSupport.h"
#include "ts/TypeLimits.h"

namespace korvane::ts {
namespace {

using test::FunctionResolver;
using test::u16;
using test::u8;
namespace labels = EdgeLabels;

// Base classes are constructed before members, so the inherited context already exists when the
// propagator is built on it.
class TypeGraphCoreTest : public test::TypeGraphTest {
 protected:
  // An executor for the edges typed outside a run.
  TarnelTypePropagator ignored{context};
};

TEST(EdgeLabelsTest, FixedLabelsAndMadeLabelsHaveTheirExactNames) {
  // Pointers make the loop read the label constants themselves instead of copies.
  const std::pair<const EdgeLabel*, const char*> fixed[] = {
      {&labels::DYNAMIC_RETURN_TYPE, "DYNAMIC_RETURN_TYPE"},
      {&labels::ARGUMENT, "argument"},
      {&labels::FUNCTION, "function"},
      {&labels::PATTERN_EXPRESSION, "pattern_expression"},
      {&labels::CASE_EXPRESSION, "case_expression"},
      {&labels::MATCH_EXPRESSION, "match_expression"},
      {&labels::UPDATE_TO, "update_to"},
      {&labels::ATTRIBUTE, "attribute"},
      {&labels::LOCAL_NAME, "localname"},
      {&labels::PROPERTY_SELECTOR, "property_selector"},
      {&labels::NAME, "name"},
      {&labels::DEFAULT_VALUE, "default_value"},
      {&labels::VALUE, "value"},
      {&labels::NAMESPACE, "namespace"},
      {&labels::IF_LABEL, "if"},
      {&labels::ELSE_LABEL, "else"},
      {&labels::CONDITION, "condition"},
      {&labels::OUTPUT, "output"},
      {&labels::HEAD, "head"},
      {&labels::HEAD_KEY, "head_key"},
      {&labels::HEAD_VALUE, "head_value"},
      {&labels::TAIL, "tail"},
      {&labels::RETURN_TYPE, "return_type"},
      {&labels::TYPE_PARAMETER, "type_parameter"},
      {&labels::ORIGINAL_TYPE, "original_type"},
      {&labels::BRANCH_CONSTRAINT, "branch_constraint"},
  };
  for (const auto& [label, name] : fixed)
    EXPECT_EQ(u8(label->name()), name);

  // DEFAULT_VALUE is the odd one out: it puts the argument first and wraps the fixed label's text,
  // so "a" gives "a-EdgeLabel(default_value)". The others append the argument to a prefix after a
  // hyphen.
  const std::pair<EdgeLabel, const char*> made[] = {
      {labels::PARAM_TYPE(u"a"), "PARAM_TYPE-a"},
      {labels::DEFAULT_VALUE(u"a"), "a-EdgeLabel(default_value)"},
      {labels::CONDITION(u"a"), "condition-a"},
      {labels::FUNCTION(u"a"), "function-a"},
      {labels::NAMESPACE_PREFIX(u"p"), "namespace-p"},
  };
  for (const auto& [label, name] : made)
    EXPECT_EQ(u8(label.name()), name);
  EXPECT_EQ(u8(labels::PARAM_TYPE(u"a").toString()), "EdgeLabel(PARAM_TYPE-a)");
  // Two calls make two label objects, so equality has to come from their content.
  EXPECT_EQ(labels::PARAM_TYPE(u"a"), labels::PARAM_TYPE(u"a"));
  EXPECT_FALSE(labels::CONDITION(u"a") == labels::FUNCTION(u"a"));
}

// An unlabelled edge works as a wildcard for containsEdge, but lookups by label skip it. A true
// containsEdge therefore does not promise that incomingEdge returns an edge.
TEST_F(TypeGraphCoreTest, AnUnlabelledEdgeCountsForContainsEdgeOnly) {
  TypeNode* source = literal(StringType::create());
  TypeNode* target = node(passOn());
  edge(source, target);
  EXPECT_TRUE(target->containsEdge(labels::VALUE));
  EXPECT_TRUE(target->containsEdge(labels::PARAM_TYPE(u"anything")));
  EXPECT_TRUE(target->incomingEdges(labels::VALUE).empty());
  EXPECT_EQ(target->incomingEdge(labels::VALUE), nullptr);
  // Null here means that no edge carries the label. An edge that has the label but no type yet
  // makes the same call throw instead.
  EXPECT_EQ(target->incomingType(labels::VALUE), nullptr);

  TypeNode* labelled = node(passOn());
  edge(source, labelled, &labels::NAME);
  EXPECT_TRUE(labelled->containsEdge(labels::NAME));
  EXPECT_FALSE(labelled->containsEdge(labels::VALUE));
}

TEST_F(TypeGraphCoreTest, TheFirstOfTwoSameLabelledEdgesWins) {
  TypeNode* target = node(passOn());
  Edge* first = edge(literal(StringType::create()), target, &labels::VALUE);
  edge(literal(StringType::create()), target, &labels::NAME);
  Edge* second = edge(literal(StringType::create()), target, &labels::VALUE);
  EXPECT_EQ(target->incomingEdge(labels::VALUE), first);
  // The NAME edge added between the two is filtered out, and the matches keep the order in which
  // they were added.
  EXPECT_EQ(target->incomingEdges(labels::VALUE), (std::vector<Edge*>{first, second}));
}

TEST_F(TypeGraphCoreTest, EdgesRegisterAtBothEndsAndAreRemovedByIdentity) {
  TarnelType* fixed = StringType::create();
  const parser::ast::AstNode* sourceTree = tree("s");
  const parser::ast::AstNode* targetTree = tree("t");
  TypeNode* source = literal(fixed, sourceTree);
  TypeNode* target = literal(fixed, targetTree);
  Edge* kept = edge(source, target, &labels::VALUE);
  // Edges with the same ends and label are not merged; each is listed separately at both nodes.
  Edge* duplicate = edge(source, target, &labels::VALUE);
  EXPECT_EQ(source->outgoingEdges(), (std::vector<Edge*>{kept, duplicate}));
  EXPECT_EQ(target->incomingEdges(), (std::vector<Edge*>{kept, duplicate}));

  // Equal nodes (equal trees, equal literal resolvers), so an equal edge that is another object.
  Edge* elsewhere = edge(literal(fixed, tree("s")), literal(fixed, tree("t")), &labels::VALUE);
  // The removals below prove nothing unless the two edges really are equal, so the test stops here
  // if they are not.
  ASSERT_TRUE(elsewhere->equals(*kept));
  target->removeIncomingEdge(elsewhere);
  source->removeOutputEdge(elsewhere);
  EXPECT_EQ(target->incomingEdges(), (std::vector<Edge*>{kept, duplicate}));
  EXPECT_EQ(source->outgoingEdges(), (std::vector<Edge*>{kept, duplicate}));

  // One call unlinks the edge from both nodes. The duplicate stays, although its ends and label
  // are the same.
  kept->remove();
  EXPECT_EQ(source->outgoingEdges(), (std::vector<Edge*>{duplicate}));
  EXPECT_EQ(target->incomingEdges(), (std::vector<Edge*>{duplicate}));
}

TEST_F(TypeGraphCoreTest, ReadinessAsksForATypeOnEveryEdgeUnlessTheTypeIsFixed) {
  TarnelType* type = StringType::create();
  struct Case {
    const char* what;
    bool literalTarget;
    // One entry per incoming edge, true if a type is sent along it. For example, {true, false}
    // builds two edges and types only the first, so the target is not ready.
    std::vector<bool> edgesTyped;
    bool ready;
  };
  const Case cases[] = {
      {"no edges", false, {}, true},
      {"a literal resolver with untyped edges", true, {false, false}, true},
      {"one untyped edge", false, {false}, false},
      {"every edge typed", false, {true, true}, true},
      {"one of two typed", false, {true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A literal resolver already has its type, so its node is ready even while both of its edges
    // are untyped.
    TypeNode* target = c.literalTarget ? literal(type) : node(passOn());
    for (bool typed : c.edgesTyped) {
      TypeNode* source = node(passOn());
      Edge* e = edge(source, target);
      if (typed) {
        // The frame lasts only for this block, so it covers a single propagation.
        TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &ignored));
        e->propagateType(type, context);
      }
    }
    EXPECT_EQ(target->allDependenciesResolved(), c.ready);
  }
}

// Readiness is kept as edges come and go: a removed edge no longer holds its target back, and a
// type sent later along it (its source still holds it) does not count at the target again.
TEST_F(TypeGraphCoreTest, ReadinessFollowsEdgesRemovedBeforeOrAfterTheirType) {
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &ignored));
  TarnelType* type = StringType::create();
  TypeNode* target = node(passOn());
  Edge* removedUntyped = edge(node(passOn()), target);
  Edge* removedTyped = edge(node(passOn()), target);
  Edge* kept = edge(node(passOn()), target);

  removedTyped->propagateType(type, context);
  removedTyped->remove();
  removedUntyped->remove();
  // Of three edges, one was typed and then removed, and one was removed untyped, which leaves only
  // the untyped one. If the removed edge's type still counted, one type for one edge would wrongly
  // look complete.
  EXPECT_FALSE(target->allDependenciesResolved());
  kept->propagateType(type, context);
  EXPECT_TRUE(target->allDependenciesResolved());
  removedUntyped->propagateType(type, context);
  removedTyped->propagateType(type, context);
  EXPECT_TRUE(target->allDependenciesResolved());

  // A new untyped edge holds the node back again.
  Edge* late = edge(node(passOn()), target);
  // This also shows that the two late sends left no surplus behind, since a surplus would hide the
  // missing type of the new edge.
  EXPECT_FALSE(target->allDependenciesResolved());
  late->propagateType(type, context);
  EXPECT_TRUE(target->allDependenciesResolved());
}

TEST_F(TypeGraphCoreTest, ReadingATypeAnEdgeHasNotCarriedIsAFaultOfTheCaller) {
  TypeNode* target = node(passOn());
  Edge* untyped = edge(node(passOn()), target, &labels::VALUE);
  // The edge exists but has carried nothing, so both throwing accessors require a typed edge.
  // Callers that cannot be sure of that use incomingTypeOrNull.
  EXPECT_THROW((void)target->incomingType(labels::VALUE), TypeInternalError);
  EXPECT_THROW((void)untyped->incomingType(), TypeInternalError);
  EXPECT_EQ(untyped->incomingTypeOrNull(), nullptr);
}

// Both parts must match: the trees by content, ignoring their position, and the resolvers by their
// own equality. Literal resolvers compare their types and retypers their branch and variable,
// while two separate passOn() resolvers differ even in the same state.
TEST_F(TypeGraphCoreTest, NodesAreEqualByTreeAndResolver) {
  parser::ast::NameIdentifier* x = tree("x", 1);
  parser::ast::NameIdentifier* xElsewhere = tree("x", 50);
  parser::ast::NameIdentifier* y = tree("y", 1);
  TarnelType* string = StringType::create();
  FunctionResolver* shared = passOn();
  const scope::Reference refX(x, nullptr);
  struct Case {
    const char* what;
    TypeNode* left;
    TypeNode* right;
    bool equal;
  };
  const Case cases[] = {
      {"equal literal resolvers, equal trees at other places", literal(string, x),
       literal(StringType::create(), xElsewhere), true},
      {"the same shared resolver", node(shared, x), node(shared, xElsewhere), true},
      {"per-node resolvers with the same state", node(passOn(), x), node(passOn(), x), false},
      {"different trees", literal(string, x), literal(string, y), false},
      {"literal resolvers of different types", literal(string, x), literal(StringType::create(u"a"), x),
       false},
      {"retypers of one branch and variable", node(arena.make<RetyperResolver>(true, refX), x),
       node(arena.make<RetyperResolver>(true, refX), x), true},
      {"retypers of different branches", node(arena.make<RetyperResolver>(true, refX), x),
       node(arena.make<RetyperResolver>(false, refX), x), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.left->equals(*c.right), c.equal);
    // Equality must hold in both directions.
    EXPECT_EQ(c.right->equals(*c.left), c.equal);
    // Equal nodes must share a hash. Unequal ones may collide, so nothing is checked for them.
    if (c.equal) {
      EXPECT_EQ(c.left->hash(), c.right->hash());
    }
  }
}

TEST_F(TypeGraphCoreTest, LookupsReachTheParentGraphsNeverTheSubGraphs) {
  parser::ast::NameIdentifier* shared = tree("shared");
  parser::ast::NameIdentifier* onlyBelow = tree("below");
  TypeNode* first = node(passOn(), shared);
  TypeNode* later = node(passOn(), shared);
  // Both nodes stand for the same tree object, and the later one in the list is the one lookups
  // return.
  TypeGraph* parent = graph({first, later});
  TypeNode* belowNode = node(passOn(), onlyBelow);
  // Passing a parent links both ways: the new graph knows its parent, and the parent lists it as a
  // sub-graph.
  TypeGraph* below = graph({belowNode}, parent);

  EXPECT_EQ(parent->subGraphs(), (std::vector<TypeGraph*>{below}));
  EXPECT_EQ(below->parentGraph(), parent);
  EXPECT_EQ(first->parentGraph(), parent);
  EXPECT_EQ(belowNode->parentGraph(), below);

  EXPECT_EQ(parent->findLocalNode(shared), later);
  // The tree has no node in the lower graph, so the search moves up to the parent. It does not go
  // down, which is why the parent misses onlyBelow.
  EXPECT_EQ(below->findLocalNode(shared), later);
  EXPECT_EQ(below->findLocalNode(onlyBelow), belowNode);
  EXPECT_EQ(parent->findLocalNode(onlyBelow), nullptr);
  EXPECT_EQ(parent->findLocalNode(tree("shared")), nullptr); // an equal tree node is another node
  EXPECT_EQ(graph({})->findLocalNode(shared), nullptr);
}

} // namespace
} // namespace korvane::ts

/*
 * Drives types through graphs of nodes and edges by means of a work queue. A scheduled node runs
 * its resolver; an answer that differs from the last one is stored and sent over the outgoing
 * edges, and an edge that receives a type schedules its target, until the queue is empty or a node
 * reaches its cap of runs. Edges find the queue through the frame current on the shared context,
 * so a test opens a frame naming its propagator before it propagates or runs anything. The tests
 * cover what becomes due first, what is pulled from other graphs, when flow stops and what is
 * reported.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "parser/location/TarnelLocation.h"
#include "ts/FlowConstraints.h"
#include "ts/ScalarTypes.h"
#include "ts/StructureTypes.h"
#include "ts/TypeGraphTestSupport.h"
#include "ts/TypeLimits.h"
#include "ts/TypeStore.h"

namespace korvane::ts {
namespace {

using test::FunctionResolver;
using test::u16;
using test::u8;

class PropagatorTest : public test::TypeGraphTest {
 protected:
  std::vector<TypeNode*> due() const { return propagator.scheduledNodes(); }

  // Shared by the tests that need just one queue. Tests that loop over cases make their own
  // propagator for each, so that nothing left in one queue shows up in the next case, and name it
  // in the frame.
  TarnelTypePropagator propagator{context};
};

TEST_F(PropagatorTest, SchedulingKeepsOneEntryPerNodeAtTheEnd) {
  TypeNode* a = node(passOn());
  TypeNode* b = node(passOn());
  propagator.scheduleNode(*a);
  propagator.scheduleNode(*b);
  propagator.scheduleNode(*a);
  // Scheduling a node that is already waiting moves it to the end instead of adding it twice: a,
  // b, a leaves b, a. Repeating it for the last node changes nothing.
  EXPECT_EQ(due(), (std::vector<TypeNode*>{b, a}));
  propagator.scheduleNode(*a);
  EXPECT_EQ(due(), (std::vector<TypeNode*>{b, a}));
  EXPECT_EQ(propagator.scheduledCount(), 2u);
}

TEST_F(PropagatorTest, FirstSchedulingTakesReadyNodesAndPullsEdgesFromOtherGraphs) {
  TarnelType* string = StringType::create(u"s");
  {
    SCOPED_TRACE("one graph: a node waiting on an edge waits");
    TarnelTypePropagator first(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &first));
    TypeNode* ready = node(passOn());
    TypeNode* waiting = node(passOn());
    edge(ready, waiting);
    TypeNode* fixed = literal(string);
    edge(node(passOn()), fixed); // untyped, but a fixed type is ready
    // Unlike scheduleNode, this takes only nodes that are ready. `waiting` is left out because its
    // edge from `ready` has no type yet; it becomes due when that edge receives one.
    first.scheduleNodes(graph({ready, waiting, fixed})->nodes().toVector());
    EXPECT_EQ(first.scheduledNodes(), (std::vector<TypeNode*>{ready, fixed}));
  }
  {
    SCOPED_TRACE("a typed source in the parent graph");
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
    TypeNode* source = node(passOn());
    // The source has its type before the run starts, so it will not run again and would never send
    // that type by itself.
    source->setIncomingType(string);
    TypeNode* waiting = node(passOn());
    Edge* across = edge(source, waiting);
    graph({waiting}, graph({source}));
    propagator.scheduleNodes(waiting->parentGraph()->nodes().toVector());
    EXPECT_EQ(across->incomingTypeOrNull(), string);
    // The source's type is put on the edge, which makes the waiting node due. The source itself is
    // not scheduled.
    EXPECT_EQ(due(), (std::vector<TypeNode*>{waiting}));
  }
}

// A waiting node pulls an input across graphs by where both ends of the edge are when the run
// starts: nodes change graphs and edges go away after the edges are made.
TEST_F(PropagatorTest, TheFirstSchedulingPullsByTheGraphsTheEndsAreInNow) {
  struct Case {
    const char* what;
    // `local` feeds `waiting` too (untyped, so that it keeps waiting) and stays in its graph.
    std::function<void(TypeNode* source, TypeNode* waiting, TypeNode* local, Edge* across)> arrange;
    // Whether the source becomes due although only the waiting node is handed to the propagator.
    bool pulled;
  };
  const Case cases[] = {
      {"no graph at all", [](TypeNode*, TypeNode*, TypeNode*, Edge*) {}, false},
      {"the source in no graph",
       [&](TypeNode*, TypeNode* w, TypeNode* l, Edge*) {
         // A source in no graph counts as outside the waiting node's graph, so it is pulled. When
         // neither end has a graph, as in the case before, they do not count as different.
         graph({w, l});
       },
       true},
      {"one graph",
       [&](TypeNode* s, TypeNode* w, TypeNode* l, Edge*) {
         // Within one graph nothing is pulled: the source is a member like the others and is
         // scheduled with them.
         graph({s, w, l});
       },
       false},
      {"the source in the parent graph",
       [&](TypeNode* s, TypeNode* w, TypeNode* l, Edge*) {
         graph({w, l}, graph({s}));
       },
       true},
      {"then all three put in one graph",
       [&](TypeNode* s, TypeNode* w, TypeNode* l, Edge*) {
         graph({w, l}, graph({s}));
         // Putting nodes into a new graph takes them out of the old one, so the crossing that
         // existed a line earlier is gone.
         graph({s, w, l});
       },
       false},
      {"one graph, then the waiting node moved",
       [&](TypeNode* s, TypeNode* w, TypeNode* l, Edge*) {
         graph({s, w, l});
         // The opposite move: the edge was made and first placed inside one graph, and becomes a
         // crossing only now.
         graph({w, l});
       },
       true},
      {"the source in the parent graph, then the edge removed",
       [&](TypeNode* s, TypeNode* w, TypeNode* l, Edge* across) {
         graph({w, l}, graph({s}));
         // The graphs still differ here; what stops the pull is that the edge is no longer among
         // the waiting node's inputs.
         across->remove();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarnelTypePropagator first(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &first));
    TypeNode* source = node(passOn());
    TypeNode* waiting = node(passOn());
    TypeNode* local = node(passOn());
    edge(node(passOn()), local);
    edge(local, waiting);
    Edge* across = edge(source, waiting);
    c.arrange(source, waiting, local, across);
    first.scheduleNodes(std::vector<TypeNode*>{waiting});
    // The waiting node is in neither expected list: its inputs are still untyped, so it is not
    // ready itself.
    EXPECT_EQ(first.scheduledNodes(), c.pulled ? std::vector<TypeNode*>{source} : std::vector<TypeNode*>{});
  }
}

// The upstream work a sub-graph node pulls from its parent graph, for several shapes of the parent.
TEST_F(PropagatorTest, PullingInputsFindsTheRootsAndStopsAtCycles) {
  // `build` returns the feeder, meaning the node that the sub-graph's edge starts from, together
  // with the nodes that the walk upstream from it should make due.
  struct Shape {
    const char* what;
    // Builds the parent-side nodes and joins them; answers the node that feeds the sub-graph and
    // the nodes expected to be scheduled.
    std::function<std::pair<TypeNode*, std::vector<TypeNode*>>()> build;
  };
  const Shape shapes[] = {
      {"an untyped source without inputs is scheduled",
       [&] {
         TypeNode* root = node(passOn());
         return std::pair{root, std::vector<TypeNode*>{root}};
       }},
      {"a chain leads to its root",
       [&] {
         TypeNode* root = node(passOn());
         TypeNode* middle = node(passOn());
         edge(root, middle);
         // `middle` has an untyped input and cannot run yet, so the walk goes past it and
         // schedules only `root`.
         return std::pair{middle, std::vector<TypeNode*>{root}};
       }},
      {"two nodes feeding each other: nothing",
       [&] {
         TypeNode* a = node(passOn());
         TypeNode* b = node(passOn());
         edge(a, b);
         edge(b, a);
         // The walk goes from a to b and back to a, which it has already seen. It must end there,
         // and as no node on the way is ready, none is scheduled.
         return std::pair{a, std::vector<TypeNode*>{}};
       }},
      {"a cycle of three: nothing",
       [&] {
         TypeNode* a = node(passOn());
         TypeNode* b = node(passOn());
         TypeNode* c = node(passOn());
         edge(a, b);
         edge(b, c);
         edge(c, a);
         return std::pair{a, std::vector<TypeNode*>{}};
       }},
      {"a cycle with a root feeding into it: the root",
       [&] {
         TypeNode* a = node(passOn());
         TypeNode* b = node(passOn());
         TypeNode* root = node(passOn());
         edge(a, b);
         edge(b, a);
         edge(root, b);
         // Meeting a again ends one branch only; the other input of b still leads to `root`.
         return std::pair{a, std::vector<TypeNode*>{root}};
       }},
      {"an edge that already carries a type schedules its target",
       [&] {
         TypeNode* a = node(passOn());
         TypeNode* b = node(passOn());
         TypeNode* root = node(passOn());
         // This already schedules a during the set-up. The loop after the build empties the queue,
         // so that a in the result comes from the pull alone.
         edge(root, a)->propagateType(StringType::create(), context);
         edge(a, b);
         edge(b, a);
         return std::pair{a, std::vector<TypeNode*>{a}};
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TarnelTypePropagator outer(context);
    // Opened before the build because one of the shapes propagates a type, which needs a current
    // frame.
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &outer));
    auto [feeder, expected] = shape.build();
    while (outer.scheduledCount() > 0)
      outer.runScheduled(); // settle the set-up's own scheduling
    TypeNode* waiting = node(passOn());
    edge(feeder, waiting);
    // Only the feeder is placed in the parent graph. The other nodes of a shape are in no graph,
    // and the walk still reaches them through the edges.
    graph({waiting}, graph({feeder}));
    outer.scheduleNodes(std::vector<TypeNode*>{waiting});
    EXPECT_EQ(outer.scheduledNodes(), expected);
  }
}

TEST_F(PropagatorTest, ALiteralNodeRunsAtOnceAndItsTypeFlowsDownstream) {
  TarnelType* fixed = StringType::create(u"s");
  TypeNode* source = literal(fixed, tree("source", 5));
  TypeNode* target = node(passOn(), tree("target", 40));
  edge(node(passOn()), source); // an untyped input changes nothing for a fixed type
  Edge* flow = edge(source, target, &EdgeLabels::VALUE);
  // The target is listed first but still runs only once: it is not ready until the source has sent
  // its type, so the order in the graph does not matter.
  run(graph({target, source}));

  EXPECT_EQ(source->originalIncomingType(), fixed); // the resolver's very object
  ASSERT_NE(source->incomingType(), nullptr);
  EXPECT_NE(source->incomingType(), fixed); // a copy, placed at the node
  EXPECT_EQ(source->incomingType()->location().startPosition.index(), 5);
  EXPECT_TRUE(fixed->location().isUnknownSingleton());
  // The edge carries the copy placed at the source, not the resolver's object. The target then
  // makes a copy of its own, placed at 40.
  EXPECT_EQ(flow->incomingType(), source->incomingType());
  EXPECT_EQ(target->incomingType()->location().startPosition.index(), 40);
  EXPECT_EQ(typeText(target), "\"s\"");
  EXPECT_EQ(source->executionCount(), 1);
  EXPECT_EQ(target->executionCount(), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(PropagatorTest, AnAnswerOfNoneOrAnEqualAnswerSendsNothing) {
  int answers = 0;
  TarnelType* first = StringType::create(u"a");
  // The first run answers "a", which is new and is sent on. The second answers null, which leaves
  // the stored type alone. The third answers a different object equal to the stored one, so again
  // nothing is sent: three runs here, one downstream.
  TypeNode* changing = node([&](TypeNode&, TarnelTypeResolutionContext&) -> TarnelType* {
    ++answers;
    if (answers == 1)
      return first;
    if (answers == 2)
      return nullptr;
    return StringType::create(u"a"); // equal to the first
  });
  int downstreamRuns = 0;
  TypeNode* downstream = node([&](TypeNode& n, TarnelTypeResolutionContext&) -> TarnelType* {
    ++downstreamRuns;
    return n.incomingEdges()[0]->incomingType();
  });
  edge(changing, downstream);
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
  for (int run = 0; run < 3; ++run) {
    propagator.scheduleNode(*changing);
    propagator.runScheduled();
  }
  EXPECT_EQ(changing->executionCount(), 3);
  EXPECT_EQ(changing->originalIncomingType()->toString(), u"\"a\"");
  EXPECT_EQ(downstreamRuns, 1);
}

TEST_F(PropagatorTest, ResultsAreTheSameOnlyWithTheSameFlagLiteralAndConstraints) {
  const VariableConstraints* none = VariableConstraints::create(nullptr, nullptr);
  // Just as empty as `none` but another object. Constraints are compared by address, so this alone
  // makes two otherwise equal Booleans count as different results.
  const VariableConstraints* alsoNone = VariableConstraints::create(nullptr, nullptr);
  struct Case {
    const char* what;
    TarnelType* previous;
    TarnelType* next;
    bool same;
  };
  const Case cases[] = {
      {"equal strings", StringType::create(u"a"), StringType::create(u"a"), true},
      {"different literals", StringType::create(u"a"), StringType::create(u"b"), false},
      {"one optional", StringType::create(u"a"), StringType::create(u"a")->markOptional(), false},
      {"Booleans with the same literal and constraints", BooleanType::create(true, none),
       BooleanType::create(true, none), true},
      {"Booleans with other literals", BooleanType::create(true, none), BooleanType::create(false, none),
       false},
      {"Booleans with other constraint objects", BooleanType::create(true, none),
       BooleanType::create(true, alsoNone), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TypeNode::sameResult(c.previous, c.next), c.same);
  }
}

// Loops of nodes that answer a new type at every run never settle. The node refused a run over the
// cap reports, and so does the node whose new type from its own last allowed run scheduled that
// refused run; a loop member whose type reached the refused node only through another member stays
// silent until it is refused a run itself. Every node stops at the cap and none reports twice.
TEST_F(PropagatorTest, LoopsThatNeverSettleReportOnTheRefusedNodeAndItsSender) {
  // Take the loop of three with a cap of 15. The nodes run in the order 0, 1, 2 until each has had
  // 15 runs. The last run of node 2 schedules node 0 for a sixteenth, which is refused: node 0
  // reports, and so does node 2 as its sender. Node 1 only fed node 2, whose run was still
  // allowed, so it stays silent.
  struct Shape {
    const char* what;
    int size;
    std::vector<std::pair<int, int>> edges; // source and target, by position
    std::vector<int> reporting;             // the nodes with the error, in order
  };
  const Shape shapes[] = {
      {"two nodes feeding each other: one error each", 2, {{0, 1}, {1, 0}}, {0, 1}},
      {"a node feeding itself: one error", 1, {{0, 0}}, {0}},
      {"a loop of three: the refused node and the one that fed it", 3, {{0, 1}, {1, 2}, {2, 0}}, {0, 2}},
  };
  // The cap is written out in this text, while the run counts below use MAX_ATTEMPTS; a changed
  // cap needs both to be adapted.
  const std::string capped =
      "error: Type forward graph execution was not able to reach a stable point after: `15` attempts @";
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    // A collector for each shape, so that the errors compared are those of this loop alone.
    NodeBaseMessageCollector local;
    TarnelTypePropagator executor(context);
    TarnelTypeResolutionContext::ExecutorFrame frame(context,
                                                     {nullptr, &executor, nullptr, &parsingContext, &local});
    int made = 0;
    // The counter is shared by all nodes of the shape, so no answer equals an earlier one and each
    // run sends a change on.
    auto fresh = [&](TypeNode&, TarnelTypeResolutionContext&) -> TarnelType* {
      return NumberType::create(utils::toText(++made));
    };
    std::vector<TypeNode*> nodes;
    for (int i = 0; i < shape.size; ++i)
      nodes.push_back(node(fresh, tree("n", 10 * (i + 1))));
    for (auto [source, target] : shape.edges)
      edge(nodes[source], nodes[target]);
    // In each shape the first node has an input, so it is not ready by itself. A type on that edge
    // sets the loop going.
    for (Edge* into : nodes[0]->incomingEdges())
      into->propagateType(NumberType::create(), context); // the first node starts
    std::vector<std::string> expected;
    for (int i : shape.reporting)
      expected.push_back(capped + std::to_string(10 * (i + 1)));
    auto reported = [&] {
      std::vector<std::string> out;
      for (const auto& e : local.nodeErrors())
        out.push_back("error: " + u8(e.message->message()) + " @" +
                      std::to_string(e.location->startPosition.index()));
      return out;
    };

    executor.runScheduled();
    // The silent node has used up its runs too; it just has not been refused one.
    for (TypeNode* n : nodes)
      EXPECT_EQ(n->executionCount(), TypeNode::MAX_ATTEMPTS);
    EXPECT_EQ(reported(), expected);

    // Scheduled again in order, each is refused: the silent ones report now, the others not again.
    for (int i = 0; i < shape.size; ++i) {
      executor.scheduleNode(*nodes[i]);
      if (std::find(shape.reporting.begin(), shape.reporting.end(), i) == shape.reporting.end())
        expected.push_back(capped + std::to_string(10 * (i + 1)));
    }
    // Sorting as text gives the order of the positions because they all have two digits.
    std::sort(expected.begin(), expected.end()); // the collector lists errors by location
    executor.runScheduled();
    for (TypeNode* n : nodes)
      EXPECT_EQ(n->executionCount(), TypeNode::MAX_ATTEMPTS);
    EXPECT_EQ(reported(), expected);
  }
}

// A long chain whose first node changes fifteen times: every node runs fifteen times, passes on
// each change and settles on its last allowed run, so nothing reports.
TEST_F(PropagatorTest, AChainThatChangesFifteenTimesThenSettlesReportsNothing) {
  int made = 0;
  // Its answers are the numbers 1 to 15, one for each run, so the last node must end with "15".
  TypeNode* first = node([&](TypeNode&, TarnelTypeResolutionContext&) -> TarnelType* {
    return NumberType::create(utils::toText(++made));
  });
  std::vector<TypeNode*> chain{first};
  for (int i = 1; i < 50; ++i) {
    chain.push_back(node(passOn()));
    edge(chain[i - 1], chain[i]);
  }
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
  // One complete run for each change, so every change passes down the whole chain before the next
  // is made. No node is asked for a sixteenth run, and reaching the cap alone is no error.
  for (int change = 0; change < TypeNode::MAX_ATTEMPTS; ++change) {
    propagator.scheduleNode(*first);
    propagator.runScheduled();
  }
  for (TypeNode* n : chain)
    EXPECT_EQ(n->executionCount(), TypeNode::MAX_ATTEMPTS);
  EXPECT_EQ(typeText(chain.back()), "15");
  EXPECT_TRUE(messages().empty());
}

TEST_F(PropagatorTest, ANodeThatKeepsReschedulingItselfRunsFifteenTimes) {
  TypeNode* restless = node([&](TypeNode& self, TarnelTypeResolutionContext& ctx) -> TarnelType* {
    // A node may schedule itself while it is running. It answers null, so no type is sent and only
    // the cap can end this; the one message comes from the refused sixteenth run.
    ctx.currentExecutor()->scheduleNode(self);
    return nullptr;
  });
  run(graph({restless}));
  EXPECT_EQ(restless->executionCount(), TypeNode::MAX_ATTEMPTS);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PropagatorTest, NodesPassingTheSameTypeBackAndForthSettleWithoutMessages) {
  TypeNode* a = node(passOn());
  TypeNode* b = node(passOn());
  Edge* toA = edge(b, a);
  edge(a, b);
  TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(nullptr, &propagator));
  // The type goes to a, on to b and back over this edge. If a runs a second time, its answer
  // equals the stored one and is not sent, which bounds both nodes at two runs.
  toA->propagateType(StringType::create(u"s"), context);
  propagator.runScheduled();
  EXPECT_LT(a->executionCount(), 3);
  EXPECT_LT(b->executionCount(), 3);
  EXPECT_EQ(typeText(a), "\"s\"");
  EXPECT_EQ(typeText(b), "\"s\"");
  EXPECT_TRUE(messages().empty());
}

TEST_F(PropagatorTest, AnExpectedTypeIsCheckedAndItsErrorsGoToTheSourceNode) {
  struct Case {
    const char* what;
    TarnelType* expected;
    TarnelType* sent;
    bool supportsCoercion;
    const char* stored; // the text of the type the edge keeps
    // Whether the edge is marked as failed. This is separate from the message: a mismatch that
    // converts leaves the mark unset but is still reported.
    bool error;
    const char* message; // the one error on the source node, or none
  };
  const Case cases[] = {
      {"a type that fits", StringType::create(), StringType::create(u"s"), true, "\"s\"", false, nullptr},
      {"a mismatch, coercion not supported", StringType::create(), NumberType::create(u"1"), false, "1", true,
       "Expecting Type: `String`, but got: `1`."},
      {"a mismatch with no coercion to give", StringType::create(), ObjectType::create({}, false, false),
       true, "Object", true, "Expecting Type: `String`, but got: `Object`."},
      {"a mismatch that converts: the converted type, reported all the same", NumberType::create(),
       StringType::create(u"12"), true, "12", false, "Expecting Type: `Number`, but got: `\"12\"`."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeBaseMessageCollector local;
    TarnelTypePropagator executor(context);
    TypeNode* source = node(passOn(), tree("source", 3));
    TypeNode* target = node(passOn());
    Edge* checked = edge(source, target, &EdgeLabels::VALUE, c.expected, c.supportsCoercion);
    // The frame names the local queue and collector, since propagating schedules the target in the
    // one and reports to the other.
    TarnelTypeResolutionContext::ExecutorFrame frame(context,
                                                     {nullptr, &executor, nullptr, &parsingContext, &local});
    // Called directly on the edge, so the source never runs; it matters only as the place of the
    // error.
    checked->propagateType(c.sent, context);
    ASSERT_NE(checked->incomingTypeOrNull(), nullptr);
    EXPECT_EQ(u8(checked->incomingType()->toString()), c.stored);
    if (c.message == nullptr) {
      // A type that fits is kept as the very object sent, without a copy.
      EXPECT_EQ(checked->incomingType(), c.sent);
    }
    EXPECT_EQ(checked->error(), c.error);
    // The target becomes due in every case: a mismatch is reported but does not stop the flow.
    EXPECT_EQ(executor.scheduledNodes(), std::vector<TypeNode*>{target});
    const auto errors = local.nodeErrors();
    // Has to end the test on a wrong count, because errors[0] is read below.
    ASSERT_EQ(errors.size(), c.message != nullptr ? 1u : 0u);
    if (c.message != nullptr) {
      EXPECT_EQ(u8(errors[0].message->message()), c.message);
      EXPECT_EQ(errors[0].location->startPosition.index(), 3);
    }
  }
}

TEST_F(PropagatorTest, ARunNeedsAFrameAndALimitFailureEndsItCleanly) {
  TypeNode* lone = node(passOn());
  propagator.scheduleNode(*lone);
  // Scheduling works without a frame; running and propagating do not.
  EXPECT_THROW(propagator.runScheduled(), TypeInternalError);
  EXPECT_THROW(edge(lone, node(passOn()))->propagateType(StringType::create(), context), TypeInternalError);

  TypeNode* deep =
      node([](TypeNode&, TarnelTypeResolutionContext&) -> TarnelType* { throw TypeNestingTooDeep(); });
  {
    TarnelTypePropagator failing(context);
    // This run opens its own frame, which must be closed again even when the resolver throws;
    // otherwise the context would keep pointing to a propagator that is about to be destroyed.
    EXPECT_THROW(failing.run(*graph({deep}), nullptr, &parsingContext, collector), TypeNestingTooDeep);
    EXPECT_FALSE(context.hasCurrentFrame());
  }
  propagator.scheduleNode(*deep); // released by the failed run: free to be scheduled again
  // The two are `lone`, still waiting because the run without a frame was refused before it took
  // anything from the queue, and `deep`.
  EXPECT_EQ(propagator.scheduledCount(), 2u);
}

TEST_F(PropagatorTest, ALongChainAcrossGraphsIsPulledAndRunOnASmallStack) {
  // Long enough that one nested call for each node would exhaust a small stack, so both the walk
  // upstream and the run must work without recursion along the chain.
  constexpr int kLength = 100000;
  std::vector<TypeNode*> chain;
  chain.reserve(kLength);
  chain.push_back(literal(StringType::create(u"s")));
  for (int i = 1; i < kLength; ++i) {
    chain.push_back(node(passOn()));
    edge(chain[i - 1], chain[i]);
  }
  TypeNode* waiting = node(passOn());
  edge(chain.back(), waiting);
  TypeGraph* parent = arena.make<TypeGraph>(std::span<TypeNode* const>(chain));
  graph({waiting}, parent);
  test::runOnSmallStack([&] {
    TypeStoreScope open(store);
    TarnelTypeResolutionContext::ExecutorFrame frame(context, frameOf(waiting->parentGraph(), &propagator));
    propagator.scheduleNodes(std::vector<TypeNode*>{waiting});
    // The pull crosses into the parent graph and walks back to the literal at the front, the only
    // node that is ready; the others follow as their edges receive types.
    EXPECT_EQ(due(), std::vector<TypeNode*>{chain.front()});
    propagator.runScheduled();
  });
  EXPECT_EQ(typeText(waiting), "\"s\"");
  // A node in the middle ran once: each link gets the type a single time, so the work grows with
  // the length of the chain.
  EXPECT_EQ(chain[kLength / 2]->executionCount(), 1);
}

} // namespace
} // namespace korvane::ts

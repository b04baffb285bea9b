/*
 * Follows a type message from its report to the list that callers read. A collector takes a
 * message, a graph node and possibly a location, settles that location against the node's own, and
 * returns the entries ordered by start offset. The resolution context puts one step in front: it
 * passes reports to the collector of its current frame, so a frame has to be pushed before
 * anything is reported through it. The last test follows another path of the same context, the
 * lookup of a function's sub-graph. Addresses are compared where the identity of an object
 * matters, values where a copy will do.
 */
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "parser/Message.h"
#include "parser/ast/NameIdentifier.h"
#include "ts/FunctionTypes.h"
#include "ts/NodeBaseMessageCollector.h"
#include "ts/PlainTypes.h"
#include "ts/ScalarTypes.h"
#include "ts/TarnelTypeResolutionContext.h"
#include "ts/TypeLimits.h"
#include "ts/TypeNode.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using parser::location::TarnelLocation;
using Entry = NodeBaseMessageCollector::Entry;

class NodeMessagesTest : public test::TypeTest {
 protected:
  // A syntax-tree node at the location (none when null) and a type-graph node over it.
  TypeNode* nodeAt(const TarnelLocation* location) {
    // The name is the same for every node built here, so two of these syntax nodes differ by
    // object and location only. The ordering test needs that to show that equal nodes keep
    // separate entries.
    auto* ast = arena.make<parser::ast::NameIdentifier>(utils::Text(u"x"));
    ast->setLocation(location);
    return arena.make<TypeNode>(ast);
  }
  const parser::Message* message(const char16_t* text) {
    return arena.make<parser::DefaultMessage>(u"Test", utils::Text(text),
                                              parser::MessageCategory::ParsingPhaseCategory);
  }
  // Reduces the entries to their start offsets, keeping their order. An entry at the unknown
  // location counts as 0.
  static std::vector<int32_t> starts(const NodeBaseMessageCollector::EntryList& entries) {
    std::vector<int32_t> out;
    for (const Entry& e : entries)
      out.push_back(e.location->startPosition.index());
    return out;
  }
};

TEST_F(NodeMessagesTest, AMessageIsPlacedInsideItsNode) {
  const TarnelLocation& node = at(10, 20);
  const TarnelLocation& unknownEqual =
      *arena.make<TarnelLocation>(); // equal to the unknown one, another object
  struct Case {
    const char* what;
    const TarnelLocation* nodeLocation; // null: the node has none
    // References rather than copies, because the address of the given and the expected location is
    // looked at below.
    const TarnelLocation& given;
    const TarnelLocation& expected;
  };
  // A location is kept when it lies within the node's bounds, ends included; otherwise the node's
  // whole location replaces it, with no clipping. For a node at 10 to 20, 15 to 25 becomes 10 to
  // 20, not 15 to 20. A node without a location behaves like one at offset 0: it keeps 0 to 0 but
  // turns 3 to 4 into the unknown location.
  const Case cases[] = {
      {"inside", &node, at(12, 15), at(12, 15)},
      {"the node's own bounds", &node, at(10, 20), at(10, 20)},
      {"overlapping the end", &node, at(15, 25), node},
      {"outside", &node, at(30, 40), node},
      {"the unknown location", &node, TarnelLocation::unknown(), node},
      {"a location equal to the unknown one is tested as any other", &node, unknownEqual, node},
      {"a node without location, elsewhere", nullptr, at(3, 4), TarnelLocation::unknown()},
      {"a node without location, at offset 0", nullptr, at(0, 0), at(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypeNode* n = nodeAt(c.nodeLocation);
    const TarnelLocation& placed = NodeBaseMessageCollector::getCorrectLocation(*n, c.given);
    EXPECT_EQ(placed, c.expected);
    // Equal values are not enough where the table names the very same object or the unknown
    // singleton: there the result has to be that object.
    if (&c.expected == &c.given || &c.expected == &TarnelLocation::unknown()) {
      EXPECT_EQ(&placed, &c.expected);
    }

    NodeBaseMessageCollector atGiven;
    NodeBaseMessageCollector atNode;
    const parser::Message* m = message(u"m");
    // Reporting with a location must store what getCorrectLocation answered; reporting without one
    // skips the placement and points at the syntax node's own location, hence the address
    // comparison at the end.
    atGiven.error(m, *n, c.given);
    atNode.error(m, *n);
    ASSERT_EQ(atGiven.nodeErrors().size(), 1u);
    EXPECT_EQ(*atGiven.nodeErrors()[0].location, placed);
    EXPECT_EQ(atGiven.nodeErrors()[0].message, m);
    ASSERT_EQ(atNode.nodeErrors().size(), 1u);
    EXPECT_EQ(atNode.nodeErrors()[0].location, &n->astNode()->location()) << "without a location: the node's";
  }
}

TEST_F(NodeMessagesTest, AGivenLocationIsKeptAfterTheReport) {
  // A trial collector's entry lives no longer than the check that reported it.
  TypeNode* n = nodeAt(&at(10, 20));
  NodeBaseMessageCollector collector;
  {
    // Owned by this block and destroyed at its end, so an entry that merely pointed at it would
    // dangle when the lists are read. The range 12 to 15 lies inside the node, so it is the given
    // location, not the node's, that has to survive.
    auto given = std::make_unique<TarnelLocation>(at(12, 15));
    collector.error(message(u"e"), *n, *given);
    collector.warning(message(u"w"), *n, *given);
  }
  at(30, 40); // the test arena's next allocation
  ASSERT_EQ(collector.nodeErrors().size(), 1u);
  EXPECT_EQ(*collector.nodeErrors()[0].location, at(12, 15));
  ASSERT_EQ(collector.nodeWarnings().size(), 1u);
  EXPECT_EQ(*collector.nodeWarnings()[0].location, at(12, 15));
  // The node's own location is taken as it is (it starts first).
  collector.error(message(u"own"), *n);
  EXPECT_EQ(collector.nodeErrors()[0].location, &n->astNode()->location());
}

TEST_F(NodeMessagesTest, ListsByNodeIdentityInSourceOrder) {
  NodeBaseMessageCollector collector;
  EXPECT_TRUE(collector.nodeErrors().empty());
  EXPECT_TRUE(collector.nodeWarnings().empty());

  TypeNode* at30 = nodeAt(&at(30, 39));
  TypeNode* at10 = nodeAt(&at(10, 19));
  // Shares the syntax node of at10, so both have the same start offset and their entries meet in
  // the middle of the list.
  TypeNode* alsoAt10 = arena.make<TypeNode>(at10->astNode()); // another graph node, same syntax node
  TypeNode* equalElsewhere = nodeAt(&at(20, 29));             // an equal syntax node, another place
  TypeNode* unlocated = nodeAt(nullptr);
  const parser::Message* first = message(u"first");
  const parser::Message* second = message(u"second");
  const parser::Message* warning = message(u"warning");

  // Reported out of source order on purpose: the start offsets arrive as 30, 10, 20, 10, 10, 0.
  collector.error(first, *at30);
  collector.error(first, *at10);
  collector.error(first, *equalElsewhere);
  collector.error(second, *alsoAt10, at(10, 12));
  collector.error(second, *alsoAt10, at(10, 12)); // kept twice
  collector.error(first, *unlocated);
  collector.warning(warning, *at10);

  const auto errors = collector.nodeErrors();
  // Sorted by start offset, with the repeated report still counted: six reports give six entries.
  // The node without a location comes first, with 0.
  EXPECT_EQ(starts(errors), (std::vector<int32_t>{0, 10, 10, 10, 20, 30}));
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_TRUE(errors[0].location->isUnknownSingleton());
  EXPECT_EQ(errors[1].message, first) << "one node's entries at one offset stay in report order";
  EXPECT_EQ(errors[2].message, second);
  EXPECT_EQ(errors[3].message, second);
  // Warnings have a list of their own; the one at offset 10 is not among the six errors.
  const auto warnings = collector.nodeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, warning);
}

TEST_F(NodeMessagesTest, TheContextAnswersAndRecordsThroughItsCurrentFrame) {
  TarnelTypeResolutionContext context;
  EXPECT_EQ(context.rootGraph(), nullptr);
  EXPECT_FALSE(context.hasCurrentFrame());
  TypeNode* node = nodeAt(&at(5, 6));
  // With no frame pushed there is no collector to report to, so reading the executor and reporting
  // an error both throw instead of dropping the request.
  EXPECT_THROW((void)context.currentExecutor(), TypeInternalError);
  EXPECT_THROW(context.error(message(u"m"), *node), TypeInternalError);

  NodeBaseMessageCollector collectorA;
  NodeBaseMessageCollector collectorB;
  int handles[8] = {}; // stand-ins for the graph, propagator, navigator and parsing context
  // Takes four neighbouring slots from base on, 0 to 3 for one frame and 4 to 7 for the other, so
  // the frames share no pointer and a mix-up between them shows. The addresses serve as
  // identities; the ints are not objects of those types and must not be used as such.
  auto frame = [&](int base, NodeBaseMessageCollector& c) {
    return TarnelTypeResolutionContextValues{
        reinterpret_cast<const TypeGraph*>(&handles[base]),
        reinterpret_cast<BaseTarnelTypePropagator*>(&handles[base + 1]),
        reinterpret_cast<const scope::ScopesNavigator*>(&handles[base + 2]),
        reinterpret_cast<TypeHelperProvider*>(&handles[base + 3]), &c};
  };
  const TarnelTypeResolutionContextValues a = frame(0, collectorA);
  const TarnelTypeResolutionContextValues b = frame(4, collectorB);
  {
    // The frame lasts as long as this object: its constructor pushes the values and leaving the
    // block takes them off again.
    TarnelTypeResolutionContext::ExecutorFrame pushA(context, a);
    {
      TarnelTypeResolutionContext::ExecutorFrame pushB(context, b);
      EXPECT_EQ(context.currentFrame(), b);
      EXPECT_EQ(context.currentExecutor(), b.bwtp);
      EXPECT_EQ(context.currentScopeNavigator(), b.sn);
      EXPECT_EQ(context.currentParsingContext(), b.pc);
      EXPECT_EQ(context.currentNodeMessageCollector(), &collectorB);
      context.error(message(u"e"), *node);
      context.error(message(u"e"), *node, at(5, 5));
      context.warning(message(u"w"), *node);
    }
    // The inner block has ended, so the outer frame is current again and the next error goes to
    // collectorA.
    EXPECT_EQ(context.currentFrame(), a);
    context.error(message(u"e"), *node);
  }
  EXPECT_FALSE(context.hasCurrentFrame());
  // Two errors and a warning were reported under the inner frame and one error under the outer
  // one. Nothing is passed on to the collector of the enclosing frame.
  EXPECT_EQ(collectorB.nodeErrors().size(), 2u);
  EXPECT_EQ(collectorB.nodeWarnings().size(), 1u);
  EXPECT_EQ(collectorA.nodeErrors().size(), 1u);
  EXPECT_TRUE(collectorA.nodeWarnings().empty());
}

TEST_F(NodeMessagesTest, FunctionSubGraphsComeFromTheGraphsProviderOnly) {
  // Static because a member function of a local class cannot use the automatic variables of the
  // function around it.
  static std::vector<TarnelType*> asked;
  static int graph;
  class Provider final : public FunctionSubGraphProvider {
   public:
    const TypeGraph* functionSubGraphFor(const DynamicReturnType&, const TypeList& parameterTypes,
                                         TarnelTypeResolutionContext&) override {
      asked = parameterTypes;
      return reinterpret_cast<const TypeGraph*>(&graph);
    }
  } provider;
  FunctionSubGraphProvider* lookup = &provider;
  TarnelType* first = StringType::create();
  TarnelType* second = NumberType::create();
  auto* function = DynamicReturnType::create({FunctionTypeParameter::create(u"a", first, false, nullptr),
                                              FunctionTypeParameter::create(u"b", second, true, nullptr)},
                                             nullptr, nullptr, nullptr, std::nullopt, nullptr, nullptr);

  // Without a root graph the answer is null and the provider is not even asked, as the empty list
  // shows.
  TarnelTypeResolutionContext withoutGraph(nullptr, lookup);
  EXPECT_EQ(FunctionTypeHelper::getFunctionSubGraphFor(*function, withoutGraph), nullptr);
  EXPECT_TRUE(asked.empty());
  TarnelTypeResolutionContext withoutLookup(reinterpret_cast<const TypeGraph*>(&graph));
  EXPECT_EQ(FunctionTypeHelper::getFunctionSubGraphFor(*function, withoutLookup), nullptr);

  TarnelTypeResolutionContext withGraph(reinterpret_cast<const TypeGraph*>(&graph), lookup);
  EXPECT_EQ(withGraph.rootGraph(), reinterpret_cast<const TypeGraph*>(&graph));
  EXPECT_EQ(FunctionTypeHelper::getFunctionSubGraphFor(*function, withGraph),
            reinterpret_cast<const TypeGraph*>(&graph));
  // The provider receives the bare parameter types, in the order in which the function declares
  // them.
  EXPECT_EQ(asked, (std::vector<TarnelType*>{first, second}));
}

} // namespace
} // namespace korvane::ts

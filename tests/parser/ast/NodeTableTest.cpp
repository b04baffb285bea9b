#include "parser/ast/NodeTable.h"

#include <utility>
#include <vector>

#include "parser/ast/NodeTestSupport.h"

namespace korvane::parser::ast::test {
namespace {

class NodeTableTest : public NodeFixture {};

TEST_F(NodeTableTest, AnArenaNumbersItsNodesInTheOrderItMakesThem) {
  NumberNode* first = lit(u"1");
  NumberNode* second = lit(u"2");
  utils::Arena other;
  NumberNode* elsewhere = other.make<NumberNode>(u"3");
  NumberNode onStack(u"4");
  EXPECT_EQ(first->nodeNumber(), 1u);
  EXPECT_EQ(second->nodeNumber(), 2u);
  EXPECT_EQ(arena.nodesNumbered(), 2u);
  // Numbers are per arena: the other arena starts again; a node made outside an arena has none.
  EXPECT_EQ(elsewhere->nodeNumber(), 1u);
  EXPECT_EQ(onStack.nodeNumber(), 0u);
}

// While numbers are held back (a parse runs), nodes are made without one and counted; a walk gives
// numbers afterwards to the nodes it reaches, and only to those of the arena that made them.
TEST_F(NodeTableTest, HeldBackNumbersAreGivenLaterToTheNodesOfTheArenaOnly) {
  NumberNode* early = lit(u"0");
  utils::Arena other;
  NumberNode* foreign = nullptr;
  NumberNode* abandoned = nullptr;
  NumberNode* kept = nullptr;
  {
    utils::Arena::HeldBackNumbers heldBack(arena);
    abandoned = lit(u"1");
    {
      utils::Arena::HeldBackNumbers again(arena);
      kept = lit(u"2");
    }
    EXPECT_EQ(lit(u"3")->nodeNumber(), 0u); // still held back: the inner guard restored that
    foreign = other.make<NumberNode>(u"4");
  }
  EXPECT_EQ(early->nodeNumber(), 1u);
  EXPECT_EQ(abandoned->nodeNumber(), 0u);
  EXPECT_EQ(kept->nodeNumber(), 0u);
  EXPECT_EQ(arena.nodesUnnumbered(), 3u);
  EXPECT_EQ(foreign->nodeNumber(), 1u); // the other arena numbered it as usual

  kept->takeNumber(arena);
  foreign->takeNumber(arena);
  early->takeNumber(arena);
  EXPECT_EQ(kept->nodeNumber(), 2u);
  EXPECT_EQ(foreign->nodeNumber(), 1u);
  EXPECT_EQ(early->nodeNumber(), 1u);
  EXPECT_EQ(lit(u"5")->nodeNumber(), 3u);
  EXPECT_EQ(abandoned->nodeNumber(), 0u);
}

// Nodes of the root's arena are kept by number; a node of another arena with the same number, and
// a node without a number, are kept apart from them.
TEST_F(NodeTableTest, KeepsTheTreeArenasNodesByNumberAndOthersBesideThem) {
  NumberNode* a = lit(u"1");
  NumberNode* b = lit(u"2");
  utils::Arena other;
  NumberNode* foreign = other.make<NumberNode>(u"3"); // number 1, as `a`
  NumberNode onStack(u"4");
  NodeTable<const AstNode*> table(b);

  table.insertOrAssign(a, b);
  table.insertOrAssign(foreign, a);
  table.insertOrAssign(&onStack, foreign);
  EXPECT_EQ(table.get(a), b);
  EXPECT_EQ(table.get(foreign), a);
  EXPECT_EQ(table.get(&onStack), foreign);
  EXPECT_EQ(table.find(b), nullptr);
  EXPECT_EQ(table.find(nullptr), nullptr);
  EXPECT_EQ(table.size(), 3u);

  table.insertOrAssign(a, a); // replaced, not added
  EXPECT_EQ(table.get(a), a);
  EXPECT_EQ(table.size(), 3u);

  // A node made after the table was sized (a phase's new node) grows it.
  NumberNode* later = nullptr;
  for (int i = 0; i < 40; ++i)
    later = lit(u"5");
  EXPECT_EQ(table.find(later), nullptr);
  table.insertOrAssign(later, b);
  EXPECT_EQ(table.get(later), b);
  EXPECT_EQ(table.get(a), a);
  EXPECT_EQ(table.size(), 4u);
}

// The table of a large tree is, after the arena, the largest thing a request keeps: a node made
// after the table was sized grows it to the nodes the arena has made by then (with a little room),
// never to a multiple of the tree.
TEST_F(NodeTableTest, ALaterNodeGrowsTheTableToTheArenasNodesNotToAMultiple) {
  NumberNode* root = nullptr;
  for (int i = 0; i < 1000; ++i)
    root = lit(u"1");
  NodeTable<int32_t> table(root);
  EXPECT_EQ(table.denseSlots(), 1001u);

  NumberNode* firstLater = lit(u"2");
  NumberNode* lastLater = nullptr;
  for (int i = 0; i < 99; ++i)
    lastLater = lit(u"3");
  table.insertOrAssign(lastLater, 7);
  const size_t grown = table.denseSlots();
  EXPECT_GE(grown, size_t{arena.nodesNumbered()} + 1);
  EXPECT_LE(grown, size_t{arena.nodesNumbered()} + 1 + 1001 / 16);
  // The later nodes made before it found room in the same growth.
  table.insertOrAssign(firstLater, 5);
  EXPECT_EQ(table.denseSlots(), grown);
  EXPECT_EQ(table.get(firstLater), 5);
  EXPECT_EQ(table.get(lastLater), 7);
  EXPECT_EQ(table.get(root), 0);
}

// The sparse table answers as the full table would for every node, marked or not: the marked
// nodes of the root's arena by their rank among the marked numbers (across the words of the bit
// set), every other node beside them; it holds a slot per marked node only.
TEST_F(NodeTableTest, ASparseTableAnswersAsTheFullTableWithASlotPerMarkedNode) {
  std::vector<NumberNode*> nodes;
  for (int i = 0; i < 200; ++i)
    nodes.push_back(lit(u"1")); // numbers 1 to 200
  utils::Arena other;
  NumberNode* foreign = other.make<NumberNode>(u"2"); // number 1 of another arena
  NumberNode onStack(u"3");
  SparseNodeTable<uint32_t> sparse(nodes.back());
  NodeTable<uint32_t> full(nodes.back());

  const std::vector<uint32_t> marked = {1, 2, 63, 64, 65, 127, 128, 129, 191, 192, 200};
  for (uint32_t number : marked)
    sparse.mark(nodes[number - 1]);
  sparse.mark(foreign); // no slot: it has no number of the root's arena
  sparse.seal();
  EXPECT_EQ(sparse.denseSlots(), marked.size());
  NumberNode* later = lit(u"4"); // made after the table was sized

  // Values on most marked nodes (not on 128), on a few unmarked ones and on the others.
  std::vector<std::pair<const AstNode*, uint32_t>> recorded;
  for (uint32_t number : marked)
    if (number != 128)
      recorded.emplace_back(nodes[number - 1], 1000 + number);
  for (uint32_t number : {3u, 66u, 130u})
    recorded.emplace_back(nodes[number - 1], 2000 + number);
  recorded.emplace_back(foreign, 7);
  recorded.emplace_back(&onStack, 8);
  recorded.emplace_back(later, 9);
  recorded.emplace_back(nodes[0], 11); // replaced
  for (const auto& [node, value] : recorded) {
    sparse.insertOrAssign(node, value);
    full.insertOrAssign(node, value);
  }
  std::vector<const AstNode*> asked(nodes.begin(), nodes.end());
  asked.insert(asked.end(), {foreign, &onStack, later, nullptr});
  for (const AstNode* node : asked) {
    SCOPED_TRACE(node != nullptr ? node->nodeNumber() : 0);
    EXPECT_EQ(sparse.get(node), full.get(node));
    EXPECT_EQ(sparse.find(node) != nullptr, full.find(node) != nullptr);
  }
  EXPECT_EQ(sparse.get(nodes[0]), 11u);
  EXPECT_EQ(sparse.get(nodes[199]), 1200u);
  EXPECT_EQ(sparse.find(nodes[127]), nullptr); // marked, no value
  // A value read and written in place, for a marked node and for one beside them.
  for (const AstNode* node :
       {static_cast<const AstNode*>(nodes[127]), static_cast<const AstNode*>(nodes[99])}) {
    uint32_t& value = sparse.slot(node);
    EXPECT_EQ(value, 0u);
    value = 5;
    EXPECT_EQ(sparse.get(node), 5u);
  }
  EXPECT_EQ(sparse.denseSlots(), marked.size());
}

// A node set holds the tree arena's nodes as bits by number (made at the first one) and any other
// node beside them: a node of another arena with the same number, one made outside an arena, one
// made after the set.
TEST_F(NodeTableTest, ANodeSetTellsTheTreesNodesFromOthersWithTheSameNumber) {
  std::vector<NumberNode*> nodes;
  for (int i = 0; i < 130; ++i)
    nodes.push_back(lit(u"1"));
  utils::Arena other;
  NumberNode* foreign = other.make<NumberNode>(u"2"); // number 1 of another arena
  NumberNode onStack(u"3");
  NodeSet set(nodes.back());
  NumberNode* later = lit(u"4");

  const std::vector<std::pair<const AstNode*, bool>> cases = {
      {nodes[0], true}, {nodes[63], true}, {nodes[64], false}, {nodes[129], true},
      {foreign, true},  {&onStack, true},  {later, true},      {nodes[1], false},
  };
  EXPECT_FALSE(set.contains(nodes[0])); // empty: no bits made yet
  for (const auto& [node, inserted] : cases)
    if (inserted)
      set.insert(node);
  set.insert(nullptr);
  NodeSet empty(nodes.back());
  empty.insert(foreign); // only others: the dense part stays unmade
  for (const auto& [node, inserted] : cases) {
    SCOPED_TRACE(node->nodeNumber());
    EXPECT_EQ(set.contains(node), inserted);
    EXPECT_EQ(empty.contains(node), node == foreign);
  }
  EXPECT_FALSE(set.contains(nullptr));
  EXPECT_FALSE(set.contains(other.make<NumberNode>(u"5"))); // number 2 of the other arena
}

} // namespace
} // namespace korvane::parser::ast::test

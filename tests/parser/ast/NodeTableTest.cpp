#include "parser/ast/NodeTable.h"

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

// Nodes of the root's arena are kept by number; a node of another arena with the same number, and
// a node without a number, are kept apart from them.
TEST_F(NodeTableTest, KeepsTheTreeArenasNodesByNumberAndOthersBesideThem) {
  NumberNode* a = lit(u"1");
  NumberNode* b = lit(u"2");
  utils::Arena other;
  NumberNode* foreign = other.make<NumberNode>(u"3");  // number 1, as `a`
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

  table.insertOrAssign(a, a);  // replaced, not added
  EXPECT_EQ(table.get(a), a);
  EXPECT_EQ(table.size(), 3u);

  // A node made after the table was sized (a phase's new node) grows it.
  NumberNode* later = nullptr;
  for (int i = 0; i < 40; ++i) later = lit(u"5");
  EXPECT_EQ(table.find(later), nullptr);
  table.insertOrAssign(later, b);
  EXPECT_EQ(table.get(later), b);
  EXPECT_EQ(table.get(a), a);
  EXPECT_EQ(table.size(), 4u);
}

}  // namespace
}  // namespace korvane::parser::ast::test

/*
 * Checks how injectPosition numbers a tree: one running counter goes depth first, a node taking
 * its start before its children and its end after them, and the root's end is returned. The new
 * locations call the printer only when a position's source text is read, so the counting printer
 * held by the fixture must outlive them. Frozen nodes use up numbers but keep their old locations.
 */
#include "parser/ast/LocationInjectorHelper.h"

#include "NodeTestSupport.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/NodeSourcePrinter.h"
#include "parser/ast/logical/LogicalNodes.h"
#include "parser/ast/operators/OpNode.h"

namespace korvane::parser::ast {
namespace {

using test::NodeFixture;

class ClassNamePrinter final : public NodeSourcePrinter {
 public:
  utils::Text print(const AstNode& node) const override {
    ++calls;
    return utils::ascii(node.className());
  }
  // Mutable because print is const; the count shows when printing really happens.
  mutable int calls = 0;
};

class LocationInjection : public NodeFixture {
 protected:
  static std::pair<int32_t, int32_t> span(const AstNode* n) {
    return {n->location().startPosition.index(), n->location().endPosition.index()};
  }
  ClassNamePrinter printer;
};

TEST_F(LocationInjection, NumbersDepthFirstAndReturnsTheEnd) {
  // AndNode(a, b): the references are numbered, then their names inside them.
  auto *a = ref(u"a"), *b = ref(u"b");
  auto* root = make<AndNode>(a, b);
  // A leaf spans one number, and a sibling starts one after the previous end: a is 1 to 4 with its
  // name at 2 to 3, so b starts at 5.
  EXPECT_EQ(LocationInjectorHelper::injectPosition(arena, root, 0, &printer), 9);
  EXPECT_EQ(span(a->variable), std::make_pair(2, 3));
  EXPECT_EQ(span(a), std::make_pair(1, 4));
  EXPECT_EQ(span(b->variable), std::make_pair(6, 7));
  EXPECT_EQ(span(b), std::make_pair(5, 8));
  EXPECT_EQ(span(root), std::make_pair(0, 9));

  auto* leaf = lit(u"1");
  EXPECT_EQ(LocationInjectorHelper::injectPosition(arena, leaf, 7, &printer), 8);
  EXPECT_EQ(span(leaf), std::make_pair(7, 8));
  EXPECT_EQ(printer.calls, 0); // nothing is printed while numbering
}

TEST_F(LocationInjection, SyntheticLocationsKeepTheResourceAndPrintTheNode) {
  auto* parsedResource = name(u"my::Module");
  auto* parsed = lit(u"1");
  parsed->setLocation(make<location::TarnelLocation>(location::Position::indexed(3, &input),
                                                     location::Position::indexed(4, &input), parsedResource));
  auto* unlocated = lit(u"2");
  auto* root = make<BinaryOpNode>(grammar::AdditionOpId, parsed, unlocated);
  LocationInjectorHelper::injectPosition(arena, root, 0, &printer);

  // Fetched after the injection, which replaces the location: the resource name survives, while
  // lines and columns become -1.
  const location::TarnelLocation& synthetic = parsed->location();
  EXPECT_TRUE(synthetic.extended);
  EXPECT_EQ(synthetic.resourceName, parsedResource);
  EXPECT_EQ(synthetic.startPosition.line(), -1);
  EXPECT_EQ(synthetic.endPosition.column(), -1);
  EXPECT_EQ(synthetic.locationString(), u"Unknown location");
  EXPECT_EQ(unlocated->location().resourceName, NameIdentifier::ANONYMOUS_NAME());
  EXPECT_EQ(root->location().startPosition.source(), u"BinaryOpNode");
  // The one call comes from reading the root's source just above.
  EXPECT_EQ(printer.calls, 1);

  // Without a printer the line text is empty.
  auto* quiet = lit(u"3");
  LocationInjectorHelper::injectPosition(arena, quiet, 0, nullptr);
  EXPECT_EQ(quiet->location().startPosition.source(), u"");
}

TEST_F(LocationInjection, FrozenNodesAreNumberedButNotWritten) {
  auto* shared = located(lit(u"1"), 10, 11);
  AstNodeHelper::freezeTree(shared);
  auto* fresh = lit(u"2");
  auto* root = make<AndNode>(shared, fresh);
  // The frozen node uses up 1 and 2, so fresh starts at 3 and the root ends at 5.
  EXPECT_EQ(LocationInjectorHelper::injectPosition(arena, root, 0, &printer), 5);
  EXPECT_EQ(span(shared), std::make_pair(10, 11));
  EXPECT_FALSE(shared->location().extended);
  EXPECT_EQ(span(fresh), std::make_pair(3, 4));
}

TEST_F(LocationInjection, DeepTreesAreNumberedWithoutRecursion) {
  constexpr int kDepth = 100000;
  AstNode* n = lit(u"0");
  AstNode* leaf = n;
  for (int i = 0; i < kDepth; ++i)
    n = make<DefaultNode>(n, lit(u"1"));
  // Each level adds four numbers: its start, the span of its right leaf, one past its last child.
  EXPECT_EQ(LocationInjectorHelper::injectPosition(arena, n, 0, nullptr), 4 * kDepth + 1);
  // The innermost leaf lies leftmost, so each level puts just its own start number before it.
  EXPECT_EQ(span(leaf), std::make_pair(kDepth, kDepth + 1));
}

} // namespace
} // namespace korvane::parser::ast

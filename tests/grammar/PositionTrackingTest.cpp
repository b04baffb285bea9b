/*
 * Checks how the grammar gives source locations to AST nodes. A test runs a small rule through the
 * harness, which moves the cursor, pushes values and calls an inject rule, then examines the
 * resulting stack text or the node's stored location. The end is taken from the cursor, so a rule
 * has to advance before it injects. The start comes either from a position pushed beneath the node
 * or from the node's first child. Helper functions build located and parenthesised operands
 * directly, without parsing them from the source.
 */
#include "GrammarHarness.h"
#include "grammar/OpIdentifier.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/structure/LiteralNodes.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::annotation::EnclosedMarkAnnotation;
using parser::ast::AstNode;
using parser::ast::BinaryOpNode;
using parser::ast::NameIdentifier;
using parser::ast::NullNode;
using parser::location::TarnelLocation;

// A name node located over [start, end), as the grammar would have built it.
NameIdentifier* locatedName(Grammar& g, const char16_t* text, int32_t start, int32_t end) {
  // The text is not checked against the harness source, so callers must pick offsets that match
  // it.
  auto* n = g.make<NameIdentifier>(text);
  n->setLocation(g.make<TarnelLocation>(g.positionAt(start), g.positionAt(end), g.resourceName));
  return n;
}

// A pair of parentheses around the node, from `open` to just past the closing one.
void enclose(Grammar& g, AstNode* n, int32_t open, int32_t close) {
  // The mark is added beside the node's own location, which keeps excluding the parentheses. With
  // several pairs, the order of the calls is the order of nesting, innermost first.
  n->annotate(g.make<EnclosedMarkAnnotation>(
      TarnelLocation(g.positionAt(open), g.positionAt(close), g.resourceName)));
}

// Returns true even for a count of zero, so that it can be chained with the rules through &&.
bool skip(Grammar& g, int n) {
  for (int i = 0; i < n; ++i)
    g.advance();
  return true;
}

TEST(PositionTracking, NodeSpansFromItsStartToTheCursor) {
  // The null literal at offset 10; the white space its token rule reads after it lies inside.
  GrammarHarness h("          null  ,");
  // pushPosition has to come before nullKeyword: it records 10, and the cursor has reached 14 by
  // the time of the injection.
  RuleRun r = h.run([](Grammar& g) {
    return skip(g, 10) && g.pushPosition() && g.nullKeyword() &&
           g.pushValue(peg::Value::node(g.make<NullNode>())) && g.injectPosition();
  });
  EXPECT_EQ(r.stack, "[NullNode() @10-14]");
  // The second run starts again at offset 0 with an empty stack. Reading the two spaces before
  // injecting moves the end from 14 to 16.
  RuleRun withWhiteSpace = h.run([](Grammar& g) {
    return skip(g, 10) && g.pushPosition() && g.nullKeyword() && g.ws() &&
           g.pushValue(peg::Value::node(g.make<NullNode>())) && g.injectPosition();
  });
  EXPECT_EQ(withWhiteSpace.stack, "[NullNode() @10-16]");
}

TEST(PositionTracking, ReplacesAnEarlierLocationAndLocatesTheNodeOfAnOptional) {
  GrammarHarness h("abcdef");
  RuleRun r = h.run([](Grammar& g) {
    // Both stack entries hold this same node. The first injection gives it 0-2, the second 1-3, so
    // the optional pushed earlier also prints @1-3 at the end.
    NameIdentifier* n = locatedName(g, u"a", 0, 1);
    return g.pushPosition() && skip(g, 2) && g.pushValue(peg::Value::node(n).present()) &&
           g.injectPosition() && skip(g, 1) && g.pushValue(g.positionValue(g.positionAt(1))) &&
           g.pushValue(peg::Value::node(n)) && g.injectPosition();
  });
  // The optional went back as it was; the second injection replaced the first location.
  ASSERT_EQ(r.values.size(), 2u);
  EXPECT_TRUE(r.values[0].isPresent());
  EXPECT_EQ(r.stack, "[Some(NameIdentifier a @1-3), NameIdentifier a @1-3]");
}

TEST(PositionTracking, OperatorsStartAtTheInnermostParenthesesOfTheirLeftOperand) {
  struct Case {
    const char* source;
    std::vector<std::pair<int32_t, int32_t>> parentheses; // innermost first, as the grammar marks them
    int32_t nameStart;
    // For "((a)) + b" the name starts at 2 and the pairs open at 1 and 0; the expected start is 1,
    // the inner pair, not the outermost one.
    int32_t expectedStart;
  } cases[] = {
      {"a + b", {}, 0, 0},
      {"(a) + b", {{0, 3}}, 1, 0},
      {"((a)) + b", {{1, 4}, {0, 5}}, 2, 1},
  };
  for (const Case& c : cases) {
    GrammarHarness h(c.source);
    RuleRun r = h.run([&](Grammar& g) {
      const auto length = static_cast<int32_t>(std::string(c.source).size());
      NameIdentifier* left = locatedName(g, u"a", c.nameStart, c.nameStart + 1);
      for (auto [open, close] : c.parentheses)
        enclose(g, left, open, close);
      NameIdentifier* right = locatedName(g, u"b", length - 1, length);
      auto* sum = g.make<BinaryOpNode>(grammar::AdditionOpId, left, right);
      // The resolved start goes beneath the node, where injectPosition consumes it, leaving one
      // value. The cursor already stands at the end of the source, which becomes the end of the
      // sum.
      return skip(g, length) && g.pushValue(g.positionValue(g.resolveStartPosition(left))) &&
             g.pushValue(peg::Value::node(sum)) && g.injectPosition();
    });
    ASSERT_EQ(r.values.size(), 1u) << c.source;
    const auto* loc = r.values[0].asNode()->storedLocation();
    EXPECT_EQ(loc->startPosition.index(), c.expectedStart) << c.source;
    EXPECT_EQ(loc->endPosition.index(), static_cast<int32_t>(std::string(c.source).size())) << c.source;
  }
}

TEST(PositionTracking, SelectorsStartAtTheirFirstChildsOwnLocation) {
  // Both rules are run on the same two-child node and must give the same span, 1-5. Neither needs
  // a pushed start position, so the node alone is on the stack.
  for (auto rule : {&Grammar::injectBinaryPosition, &Grammar::injectUnaryPosition}) {
    GrammarHarness h("(a).b");
    RuleRun r = h.run([rule](Grammar& g) {
      NameIdentifier* left = locatedName(g, u"a", 1, 2);
      enclose(g, left, 0, 3); // not consulted: the selector starts inside the parentheses
      auto* node = g.make<BinaryOpNode>(grammar::ValueSelectorOpId, left, locatedName(g, u"b", 4, 5));
      return skip(g, 5) && g.pushValue(peg::Value::node(node)) && (g.*rule)();
    });
    const auto* loc = r.values.at(0).asNode()->storedLocation();
    EXPECT_EQ(loc->startPosition.index(), 1);
    EXPECT_EQ(loc->endPosition.index(), 5);
  }
}

TEST(PositionTracking, AFirstChildWithoutLocationGivesTheUnknownStart) {
  GrammarHarness h("ab");
  RuleRun r = h.run([](Grammar& g) {
    // The children are made without locatedName, so there is no start to copy. The injection still
    // succeeds, and the end still comes from the cursor.
    auto* node = g.make<BinaryOpNode>(grammar::ValueSelectorOpId, g.make<NameIdentifier>(u"a"),
                                      g.make<NameIdentifier>(u"b"));
    return skip(g, 2) && g.pushValue(peg::Value::node(node)) && g.injectBinaryPosition();
  });
  const auto* loc = r.values.at(0).asNode()->storedLocation();
  EXPECT_TRUE(loc->startPosition.isUnknown());
  EXPECT_EQ(loc->endPosition.index(), 2);
}

TEST(PositionTracking, AMisusedStackIsAGrammarFaultNotACrash) {
  GrammarHarness h("a");
  // A failed run reports its message in place of the stack text. Here the rule runs alone, with
  // neither a node nor a start position pushed.
  EXPECT_EQ(h.run(&Grammar::injectPosition).stack, "failure: value stack underflow");
  RuleRun notANode = h.run([](Grammar& g) {
    // A start position is present, so the integer on top is what makes this fail.
    return g.pushPosition() && g.pushValue(peg::Value::integer(3)) && g.injectPosition();
  });
  EXPECT_EQ(notANode.stack,
            "failure: injectPosition needs a node, or an optional value holding one, on top of the stack");
  RuleRun noChildren = h.run([](Grammar& g) {
    // NullNode serves as a node without children, leaving the rule nothing to take a start from.
    return g.pushValue(peg::Value::node(g.make<NullNode>())) && g.injectBinaryPosition();
  });
  EXPECT_EQ(noChildren.stack, "failure: a node located from its first child has no children");
}

} // namespace
} // namespace korvane::test

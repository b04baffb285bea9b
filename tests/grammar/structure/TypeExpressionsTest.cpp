#include <algorithm>

#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "utils/ThreadStack.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::AstNode;
using parser::ast::IntersectionTypeNode;
using parser::ast::TypeReferenceNode;
using parser::ast::UnionTypeNode;

std::string ref(const std::string& name) {
  return "TypeReferenceNode(" + name + ",None,None,None)";
}
std::string unionOf(const std::string& members) {
  return "UnionTypeNode(List(" + members + "),None,None)";
}
std::string intersectionOf(const std::string& members) {
  return "IntersectionTypeNode(List(" + members + "),None,None)";
}
const std::string kSchemaS = "SchemaNode(SchemaPropertyNode(StringNode(s),NumberNode(1),None))";
const std::string kSchemaM = "SchemaNode(SchemaPropertyNode(StringNode(m),NumberNode(1),None))";

TEST(TypeExpressions, UnionsAndIntersectionsMergeTheirPlainOperands) {
  const std::string abc = ref("A") + "," + ref("B") + "," + ref("C");
  const std::string u1 = "[" + unionOf(abc) + " @0-9]";
  const std::string u2 = "[" + unionOf(abc) + " @0-11]";
  const std::string schemaUnion = "[UnionTypeNode(List(UnionTypeNode(List(" + ref("A") + "," + ref("B") +
                                  ")," + kSchemaS + ",None)," + ref("C") + "),None,None) @0-18]";
  const std::string metaUnion = "[UnionTypeNode(List(UnionTypeNode(List(" + ref("A") + "," + ref("B") +
                                "),None," + kSchemaM + ")," + ref("C") + "),None,None) @0-19]";
  const std::string twoIntersections =
      "[" +
      unionOf(intersectionOf(ref("A") + "," + ref("B")) + "," + intersectionOf(ref("C") + "," + ref("D"))) +
      " @0-13]";
  const std::string unionInIntersection =
      "[" + intersectionOf(ref("A") + "," + unionOf(ref("B") + "," + ref("C"))) + " @0-11]";
  expectRuleCases(
      &Grammar::typeExpression,
      {
          {"A | B | C", u1.c_str()},
          {"A | (B | C)", u2.c_str()},
          {"(A | B) | C", u2.c_str()},
          // A union with a schema stays one member.
          {"(A | B) {s: 1} | C", schemaUnion.c_str()},
          {"A | B <~ {m: 1} | C", metaUnion.c_str()},
          // "&" binds tighter than "|"; unions never merge into intersections.
          {"A & B | C & D", twoIntersections.c_str()},
          {"A & (B | C)", unionInIntersection.c_str()},
          {"A & (B & C)", ("[" + intersectionOf(abc) + " @0-11]").c_str()},
          // An operator without an operand after it is left to the caller, blanks included.
          {"A || B", ("[" + ref("A") + " @0-1]").c_str(), " || B"},
          {"A | ", ("[" + ref("A") + " @0-1]").c_str(), " | "},
          {"A &", ("[" + ref("A") + " @0-1]").c_str(), " &"},
          {"A | B  ", ("[" + unionOf(ref("A") + "," + ref("B")) + " @0-5]").c_str(), "  "},
          // Metadata cannot stand between intersection members.
          {"A <~ {m: 1} & B", ("[TypeReferenceNode(A,None,None," + kSchemaM + ") @0-11]").c_str(), " & B"},
          {"|", ""},
          {"null", ""},
      });
}

TEST(TypeExpressions, LongChainsKeepEveryMemberOnce) {
  // Each step takes the list of the step before over (a chain costs linear time and memory);
  // parenthesised unions are copied, never emptied.
  for (const char* op : {" | ", " & "}) {
    std::string text = "T0";
    for (int i = 1; i < 20000; ++i)
      text += op + ("T" + std::to_string(i));
    GrammarHarness h(text);
    RuleRun r = h.run(&Grammar::typeExpression);
    ASSERT_EQ(r.rest, "");
    auto* chain = static_cast<parser::ast::MemberListTypeNode*>(onlyNode(r));
    ASSERT_EQ(chain->of.size(), 20000u);
    EXPECT_EQ(GrammarHarness::show(chain->of[19999]),
              ref("T19999") + " @" + std::to_string(text.size() - 6) + "-" + std::to_string(text.size()));
  }
  GrammarHarness h("((A | B) | C) | (A | B) | D");
  RuleRun r = h.run(&Grammar::typeExpression);
  EXPECT_EQ(r.stack, "[" +
                         unionOf(ref("A") + "," + ref("B") + "," + ref("C") + "," + ref("A") + "," +
                                 ref("B") + "," + ref("D")) +
                         " @0-27]");
}

TEST(TypeExpressions, AUnionOfIntersectionsGrowsOneListAcrossTheIntersections) {
  // `A0 & B0 | A1 & B1 | ...`: an intersection is built between two steps of the union, and the
  // union still appends to its one list; the tree's bytes per pair stay the same at twice the
  // pairs (a list copied at every step would double them).
  const auto bytesPerPair = [](int pairs) {
    std::string text;
    for (int i = 0; i < pairs; ++i)
      text += (i > 0 ? " | A" : "A") + std::to_string(i) + " & B" + std::to_string(i);
    GrammarHarness h(text);
    RuleRun r = h.run(&Grammar::typeExpression);
    EXPECT_EQ(r.rest, "");
    auto* chain = parser::ast::cast<UnionTypeNode>(onlyNode(r));
    EXPECT_EQ(chain->of.size(), static_cast<size_t>(pairs));
    EXPECT_EQ(GrammarHarness::show(chain->of[pairs - 1]).substr(0, 20), "IntersectionTypeNode");
    return static_cast<double>(h.arena().bytesAllocated()) / pairs;
  };
  const double small = bytesPerPair(2000);
  const double large = bytesPerPair(4000);
  EXPECT_LE(large, small * 1.1) << small << " -> " << large;
}

TEST(TypeExpressions, MetadataGoesToEverythingAccumulatedSoFar) {
  {
    GrammarHarness h("A | B <~ {m: 1} | C");
    RuleRun r = h.run(&Grammar::typeExpression);
    auto* outer = parser::ast::cast<UnionTypeNode>(onlyNode(r));
    ASSERT_EQ(outer->of.size(), 2u);
    EXPECT_EQ(span(outer->of[0]), "0-15"); // from A to the end of the schema
    EXPECT_EQ(span(outer->of[1]), "18-19");
  }
  {
    GrammarHarness h("A <~ {m: 1} | B");
    RuleRun r = h.run(&Grammar::typeExpression);
    auto* outer = parser::ast::cast<UnionTypeNode>(onlyNode(r));
    ASSERT_EQ(outer->of.size(), 2u);
    EXPECT_EQ(span(outer->of[0]), "0-11");
    EXPECT_NE(parser::ast::cast<TypeReferenceNode>(outer->of[0])->maybeTypeSchema, nullptr);
    EXPECT_EQ(parser::ast::cast<TypeReferenceNode>(outer->of[1])->maybeTypeSchema, nullptr);
  }
  {
    // A parenthesised operand starts the node at its parenthesis.
    GrammarHarness h("(A) <~ {m: 1}");
    RuleRun r = h.run(&Grammar::typeExpression);
    EXPECT_EQ(span(onlyNode(r)), "0-13");
  }
}

TEST(TypeExpressions, MetadataWithoutASchemaGetsThePlaceholder) {
  GrammarHarness h("A <~ x");
  RuleRun r = h.run(&Grammar::typeExpression);
  ASSERT_TRUE(r.matched);
  EXPECT_EQ(r.rest, "x");
  auto* a = parser::ast::cast<TypeReferenceNode>(onlyNode(r));
  EXPECT_EQ(span(a), "0-5"); // up to the blank after "<~"
  ASSERT_TRUE(parser::ast::isa<parser::ast::MissingSchemaNode>(a->maybeTypeSchema));
  EXPECT_TRUE(a->maybeTypeSchema->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  EXPECT_EQ(a->maybeTypeSchema->location().startPosition.index(), 4); // just after "<~"
}

TEST(TypeExpressions, ParenthesesMarkTheInnerNodeWhichKeepsItsLocation) {
  {
    GrammarHarness h("((T))");
    RuleRun r = h.run(&Grammar::typeExpression);
    AstNode* t = onlyNode(r);
    EXPECT_EQ(GrammarHarness::show(t), ref("T") + " @2-3");
    EXPECT_EQ(parenthesisMarks(t), "1-4 0-5"); // the inner pair first
  }
  {
    // A union starts at the innermost parentheses of its first operand.
    GrammarHarness h("((T)) | U");
    RuleRun r = h.run(&Grammar::typeExpression);
    EXPECT_EQ(span(onlyNode(r)), "1-9");
  }
  {
    GrammarHarness h("(T) {s: 1}");
    RuleRun r = h.run(&Grammar::typeExpression);
    AstNode* t = onlyNode(r);
    EXPECT_EQ(GrammarHarness::show(t), "TypeReferenceNode(T,None," + kSchemaS + ",None) @1-2");
    EXPECT_EQ(parenthesisMarks(t), "0-3");
  }
  {
    // Only a schema written directly after the type counts as a first schema.
    GrammarHarness h("(T <~ {m: 1}) {s: 1}");
    RuleRun r = h.run(&Grammar::typeExpression);
    EXPECT_EQ(GrammarHarness::show(onlyNode(r)),
              "TypeReferenceNode(T,None," + kSchemaS + "," + kSchemaM + ") @1-12");
  }
  {
    // Blanks inside the parentheses.
    GrammarHarness h("(  T  )");
    RuleRun r = h.run(&Grammar::typeExpression);
    EXPECT_EQ(span(onlyNode(r)), "3-4");
    EXPECT_EQ(parenthesisMarks(onlyNode(r)), "0-7");
  }
}

TEST(TypeExpressions, ParenthesisedOrFunctionType) {
  expectRuleCases(
      &Grammar::typeExpression,
      {
          {"(String)", ("[" + ref("String") + " @1-7]").c_str()},
          {"(String) -> Number", ("[FunctionTypeNode(List(FunctionParameterTypeNode(None," + ref("String") +
                                  ",false))," + ref("Number") + ",None,None) @0-18]")
                                     .c_str()},
          // Not closed: no basic type at all.
          {"(String", ""},
          {"(String,", ""},
      });
}

TEST(TypeExpressions, SyntaxErrors) {
  EXPECT_EQ(
      GrammarHarness("(T {a: 1}) {b: 2}").syntaxError(&Grammar::typeExpression),
      "Unexpected end of input, expected Redefining schema for enclosed type expressions is not allowed. (line 1, "
      "column 18):\n");
  EXPECT_EQ(GrammarHarness("(T) {b: 2").syntaxError(&Grammar::typeExpression),
            "Unexpected end of input, expected '}' for the Metadata. (line 1, column 10):\n");
}

// ---- cost and depth ----

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

struct DeepRun {
  std::string error; // "" when the whole text parsed
  int64_t work = 0;
};

// Parses the whole text as a type on a thread with the given stack.
DeepRun typeOnStack(const std::string& source, size_t stackBytes) {
  DeepRun out;
  runOnSmallStack(
      [&] {
        GrammarHarness h(source);
        out.error = h.syntaxError(&Grammar::typeExpression);
        out.work = h.grammar().workDone();
      },
      stackBytes);
  return out;
}

// The stack bound is a property of the optimised library; unoptimised and sanitizer builds make
// every frame several times larger, and run the depth tests on a large stack.
#ifndef KORVANE_LARGE_FRAMES
constexpr size_t kSmallStack = 512 * 1024;
#else
constexpr size_t kSmallStack = 64 * 1024 * 1024;
#endif

DeepRun typeOnSmallStack(const std::string& source) {
  return typeOnStack(source, kSmallStack);
}

TEST(TypeExpressions, NestedParenthesesCostLinearWork) {
  // Each "(" is tried as a function type and then as a parenthesised type; both read the same
  // inner type, which is parsed once.
  for (const auto& [open, close] : {std::pair<std::string, std::string>{"(", ")"},
                                    {"(", ") -> B"},
                                    {"{a: ", "}"},
                                    {"A<", ">"},
                                    {"(x: ", ") -> B"}}) {
    const DeepRun d40 = typeOnSmallStack(repeat(open, 40) + "A" + repeat(close, 40));
    const DeepRun d80 = typeOnSmallStack(repeat(open, 80) + "A" + repeat(close, 80));
    EXPECT_EQ(d40.error, "") << open;
    EXPECT_EQ(d80.error, "") << open;
    EXPECT_LT(d80.work, 2 * d40.work + 1000) << open;
  }
  // An unclosed nest is a syntax error found by the error analysis, not an exhausted budget.
  const DeepRun unclosed = typeOnSmallStack(repeat("(", 90) + "A");
  EXPECT_EQ(unclosed.error.rfind("Unexpected end of input, expected ", 0), 0u) << unclosed.error;
  EXPECT_LT(unclosed.work, 200000);
}

TEST(TypeExpressions, DepthIsBoundedByTheNestingGuard) {
  // Each nested type counts one level, also in the error analysis: with the nesting bounded to 100
  // levels (below what the stack allows), 99 fit and 100 do not.
  auto boundedTo100 = [](const std::string& source) {
    DeepRun out;
    runOnSmallStack(
        [&] {
          GrammarHarness h(source);
          peg::ParserLimits limits;
          limits.maxNesting = 100;
          h.grammar().setLimits(limits);
          out.error = h.syntaxError(&Grammar::typeExpression);
        },
        std::max<size_t>(kSmallStack, 8 * 1024 * 1024));
    return out.error;
  };
  EXPECT_EQ(boundedTo100(repeat("(", 99) + "A" + repeat(")", 99)), "");
  EXPECT_EQ(boundedTo100(repeat("(", 99) + "A" + repeat(") -> B", 99)), "");
  EXPECT_EQ(boundedTo100(repeat("(", 99) + "A").rfind("Unexpected end of input", 0), 0u);
  EXPECT_EQ(boundedTo100(repeat("(", 100) + "A" + repeat(")", 100)),
            "failure: The script is nested too deeply to compile.");
  // Without the bound, the stack ends the nesting.
  for (const std::string& deep : {repeat("(", 100'000) + "A" + repeat(")", 100'000), repeat("{a: ", 100'000),
                                  repeat("A<", 100'000) + "A" + repeat(">", 100'000)}) {
    EXPECT_EQ(typeOnSmallStack(deep).error, "failure: The script is nested too deeply to compile.");
  }
}

} // namespace
} // namespace korvane::test

// Scripts typed end to end: a variable read inside a branch has the narrower type its condition
// implies there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ts/TypeCheckHarness.h"

namespace korvane::test {
namespace {

const HostTypes kStringOrNumber{{{"x", "String | Number"}}, ""};

struct Read {
  int occurrence; // of "x" in the script
  const char* type;
};

struct Case {
  const char* script;
  HostTypes host;
  std::vector<Read> reads;
};

void expectReads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TypeCheckRun run(c.script, c.host);
    ASSERT_TRUE(run.ok()) << run.failure();
    for (const Read& read : c.reads)
      EXPECT_EQ(run.typeOf("x", read.occurrence), read.type) << "read " << read.occurrence;
  }
}

TEST(FlowTyping, BranchesNarrowTheVariableTheirConditionTests) {
  expectReads({
      {"if (x is String) x else x", kStringOrNumber, {{1, "String | Number"}, {2, "String"}, {3, "Number"}}},
      {"unless (x is String) x else x", kStringOrNumber, {{2, "Number"}, {3, "String"}}},
      {"x is String and x", kStringOrNumber, {{2, "String"}}},
      {"x is String or x", kStringOrNumber, {{2, "Number"}}},
      {"if (not (x is String)) x else x", kStringOrNumber, {{2, "Number"}, {3, "String"}}},
      {"if (x == \"a\") x else x", kStringOrNumber, {{2, "\"a\""}, {3, "String | Number"}}},
      // Nested conditions narrow what the enclosing branch has narrowed already.
      {"if (x is Null) 0 else if (x is String) x else x",
       {{{"x", "String | Number | Null"}}, ""},
       {{3, "String"}, {4, "Number"}}},
      // A second read in one branch has the same type as the first.
      {"if (x is String) [x, x] else x", kStringOrNumber, {{2, "String"}, {3, "String"}, {4, "Number"}}},
      // A condition about another variable leaves x as it is.
      {"if (y is String) x else x",
       {{{"x", "String | Number"}, {"y", "Any"}}, ""},
       {{1, "String | Number"}, {2, "String | Number"}}},
  });
}

TEST(FlowTyping, AGuardNarrowsTheResultOfItsCase) {
  TypeCheckRun run("x match { case y if (y is String) -> y else -> 1 }", kStringOrNumber);
  ASSERT_TRUE(run.ok()) << run.failure();
  EXPECT_EQ(run.typeOf("y", 3), "String");
}

TEST(FlowTyping, AConditionOnASelectedPropertyNarrowsWhereThePropertyIsFoundOnce) {
  expectReads({
      // x's type intersected with an open {kind: "a"}: the intersection of two open objects holds
      // both properties named kind (String and "a", printed as one repeated property).
      {"if (x.kind == \"a\") x else x",
       {{{"x", "{kind: String, v: Number}"}}, ""},
       {{2, "{kind*: String, v: Number}"}, {3, "{kind: String, v: Number}"}}},
      // The property pairs of a union's members count together: kind is found twice.
      {"if (x.kind == \"a\") x else x",
       {{{"x", "{kind: String} | {kind: Number}"}}, ""},
       {{2, "{ kind: String } | { kind: Number }"}, {3, "{ kind: String } | { kind: Number }"}}},
  });
}

TEST(FlowTyping, TheDumpShowsTheRetyperOfEachBranch) {
  TypeCheckRun run("if (x is String) x else x", kStringOrNumber);
  ASSERT_TRUE(run.ok()) << run.failure();
  const std::string dot = run.dot();
  EXPECT_NE(dot.find("[label=\"Retyper(x, true)\"]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("[label=\"Retyper(x, false)\"]"), std::string::npos) << dot;
}

} // namespace
} // namespace korvane::test

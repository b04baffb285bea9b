// The version check as the first canonical phase of the script chain.
#include "versioncheck/VersionCheckerPhase.h"

#include "parser/annotation/Marks.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/phase/PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;

// Builds the tree by hand instead of parsing, so a test can put any text into a directive, even
// numbers a grammar might not let through. The source text still matters, because messages quote
// it and give positions in it.
class VersionCheck : public PipelineFixture {
 protected:
  // A script whose header holds one version directive per (major, minor), each located over its
  // "%zr major.minor" text.
  PhaseResult<ParsingResultWithDummyScopeNavigator>
  run(std::vector<std::pair<std::string, std::string>> versions) {
    std::string source;
    // One directive per line, in the order of the list. The tree built below counts on this order
    // to find each directive's place.
    for (const auto& [major, minor] : versions)
      source += "%zr " + major + "." + minor + "\n";
    source += "---\n1";
    return runScript(source, [versions](TreeBuilder& b) {
      std::vector<DirectiveNode*> directives;
      int occurrence = 0;
      for (const auto& [major, minor] : versions)
        directives.push_back(
            b.at(b.make<VersionDirective>(b.make<VersionMajor>(u16(major)), b.make<VersionMinor>(u16(minor)),
                                          CodeAnnotations{}),
                 "%zr", occurrence++));
      return b.make<DocumentNode>(b.make<HeaderNode>(std::move(directives)), b.make<NumberNode>(u"1"));
    });
  }
};

// The walk notes whether any call of the tree is written infix, for the implicit-function
// transformer, which has nothing to look for otherwise; the record reaches it with the tree.
TEST_F(VersionCheck, NotesWhetherAnyCallIsWrittenInfix) {
  struct Case {
    const char* name;
    bool infix, nested;
  };
  for (const Case& c : {Case{"no call written infix", false, false}, Case{"an infix call", true, false},
                        Case{"an infix call inside an argument", true, true}}) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh context, so nothing noted or reported for the case before can count
    // for this one.
    ctx_ = newContext();
    PhaseResult<ParsingResultWithDummyScopeNavigator> result = runScript("x", [&c](TreeBuilder& b) {
      // Builds the call f(argument), written in prefix form unless it is annotated afterwards.
      const auto call = [&b](AstNode* argument) {
        return b.make<FunctionCallNode>(b.make<VariableReferenceNode>(b.name("f")),
                                        b.make<FunctionCallParametersNode>(NodeList{argument}));
      };
      FunctionCallNode* marked = call(b.make<NumberNode>(u"1"));
      if (c.infix)
        marked->annotate(b.make<annotation::InfixNotationFunctionCallAnnotation>());
      // The trees are f(f(1)) and, when nested, f(f([f(1)])), with only the innermost call marked.
      // The outermost call never carries the mark, so a walk that stopped at the root, or did not
      // enter arguments and arrays, would miss it.
      AstNode* body = c.nested ? call(b.make<ArrayNode>(NodeList{marked})) : static_cast<AstNode*>(marked);
      return b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{}), call(body));
    });
    ASSERT_TRUE(result.hasResult());
    // The facts are asked for under the phase's own key. A null answer would mean that they did
    // not travel with the tree, so it is ruled out before the flag is read.
    const auto* rare = result.getResult().facts.rareKinds(versioncheck::VersionCheckerPhase::kTreeFacts);
    ASSERT_NE(rare, nullptr);
    EXPECT_EQ(rare->infixCalls, c.infix);
  }
}

TEST_F(VersionCheck, AcceptsTheImplementedMajorUpToItsMinor) {
  // Both parts are compared as numbers, so 07 is 7 and 02 is 2. The minor has only an upper limit,
  // which is why -1 passes.
  const std::pair<std::string, std::string> accepted[] = {{"2", "0"},  {"2", "5"},  {"2", "7"},
                                                          {"2", "07"}, {"02", "7"}, {"2", "-1"}};
  for (const auto& version : accepted) {
    SCOPED_TRACE(version.first + "." + version.second);
    ctx_ = newContext();
    EXPECT_TRUE(run({version}).hasResult());
    EXPECT_EQ(recorded(), Strings{});
  }
}

TEST_F(VersionCheck, RejectsOtherMajorsLaterMinorsAndNumbersThatDoNotFit) {
  struct Case {
    std::string major, minor, actual;
  };
  // The wide numbers sit at the edges of 32 bits: 2147483648 is one more than a signed value
  // holds, and 4294967298 is 2^32 + 2, which leaves 2 when cut to 32 bits. Numbers too wide to fit
  // still appear in full in the message, and -0 is printed as 0.
  const Case cases[] = {
      {"2", "8", "2.8"},
      {"3", "0", "3.0"},
      {"1", "0", "1.0"},
      {"02", "010", "2.10"}, // printed as integers: leading zeros go
      {"2", "99999999999", "2.99999999999"},
      {"2", "2147483648", "2.2147483648"},
      {"4294967298", "0", "4294967298.0"}, // would read as 2 if it wrapped around
      {"-2", "0", "-2.0"},
      {"-0", "00", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actual);
    ctx_ = newContext();
    // The chain stops here: the provisional scope graph is not built.
    EXPECT_FALSE(run({{c.major, c.minor}}).hasResult());
    // The whole list is compared, so exactly one message may be recorded, placed at the first
    // directive and worded to the last character.
    EXPECT_EQ(recorded(), Strings{"error 1:1 [%zr] Invalid tarnel version `" + c.actual +
                                  "`. Supported version is `2.7``"});
  }
}

TEST_F(VersionCheck, OnlyTheFirstDirectiveIsExamined) {
  // A major of 3 is refused when it stands first, so a result here shows that the second directive
  // was not judged.
  EXPECT_TRUE(run({{"2", "0"}, {"3", "0"}}).hasResult());
  // Other messages about the repeated directive are tolerated; only the version complaint must be
  // absent.
  for (const std::string& message : recorded())
    EXPECT_EQ(message.find("Invalid tarnel version"), std::string::npos);
}

TEST_F(VersionCheck, AScriptWithoutVersionDirectivePasses) {
  // Calls runScript directly because run() would still write the "---" separator for an empty
  // list; this script is a bare body.
  auto result = runScript("1", [](TreeBuilder& b) {
    return b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{}), b.make<NumberNode>(u"1"));
  });
  EXPECT_TRUE(result.hasResult());
  EXPECT_EQ(recorded(), Strings{});
}

} // namespace
} // namespace korvane::parser::phase::test

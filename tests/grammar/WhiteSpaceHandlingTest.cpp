#include "GrammarHarness.h"
#include "parser/ast/CommentNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::CommentType;

struct MatchCase {
  const char* source;
  GrammarHarness::RuleFn rule;
  const char* ruleName;
  bool matched;
  const char* rest; // unread input after a match
};

TEST(WhiteSpaceHandling, WhatEachRuleReads) {
  const MatchCase cases[] = {
      {"", &Grammar::ws, "ws", true, ""},
      {"", &Grammar::fws, "fws", false, ""},
      {"", &Grammar::eol, "eol", false, ""},
      {"", &Grammar::fcomments, "fcomments", false, ""},
      {"", &Grammar::comment, "comment", false, ""},
      {" \t\f\r\nx", &Grammar::ws, "ws", true, "x"},
      {"// note\nx", &Grammar::ws, "ws", true, "x"},
      {"  /* a */ /** b */\n// c", &Grammar::ws, "ws", true, ""},
      // A vertical tab and a no-break space are ordinary characters.
      {"\vx", &Grammar::ws, "ws", true, "\vx"},
      {"\xC2\xA0x", &Grammar::ws, "ws", true, "\xC2\xA0x"},
      // fws needs a blank or line break before any comment.
      {"/* c */ x", &Grammar::fws, "fws", false, ""},
      {" /* c */x", &Grammar::fws, "fws", true, "x"},
      {" /* a *//* b */x", &Grammar::fws, "fws", true, "/* b */x"},
      {" // to the end", &Grammar::fws, "fws", true, ""},
      {"\r\n\nx", &Grammar::eol, "eol", true, "x"},
      {"// a\n// b\nx", &Grammar::fcomments, "fcomments", true, "\nx"},
      {"x", &Grammar::comments, "comments", true, "x"},
      // Comments do not nest: the first "*/" ends the comment.
      {"/* a /* b */ c */", &Grammar::comment, "comment", true, " c */"},
      {"/", &Grammar::ws, "ws", true, "/"},
      {"/ 2", &Grammar::ws, "ws", true, "/ 2"},
      // An unterminated block comment is no comment.
      {"/* open", &Grammar::ws, "ws", true, "/* open"},
      {"/* open *", &Grammar::ws, "ws", true, "/* open *"},
      // A lone '*' or '/' inside does not close it; "**/" does.
      {"/* a * b / c **/x", &Grammar::ws, "ws", true, "x"},
      {"//", &Grammar::comment, "comment", true, ""},
  };
  for (const MatchCase& c : cases) {
    GrammarHarness h(c.source);
    RuleRun r = h.run(c.rule);
    EXPECT_EQ(r.matched, c.matched) << c.ruleName << " on '" << c.source << "'";
    if (c.matched) {
      EXPECT_EQ(r.rest, c.rest) << c.ruleName << " on '" << c.source << "'";
    }
    EXPECT_EQ(r.stack, "[]") << c.ruleName << " on '" << c.source << "'";
  }
}

// The comments recorded while reading the text: "kind text @start-end", in offset order.
std::vector<std::string> recorded(GrammarHarness& h) {
  std::vector<std::string> out;
  for (const auto& [offset, node] : h.grammar()._comments) {
    const auto& loc = node->location();
    EXPECT_EQ(loc.startPosition.index(), offset);
    out.push_back(u8(parser::ast::commentTypeName(node->commentType)) + " '" + u8(node->text) + "' @" +
                  std::to_string(loc.startPosition.index()) + "-" + std::to_string(loc.endPosition.index()));
  }
  return out;
}

TEST(WhiteSpaceHandling, RecordsEachCommentOnceWithItsKindTextAndLocation) {
  GrammarHarness h("a // word\r\n/** doc */ /* block */");
  ASSERT_TRUE(h.run([](Grammar& g) { return g.advance() && g.ws(); }).matched);
  // The line comment ends before the line break; its text is trimmed.
  EXPECT_EQ(recorded(h), (std::vector<std::string>{"LineComment 'word' @2-9", "DocComment 'doc' @11-21",
                                                   "BlockComment 'block' @22-33"}));
  // Reading the same comments again (backtracking, error analysis) records nothing new.
  h.run([](Grammar& g) { return g.advance() && g.ws() && g.comment(); });
  EXPECT_EQ(h.grammar()._comments.size(), 3u);
  EXPECT_EQ(h.grammar()._comments.at(2)->location().resourceName, h.grammar().resourceName);
}

TEST(WhiteSpaceHandling, CommentEdgeCases) {
  struct Case {
    const char* source;
    std::vector<std::string> recorded;
  } cases[] = {
      {"//", {"LineComment '' @0-2"}},
      {"// a\rb", {"LineComment 'a' @0-4"}},
      {"/***/", {"DocComment '' @0-5"}},
      // "/**/" reads as a documentation comment running to a later "*/" when there is one ...
      {"/**/ x */", {"DocComment '/ x' @0-9"}},
      // ... and as an empty block comment when there is none.
      {"/**/ x", {"BlockComment '' @0-4"}},
  };
  for (const Case& c : cases) {
    GrammarHarness h(c.source);
    h.run(&Grammar::ws);
    EXPECT_EQ(recorded(h), c.recorded) << c.source;
  }
}

TEST(WhiteSpaceHandling, WithoutDocumentationCommentsAreReadButNotRecorded) {
  GrammarHarness h("/** doc */ // line\nx", /*attachDocumentation=*/false);
  RuleRun r = h.run(&Grammar::ws);
  EXPECT_EQ(r.rest, "x");
  EXPECT_TRUE(h.grammar()._comments.empty());
  EXPECT_TRUE(h.grammar().sb().empty());
}

TEST(WhiteSpaceHandling, DocumentationTextCleanUp) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"\n * Hello\n *  World\n ", "Hello\n World"},
      {" a\r\n * b ", "a\r\nb"},
      {" ** x", "* x"},
      {"x\n *\ty", "x\n\ty"},
      {" first\n   *   second  \n", "first\n  second"},
      {"a * b", "a * b"},
      {" *", ""},
      // A vertical tab at a line start is dropped; a no-break space is kept.
      {"a\n\v\xC2\xA0"
       "b",
       "a\n\xC2\xA0"
       "b"},
  };
  for (const Case& c : cases) {
    GrammarHarness h("/*" + std::string(c.body) + "*/");
    h.run(&Grammar::comment);
    ASSERT_EQ(h.grammar()._comments.size(), 1u) << c.body;
    EXPECT_EQ(u8(h.grammar()._comments.begin()->second->text), c.text) << c.body;
  }
}

TEST(WhiteSpaceHandling, SyntaxErrorsNameTheWhiteSpaceRules) {
  EXPECT_EQ(GrammarHarness("x").syntaxError(&Grammar::fws),
            "Invalid input 'x', expected fws (line 1, column 1):\n");
  EXPECT_EQ(GrammarHarness("x").syntaxError(&Grammar::eol),
            "Invalid input 'x', expected eol (line 1, column 1):\n");
  // An unterminated comment reads to the end of the input, where the error is reported with what
  // the body loop and the closer expected there.
  EXPECT_EQ(GrammarHarness("/* open").syntaxError(&Grammar::comment),
            "Unexpected end of input, expected test, ANY or '*' (line 1, column 8):\n");
}

} // namespace
} // namespace korvane::test

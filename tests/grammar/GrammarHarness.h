// Runs single rules of the Grammar over a text and shows what they left: whether the rule
// matched, where the cursor stopped, the value stack as text, and the syntax error that a failed
// parse of the rule reports. Meant for the rule tests of every grammar section:
//
//   GrammarHarness h("abc  ");
//   RuleRun r = h.run(&Grammar::nameIdentifierNode);
//   EXPECT_EQ(r.stack, "[NameIdentifier abc @0-3]");
//   EXPECT_EQ(r.rest, "  ");
//   EXPECT_EQ(GrammarHarness("x").syntaxError(&Grammar::dot), "Invalid input 'x', expected . (line 1, column
//   1):\n");
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "grammar/Grammar.h"
#include "parser/ast/NameIdentifier.h"
#include "peg/Value.h"
#include "utils/Arena.h"

namespace korvane::test {

struct RuleRun {
  bool matched = false;
  bool cut = false;               // the rule failed after a cut: the parse would end here
  int32_t cursor = 0;             // where the rule left the cursor
  std::string rest;               // the input from the cursor on
  std::vector<peg::Value> values; // the value stack, bottom first (valid while the harness lives)
  std::string stack;              // the value stack as text (see GrammarHarness::show)
};

class GrammarHarness {
 public:
  using RuleFn = bool (grammar::Grammar::*)();

  explicit GrammarHarness(std::string_view source, bool attachDocumentation = true);

  grammar::Grammar& grammar() { return *grammar_; }
  const parser::SafeStringBasedParserInput& input() const { return input_; }
  utils::Arena& arena() { return arena_; }

  // Runs the rule once, in a normal parse, from the start of the text.
  RuleRun run(RuleFn rule);
  RuleRun run(const std::function<bool(grammar::Grammar&)>& rule);

  // Parses the whole text with the rule followed by the end of the input and returns the
  // syntax-error text (the parsing phase's format), or "" when the parse succeeded.
  std::string syntaxError(RuleFn rule);
  std::string syntaxError(const std::function<bool(grammar::Grammar&)>& rule);

  // Text of a value: nodes as "Class text @start-end" (the node's text form, then its stored
  // location when it has one, then "+injected" when it carries the injected mark), texts quoted,
  // optional values as None / Some(..), lists in brackets.
  static std::string show(const peg::Value& v);
  static std::string show(const parser::ast::AstNode* node);

 private:
  parser::SafeStringBasedParserInput input_;
  utils::Arena arena_;
  parser::ast::NameIdentifier resource_{u"test"};
  std::unique_ptr<grammar::Grammar> grammar_;
};

} // namespace korvane::test

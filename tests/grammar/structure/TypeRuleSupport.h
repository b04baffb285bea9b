// Helpers of the type, schema and function rule tests: a table row runs one rule from the start
// of a text and compares the value stack and the rest of the text.
#pragma once

#include <string>

#include "grammar/GrammarHarness.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/AstNode.h"

namespace korvane::test {

struct RuleCase {
  const char* input;
  const char* stack;     // the value stack after the rule; "" when the rule must not match
  const char* rest = ""; // the text the rule leaves
};

// Runs the rule on each case and checks that it matched (or not) with the stack and rest given.
inline void expectRuleCases(GrammarHarness::RuleFn rule, std::initializer_list<RuleCase> cases) {
  for (const RuleCase& c : cases) {
    GrammarHarness h(c.input);
    RuleRun r = h.run(rule);
    EXPECT_FALSE(r.cut) << c.input;
    if (*c.stack == '\0') {
      EXPECT_FALSE(r.matched) << c.input << " -> " << r.stack;
      continue;
    }
    EXPECT_TRUE(r.matched) << c.input;
    EXPECT_EQ(r.stack, c.stack) << c.input;
    EXPECT_EQ(r.rest, c.rest) << c.input;
  }
}

// The stored location of a node as "start-end", or "none".
inline std::string span(const parser::ast::AstNode* node) {
  const auto* loc = node->storedLocation();
  if (loc == nullptr)
    return "none";
  return std::to_string(loc->startPosition.index()) + "-" + std::to_string(loc->endPosition.index());
}

// The spans of a node's parenthesis marks, in the order they were added.
inline std::string parenthesisMarks(const parser::ast::AstNode* node) {
  std::string out;
  for (const auto* mark : node->annotationsBy<parser::annotation::EnclosedMarkAnnotation>()) {
    if (!out.empty())
      out += " ";
    out += std::to_string(mark->location.startPosition.index()) + "-" +
           std::to_string(mark->location.endPosition.index());
  }
  return out;
}

// The single node a rule left.
inline parser::ast::AstNode* onlyNode(const RuleRun& r) {
  EXPECT_EQ(r.values.size(), 1u) << r.stack;
  return r.values.empty() ? nullptr : r.values.back().asNode();
}

} // namespace korvane::test

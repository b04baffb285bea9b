// Helpers of the document rule tests: run a rule of the document sections over a text and show
// the one node it pushed, or parse a whole script or module.
#pragma once

#include <string>

#include "GrammarHarness.h"
#include "grammar/Grammar.h"
#include "parser/ast/AstNode.h"

namespace korvane::test {

// What a rule left: "Class text @start-end" of its one value and the unread rest, or "no match".
struct Shown {
  std::string value;
  std::string rest;
};

inline Shown showRule(std::string_view source, GrammarHarness::RuleFn rule) {
  GrammarHarness h(source);
  // The version gate needs a document version, as the start rules set it.
  h.grammar().documentSyntaxVersion = utils::KorvaneVersion(2, 0);
  RuleRun r = h.run(rule);
  if (!r.matched)
    return {r.cut ? "cut" : "no match", r.rest};
  if (r.values.size() != 1)
    return {"values: " + r.stack, r.rest};
  return {GrammarHarness::show(r.values[0]), r.rest};
}

// The located node a rule built from the whole text (null when it did not match it whole).
inline parser::ast::AstNode* parseWith(GrammarHarness& h, GrammarHarness::RuleFn rule) {
  RuleRun r = h.run(rule);
  if (!r.matched || !r.rest.empty() || r.values.size() != 1)
    return nullptr;
  return r.values[0].asNode();
}

} // namespace korvane::test

// Provisional bodies of rules that belong to other rule groups (documents) and that the
// expression and literal rules call. Each is the smallest form that lets the ladder be
// exercised: a do block's body is an expression.
// Rules with no such form match nothing. Each group replaces its entries here with its real
// rules.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

bool Grammar::content() {
  return rule(u"content",
              seq(CALL(ws), firstOf(CALL(expr), CALL_WITH(missingExpression,
                                                          u"Missing Body Expression. i.e zr 2.0\n --- \n true"))));
}

namespace {
// A rule of another group with no provisional form: it matches nothing.
bool matchesNothing(Grammar& g) {
  g.countWork();
  return false;
}
}  // namespace

bool Grammar::patterns() { return matchesNothing(*this); }
bool Grammar::updateExpressions() { return matchesNothing(*this); }
bool Grammar::fullHeader() { return matchesNothing(*this); }

}  // namespace korvane::grammar

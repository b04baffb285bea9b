// Provisional bodies of rules that belong to other rule groups (primary values, variables,
// dates, documents) and that the expression and literal rules call. Each is the
// smallest form that lets the ladder be exercised: a value is a variable, a literal or a
// parenthesised expression; a do block's body is an expression.
// Rules with no such form match nothing. Each group replaces its entries here with its real
// rules.
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::NameIdentifier;

bool Grammar::value() { return rule(u"value", firstOf(CALL(variable), CALL(literal), CALL(enclosedExpr))); }

bool Grammar::variable() {
  return rule(u"variable",
              atomic(firstOf(seq(CALL(pushPosition), CALL(pushPosition), CALL(fullQualifiedName),
                                 action([this](std::optional<utils::TextView> loader, std::vector<utils::TextView> prefix,
                                               utils::TextView name) {
                                   return createFullQualifiedNameIdentifier(loader, prefix, name);
                                 }),
                                 CALL(injectPosition),
                                 action([this](NameIdentifier* name) { return createVariableReferenceNode(name); }),
                                 CALL(injectPosition)),
                             CALL(dollarVariable))));
}

bool Grammar::dollarVariable() {
  return rule(u"dollarVariable",
              seq(CALL(pushPosition), CALL(pushPosition), capture(atomic(oneOrMore(ch(u'$')))),
                  action([this](utils::TextView dollars) { return createNameIdentifier(dollars); }), CALL(injectPosition),
                  action([this](NameIdentifier* name) { return createVariableReferenceNode(name); }),
                  CALL(injectPosition)));
}

bool Grammar::dollarNamedVariable() {
  return rule(u"dollarNamedVariable",
              seq(CALL(pushPosition), ch(u'$'), CALL(pushPosition), CALL(nameIdentifier),
                  action([this](utils::TextView name) { return createNameIdentifier(name); }), CALL(injectPosition),
                  action([this](NameIdentifier* name) { return createVariableReferenceNode(name); }),
                  CALL(injectPosition)));
}

bool Grammar::variableAssignment() {
  return rule(u"variableAssignment",
              seq(CALL(pushPosition),
                  cut(seq(CALL(pushPosition), CALL(nameIdentifier),
                          action([this](utils::TextView name) { return createNameIdentifier(name); }),
                          CALL(injectPosition)),
                      seq(CALL(ws), CALL(assignment), CALL(ws), CALL(expr))),
                  action([this](NameIdentifier* name, AstNode* value) { return createVariableAssignmentNode(name, value); }),
                  CALL(injectPosition)));
}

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

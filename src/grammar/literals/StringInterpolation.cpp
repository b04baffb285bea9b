// Values embedded in strings ("$(expression)", "$name", "$", "$$"...) and back-tick strings,
// which always make an interpolation node and know only three escapes (backslash, '$' and the
// back-tick), kept as written.
#include "parser/ast/structure/StringNodes.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::NodeList;

namespace {
const char backTickStringMemo = 0;
} // namespace

// «$( expression )»: the node is the expression's own, located over the expression alone.
bool Grammar::interpolation() {
  return rule(u"$( <expression> )",
              cut(seq(str(u"$("), CALL(ws), CALL(interpolationExpr), CALL(ws)), ch(u')')));
}

bool Grammar::interpolationExpr() {
  return rule(
      u"interpolationExpr",
      atomic(seq(CALL(expr), action([this](AstNode* node) { return markInterpolationExpression(node); }))));
}

// «$name», or dollars alone. Callers refuse a '(' right after it.
bool Grammar::interpolationVariableRef() {
  return rule(u"$variable",
              seq(atomic(firstOf(CALL(dollarNamedVariable), CALL(dollarVariable))),
                  action([this](AstNode* node) { return markVariableInterpolationExpression(node); })));
}

// The caller locates the string (from the opening back-tick to after the closing one). A tagged
// string is tried where a key was tried before, so it is parsed once per position, as `string`.
bool Grammar::backTickString() {
  return memoized(&backTickStringMemo, [this] {
    return rule(u"`",
                seq(cut(seq(ch(u'`'), zeroOrMoreValues(firstOf(
                                          atomic(CALL(backTickStringSegment)), CALL(interpolation),
                                          seq(CALL(interpolationVariableRef), notPredicate(ch(u'(')))))),
                        ch(u'`')),
                    action([this](NodeList parts) {
                      return markBackTickQuote(createForcedStringInterpolationNode(std::move(parts)));
                    })));
  });
}

bool Grammar::backTickStringSegment() {
  return rule(
      u"backTickStringSegment",
      seq(CALL(pushPosition), clearSB(),
          oneOrMore(firstOf(onlyAt(u"\\", CALL(backTickEscapedChar)), seq(noneOf(u"`$"), appendSB()))),
          action([this] { return markBackTickQuote(createStringNode(sb())); }), CALL(injectPosition)));
}

bool Grammar::backTickEscapedChar() {
  return rule(u"backTickEscapedChar", seq(ch(u'\\'), anyOf(u"\\$`"), appendSB(u'\\'), appendSB()));
}

} // namespace korvane::grammar

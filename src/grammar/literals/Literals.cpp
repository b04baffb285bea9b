// The literal dispatch and the literals of one token: numbers, `true`, `false` and `null`. The
// dispatch looks once at the character under the cursor and runs the one kind that can start
// with it; a kind that fails is not followed by another. Literal rules take no white space.
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::BooleanNode;
using parser::ast::NullNode;

bool Grammar::literal() {
  switch (cursorChar()) {
  case u'-':
  case u'0':
  case u'1':
  case u'2':
  case u'3':
  case u'4':
  case u'5':
  case u'6':
  case u'7':
  case u'8':
  case u'9':
    return rule(u"literal", CALL(number));
  case u'"':
  case u'\'':
  case u'`':
    return rule(u"literal", CALL(string));
  case u't':
    return rule(u"literal", CALL(trueLiteral));
  case u'f':
    return rule(u"literal", CALL(falseLiteral));
  case u'n':
    return rule(u"literal", CALL(nullLiteral));
  case u'|':
    return rule(u"literal", CALL(anyDateLiteral));
  case u'/':
    return rule(u"literal", CALL(regexLiteral));
  default:
    // No kind starts here; the rule expects nothing of its own.
    countWork();
    return false;
  }
}

// The text as written (sign, fraction and exponent included) becomes the node.
bool Grammar::number() {
  return rule(u"Number", atomic(seq(CALL(pushPosition),
                                    capture(seq(CALL(integer), optional(CALL(frac)), optional(CALL(exp)))),
                                    action([this](utils::TextView text) { return createNumberNode(text); }),
                                    CALL(injectPosition))));
}

// No leading zero before further digits: "007" reads "0".
bool Grammar::integer() {
  return rule(u"integer",
              seq(optional(ch(u'-')), firstOf(seq(cls(CharPredicate::Digit19(), u"Digit19"), CALL(digits)),
                                              cls(CharPredicate::Digit(), u"Digit"))));
}

bool Grammar::digits() {
  return rule(u"digits", oneOrMore(cls(CharPredicate::Digit(), u"Digit")));
}

bool Grammar::frac() {
  return rule(u"frac", seq(ch(u'.'), CALL(digits)));
}

bool Grammar::exp() {
  return rule(u"exp", seq(anyOf(u"eE"), optional(anyOf(u"+-")), CALL(digits)));
}

bool Grammar::booleanLiteral() {
  return rule(u"Boolean", atomic(firstOf(CALL(trueLiteral), CALL(falseLiteral))));
}

bool Grammar::trueLiteral() {
  return rule(u"true",
              atomic(seq(CALL(pushPosition), CALL(trueKeyword),
                         action([this] { return make<BooleanNode>(u"true"); }), CALL(injectPosition))));
}

bool Grammar::falseLiteral() {
  return rule(u"false",
              atomic(seq(CALL(pushPosition), CALL(falseKeyword),
                         action([this] { return make<BooleanNode>(u"false"); }), CALL(injectPosition))));
}

bool Grammar::nullLiteral() {
  return rule(u"null", atomic(seq(CALL(pushPosition), CALL(nullKeyword),
                                  action([this] { return make<NullNode>(); }), CALL(injectPosition))));
}

parser::ast::NumberNode* Grammar::createNumberNode(utils::TextView text) {
  return make<parser::ast::NumberNode>(text);
}

} // namespace korvane::grammar

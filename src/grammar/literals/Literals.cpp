// The literal dispatch and the literals of one token: numbers, `true`, `false` and `null`. The
// dispatch looks once at the character under the cursor and runs the one kind that can start
// with it; a kind that fails is not followed by another. Literal rules take no white space.
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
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
    if (takesShortCuts() && wholeWordAt(u"true"))
      return plainWordLiteral(4, make<BooleanNode>(u"true"));
    return rule(u"literal", CALL(trueLiteral));
  case u'f':
    if (takesShortCuts() && wholeWordAt(u"false"))
      return plainWordLiteral(5, make<BooleanNode>(u"false"));
    return rule(u"literal", CALL(falseLiteral));
  case u'n':
    if (takesShortCuts() && wholeWordAt(u"null"))
      return plainWordLiteral(4, make<NullNode>());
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

bool Grammar::wholeWordAt(utils::TextView word) const {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t at = cursor();
  int32_t lookedAt = at; // not asked for
  if (!wordAt(at, word, lookedAt))
    return false;
  const int32_t end = at + static_cast<int32_t>(word.size());
  return in.isEnd(end) || !isNameChar(in.charAt(end));
}

// The word's rules would match it: literal, the literal's rule, pushPosition, the keyword (its
// word, then no name character) and injectPosition count their work; the node (made before the
// cursor moves, as the rule's action makes it before it is located) spans the word.
bool Grammar::plainWordLiteral(int32_t length, AstNode* node) {
  countWork(5);
  const int32_t start = cursor();
  skipTo(start + length);
  locateFromOffset(node, start);
  pushResult(node);
  return true;
}

// The text as written (sign, fraction and exponent included) becomes the node.
bool Grammar::number() {
  if (takesShortCuts() && plainNumber())
    return true;
  return rule(u"Number", atomic(seq(CALL(pushPosition),
                                    capture(seq(CALL(integer), optional(CALL(frac)), optional(CALL(exp)))),
                                    action([this](utils::TextView text) { return createNumberNode(text); }),
                                    CALL(injectPosition))));
}

namespace {
bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
} // namespace

// The number's parts read by one scan: the integer ('-'?, then a digit 1-9 with the digits after
// it, or one digit), the fraction and the exponent when their digits follow; a fraction or an
// exponent without digits is not part of it, and the text the rules would have read to find that
// out counts as read. False, having read nothing, where no digit follows the sign.
bool Grammar::plainNumber() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t start = cursor();
  int32_t i = in.charAt(start) == u'-' ? start + 1 : start;
  if (in.isEnd(i) || !isDigit(in.charAt(i)))
    return false;
  if (in.charAt(i++) != u'0')
    while (!in.isEnd(i) && isDigit(in.charAt(i)))
      ++i;
  int32_t reach = i;
  if (in.charAt(i) == u'.' && !in.isEnd(i)) {
    if (!in.isEnd(i + 1) && isDigit(in.charAt(i + 1))) {
      i += 2;
      while (!in.isEnd(i) && isDigit(in.charAt(i)))
        ++i;
      reach = i;
    } else {
      reach = i + 1;
    }
  }
  if ((in.charAt(i) == u'e' || in.charAt(i) == u'E') && !in.isEnd(i)) {
    int32_t j = i + 1;
    if (!in.isEnd(j) && (in.charAt(j) == u'+' || in.charAt(j) == u'-'))
      ++j;
    if (!in.isEnd(j) && isDigit(in.charAt(j))) {
      i = j + 1;
      while (!in.isEnd(i) && isDigit(in.charAt(i)))
        ++i;
      reach = i;
    } else {
      reach = std::max(reach, j);
    }
  }
  countWork();
  lookedAhead(reach);
  skipTo(i);
  AstNode* node = createNumberNode(in.sliceView(start, i));
  locateFromOffset(node, start);
  pushResult(node);
  return true;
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

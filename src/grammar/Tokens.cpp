// Punctuation and operator tokens. Each symbol has one rule, with its own white-space handling
// and display name, wherever the grammar uses it. Tokens push nothing.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

// ---- punctuation: no white space ----

bool Grammar::dot() {
  return rule(u".", atomic(ch(u'.')));
}
bool Grammar::dollar() {
  return rule(u"$", atomic(ch(u'$')));
}
bool Grammar::questionMark() {
  return rule(u"?", atomic(ch(u'?')));
}
bool Grammar::regexStart() {
  return rule(u"/", atomic(ch(u'/')));
}
bool Grammar::regexEnd() {
  return rule(u"/", atomic(ch(u'/')));
}
bool Grammar::dateSeparator() {
  return rule(u"|", atomic(ch(u'|')));
}
bool Grammar::headerSeparator() {
  return rule(u"---", atomic(str(u"---")));
}

// ---- punctuation: white space after ----

bool Grammar::squareBracketOpen() {
  return rule(u"squareBracketOpen", seq(ch(u'['), CALL(ws)));
}
bool Grammar::parenStart() {
  return rule(u"parenStart", seq(ch(u'('), CALL(ws)));
}
bool Grammar::attributesStart() {
  return rule(u"attributesStart", seq(str(u"@("), CALL(ws)));
}
bool Grammar::curlyBracketsStart() {
  return rule(u"{", atomic(seq(ch(u'{'), CALL(ws))));
}
bool Grammar::objFieldSep() {
  return rule(u":", atomic(seq(ch(u':'), CALL(ws))));
}

// ---- punctuation: white space before ----

bool Grammar::atToken() {
  return rule(u"atToken", seq(CALL(ws), ch(u'@')));
}
bool Grammar::starToken() {
  return rule(u"starToken", seq(CALL(ws), ch(u'*')));
}
bool Grammar::squareBracketEnd() {
  return rule(u"squareBracketEnd", seq(CALL(ws), ch(u']')));
}
bool Grammar::parenEnd() {
  return rule(u"parenEnd", seq(CALL(ws), ch(u')')));
}
bool Grammar::attributesEnd() {
  return rule(u"attributesEnd", seq(CALL(ws), ch(u')')));
}
bool Grammar::curlyBracketsEnd() {
  return rule(u"}", seq(CALL(ws), atomic(ch(u'}'))));
}
// A single '=': "==" is never an assignment.
bool Grammar::assignment() {
  return rule(u"=", seq(CALL(ws), atomic(seq(ch(u'='), notPredicate(ch(u'='))))));
}

// ---- punctuation: white space on both sides ----

bool Grammar::commaSep() {
  return rule(u",", seq(CALL(ws), ch(u','), CALL(ws)));
}
bool Grammar::tilde() {
  return rule(u"~", atomic(seq(CALL(ws), ch(u'~'), CALL(ws))));
}
bool Grammar::pipe() {
  return rule(u"|", atomic(seq(CALL(ws), ch(u'|'), CALL(ws))));
}
bool Grammar::amp() {
  return rule(u"&", atomic(seq(CALL(ws), ch(u'&'), CALL(ws))));
}
bool Grammar::prefixSeparatorKeyword() {
  return rule(u"#", atomic(seq(CALL(ws), ch(u'#'), CALL(ws))));
}
bool Grammar::lambdaMark() {
  return rule(u"->", atomic(seq(CALL(ws), str(u"->"), CALL(ws))));
}
bool Grammar::baseTypeKeyword() {
  return rule(u"baseType", atomic(seq(CALL(ws), str(u"<:"), CALL(ws))));
}

// ---- operators: no white space before, white space after (but '!') ----
// An operator is atomic, so a mismatch inside it is reported at its first character. Four
// operators refuse to take the first character of a longer operator or arrow.

bool Grammar::exclamationMark() {
  return rule(u"!", atomic(ch(u'!')));
}
bool Grammar::equals() {
  return rule(u"==", atomic(seq(str(u"=="), CALL(ws))));
}
bool Grammar::notEquals() {
  return rule(u"!=", atomic(seq(str(u"!="), CALL(ws))));
}
bool Grammar::similar() {
  return rule(u"~=", atomic(seq(str(u"~="), CALL(ws))));
}
bool Grammar::lessOrEqualThan() {
  return rule(u"<=", atomic(seq(str(u"<="), CALL(ws))));
}
bool Grammar::greaterOrEqualThan() {
  return rule(u">=", atomic(seq(str(u">="), CALL(ws))));
}
bool Grammar::lessThan() {
  return rule(u"<", atomic(seq(ch(u'<'), notPredicate(anyOf(u"<=~")), CALL(ws))));
}
bool Grammar::greaterThan() {
  return rule(u">", atomic(seq(ch(u'>'), notPredicate(anyOf(u">=")), CALL(ws))));
}
bool Grammar::leftShift() {
  return rule(u"<<", atomic(seq(str(u"<<"), CALL(ws))));
}
bool Grammar::rightShift() {
  return rule(u">>", atomic(seq(str(u">>"), CALL(ws))));
}
bool Grammar::metadataInjector() {
  return rule(u"<~", atomic(seq(str(u"<~"), CALL(ws))));
}
// "++" and "--" are names; "->" is the arrow and "---" the header separator.
bool Grammar::plus() {
  return rule(u"+", atomic(seq(ch(u'+'), notPredicate(ch(u'+')), CALL(ws))));
}
bool Grammar::minus() {
  return rule(u"-", atomic(seq(ch(u'-'), notPredicate(firstOf(ch(u'-'), ch(u'>'))), CALL(ws))));
}
bool Grammar::multiply() {
  return rule(u"*", atomic(seq(ch(u'*'), CALL(ws))));
}
bool Grammar::divide() {
  return rule(u"/", atomic(seq(ch(u'/'), CALL(ws))));
}

} // namespace korvane::grammar

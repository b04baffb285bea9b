// Keywords of operators, literals and control forms. How each word decides that it has ended is
// part of the syntax: some need white space after them, some only refuse a following name
// character, some accept either. Keywords push nothing.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

namespace {
// The word is not the start of a longer name.
auto noNameChar(const Grammar* g) {
  return notPredicate(cls(g->ValidNameChar));
}
} // namespace

#define WORD_THEN_WS_OR_END(word) atomic(seq(str(word), firstOf(CALL(fws), noNameChar(this))))
#define WORD_THEN_FWS(word) atomic(seq(str(word), CALL(fws)))
#define WORD_THEN_END(word) atomic(seq(str(word), noNameChar(this)))

// ---- operators and literals ----

bool Grammar::andKeyword() {
  return rule(u"and", WORD_THEN_WS_OR_END(u"and"));
}
bool Grammar::orKeyword() {
  return rule(u"or", WORD_THEN_WS_OR_END(u"or"));
}
bool Grammar::defaultKeyword() {
  return rule(u"default", WORD_THEN_WS_OR_END(u"default"));
}
bool Grammar::notKeyword() {
  return rule(u"not", WORD_THEN_FWS(u"not"));
}
bool Grammar::isKeyword() {
  return rule(u"is", WORD_THEN_FWS(u"is"));
}
bool Grammar::asKeyword() {
  return rule(u"as", WORD_THEN_FWS(u"as"));
}
bool Grammar::nullKeyword() {
  return rule(u"null", WORD_THEN_END(u"null"));
}
bool Grammar::trueKeyword() {
  return rule(u"true", WORD_THEN_END(u"true"));
}
bool Grammar::falseKeyword() {
  return rule(u"false", WORD_THEN_END(u"false"));
}
// No end check: its one caller asks for white space after it.
bool Grammar::fromKeyword() {
  return rule(u"from", atomic(str(u"from")));
}
bool Grammar::atKeyword() {
  return rule(u"at", atomic(seq(CALL(ws), str(u"at"), CALL(ws))));
}
bool Grammar::withKeyword() {
  return rule(u"with", atomic(seq(CALL(fws), str(u"with"), CALL(fws))));
}

// ---- control forms ----

bool Grammar::ifKeyword() {
  return rule(u"if", WORD_THEN_END(u"if"));
}
bool Grammar::unlessKeyword() {
  return rule(u"unless", WORD_THEN_END(u"unless"));
}
bool Grammar::elseKeyword() {
  return rule(u"else", WORD_THEN_WS_OR_END(u"else"));
}
bool Grammar::doBlockKeyword() {
  return rule(u"do", WORD_THEN_WS_OR_END(u"do"));
}
bool Grammar::usingKeyword() {
  return rule(u"using", WORD_THEN_WS_OR_END(u"using"));
}
bool Grammar::matchKeyword() {
  return rule(u"match", WORD_THEN_WS_OR_END(u"match"));
}
bool Grammar::matchesKeyword() {
  return rule(u"matches", WORD_THEN_WS_OR_END(u"matches"));
}
bool Grammar::updateKeyword() {
  return rule(u"update", WORD_THEN_WS_OR_END(u"update"));
}
// Not atomic: a mismatch inside "case" keeps its own position.
bool Grammar::caseKeyword() {
  return rule(u"case", seq(CALL(ws), str(u"case"), CALL(fws)));
}

#undef WORD_THEN_WS_OR_END
#undef WORD_THEN_FWS
#undef WORD_THEN_END

} // namespace korvane::grammar

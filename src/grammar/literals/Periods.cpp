// Period literals: 'P', then years, months and days, or optional days, 'T' and hours, minutes and
// seconds, each component optional, signed on its own and counted in any number of digits. Only
// the form is checked. A component that does not fit is simply not part of the period; the frame
// then misses its closing bar there.
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using utils::TextView;

bool Grammar::periodLiteral() {
  return rule(
      u"Period<'P'('T'HH:mm:ss | YYYY'Y'MM'M'DD'D')>",
      atomic(seq(capture(CALL(duration)), action([this](TextView text) { return createPeriodNode(text); }))));
}

bool Grammar::duration() {
  // The date part matches even when empty, so after the P a period always matches.
  return rule(u"duration", seq(ch(u'P'), firstOf(CALL(timeDuration), CALL(dateDuration))));
}

bool Grammar::timeDuration() {
  return rule(u"timeDuration", seq(optional(CALL(days)), ch(u'T'), optional(CALL(hours)),
                                   optional(CALL(minutes)), optional(CALL(seconds))));
}

bool Grammar::dateDuration() {
  return rule(u"dateDuration", seq(optional(CALL(years)), optional(CALL(months)), optional(CALL(days))));
}

// A component's count: an optional minus sign of its own, then every digit that follows (any
// number of them, leading zeros allowed; the first run of `digits` takes them all), then its letter.
bool Grammar::years() {
  return rule(u"years", seq(optional(ch(u'-')), oneOrMore(CALL(digits)), ch(u'Y')));
}

bool Grammar::months() {
  return rule(u"months", seq(optional(ch(u'-')), oneOrMore(CALL(digits)), ch(u'M')));
}

bool Grammar::days() {
  return rule(u"days", seq(optional(ch(u'-')), oneOrMore(CALL(digits)), ch(u'D')));
}

bool Grammar::hours() {
  return rule(u"hours", seq(optional(ch(u'-')), oneOrMore(CALL(digits)), ch(u'H')));
}

bool Grammar::minutes() {
  return rule(u"minutes", seq(optional(ch(u'-')), oneOrMore(CALL(digits)), ch(u'M')));
}

bool Grammar::seconds() {
  return rule(u"seconds", seq(optional(ch(u'-')), oneOrMore(CALL(digits)),
                              optional(seq(ch(u'.'), oneOrMore(CALL(digits)))), ch(u'S')));
}

} // namespace korvane::grammar

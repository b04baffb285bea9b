// Times of day and time zones inside the bars: a time alone or with a zone, a zone alone, and the
// 'T' time and zone of a date-time. Hours, minutes and seconds are exactly two ASCII digits; an
// hour from 25 to 99 or minutes from 60 to 99 end the parse with their fixed texts, wherever the
// field stands (also in a zone, and in the month of a calendar date, which is read as minutes).
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using utils::TextView;

bool Grammar::timeLiteral() {
  return rule(u"Time<HH:mm:ss>", seq(capture(CALL(localTime)), optionalValue(capture(CALL(timeZone))),
                                     action([this](TextView time, std::optional<TextView> zone) {
                                       return createTimeNodeWithOptionalTimeZone(time, zone);
                                     })));
}

bool Grammar::timeZoneLiteral() {
  return rule(u"TimeZone<'Z'|+-HH:mm>", atomic(seq(capture(CALL(timeZone)), action([this](TextView zone) {
                                                     return createTimeZoneNode(zone);
                                                   }))));
}

bool Grammar::timeExpr() {
  return rule(u"Time<'T'HH:mm:ss>", capture(cut(ch(u'T'), CALL(localTime))));
}

bool Grammar::timeZone() {
  return rule(u"TimeZone<'Z' | '+-'HH:mm>",
              atomic(firstOf(ch(u'Z'), cut(anyOf(u"+-"), CALL(timeZoneOffset)))));
}

bool Grammar::timeZoneOffset() {
  return rule(u"timeZoneOffset", seq(CALL(hh), cut(ch(u':'), CALL(mm))));
}

bool Grammar::localTime() {
  return rule(u"localTime", seq(CALL(hh), cut(ch(u':'), CALL(mm)), optional(cut(ch(u':'), CALL(ss)))));
}

// The two-digit fields: the alternatives before the last admit the valid pairs by their first
// digit; the last takes the pairs that are left, which are out of range.
bool Grammar::hh() {
  return rule(u"hh", firstOf(CALL(zt9), seq(ch(u'1'), cls(digit09, u"digit09")),
                             seq(ch(u'2'), cls(digit04, u"digit04")),
                             seq(cls(digit09, u"digit09"), cls(digit09, u"digit09"), fail(HOUR_RANGE_TEXT))));
}

bool Grammar::mm() {
  return rule(u"mm",
              firstOf(CALL(zt9), seq(cls(digit15, u"digit15"), cls(digit09, u"digit09")),
                      seq(cls(digit09, u"digit09"), cls(digit09, u"digit09"), fail(MINUTES_RANGE_TEXT))));
}

bool Grammar::ss() {
  // A leap second 60 is allowed; seconds have no fixed text. A point without a digit after it is
  // left for the caller.
  return rule(u"ss",
              seq(firstOf(CALL(zt9), seq(cls(digit15, u"digit15"), cls(digit09, u"digit09")), str(u"60")),
                  optional(seq(ch(u'.'), oneOrMore(cls(digit09, u"digit09"))))));
}

bool Grammar::zt9() {
  return rule(u"zt9", firstOf(str(u"00"), CALL(ot9)));
}

bool Grammar::ot9() {
  return rule(u"ot9", seq(ch(u'0'), cls(digit19, u"digit19")));
}

} // namespace korvane::grammar

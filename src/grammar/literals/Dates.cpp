// The date part of a date or date-time literal: a year, then optionally a day of the year, a week
// with an optional day of the week, or a month with an optional day of the month. Fields are not
// related to one another (no month lengths, no leap years); a field with the right number of
// digits but out of range ends the parse with its fixed text.
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;

bool Grammar::date() {
  // After the year's '-' one of the three forms must follow. The ordinal form goes first, so
  // three digits are always a day of the year; a month is two digits not followed by a digit.
  return rule(u"date",
              seq(CALL(year),
                  optional(cut(ch(u'-'), firstOf(CALL(ordinalDate), CALL(weekDate), CALL(calendarDate))))));
}

bool Grammar::year() {
  // A signed year has five digits, an unsigned one four. Only the first digit after a sign is
  // required outright: with fewer than five the first alternative gives the sign back and the
  // second fails on it.
  const CharPredicate& digit = CharPredicate::Digit();
  return rule(u"year", firstOf(seq(cut(anyOf(u"+-"), cls(digit, u"Digit")), cls(digit, u"Digit"),
                                   cls(digit, u"Digit"), cls(digit, u"Digit"), cls(digit, u"Digit")),
                               seq(cls(digit, u"Digit"), cls(digit, u"Digit"), cls(digit, u"Digit"),
                                   cls(digit, u"Digit"))));
}

bool Grammar::calendarDate() {
  // The month shares the two-digit rule of the minutes, with its range and its text.
  return rule(u"calendarDate", seq(CALL(mm), optional(cut(ch(u'-'), CALL(day)))));
}

bool Grammar::weekDate() {
  return rule(u"weekDate", seq(CALL(www), optional(cut(ch(u'-'), CALL(dayOfWeek)))));
}

bool Grammar::ordinalDate() {
  return rule(u"ordinalDate", CALL(ddd));
}

bool Grammar::day() {
  return rule(u"day", firstOf(CALL(ot9), seq(cls(digit12, u"digit12"), cls(digit09, u"digit09")),
                              seq(ch(u'3'), cls(digit01, u"digit01")),
                              seq(cls(digit09, u"digit09"), cls(digit09, u"digit09"),
                                  fail(DAY_OF_MONTH_RANGE_TEXT))));
}

bool Grammar::www() {
  return rule(u"www",
              cut(ch(u'W'), firstOf(CALL(ot9), seq(cls(digit14, u"digit14"), cls(digit09, u"digit09")),
                                    seq(ch(u'5'), cls(digit03, u"digit03")),
                                    seq(cls(digit09, u"digit09"), cls(digit09, u"digit09"),
                                        fail(YEAR_WEEK_RANGE_TEXT)))));
}

bool Grammar::dayOfWeek() {
  return rule(u"dayOfWeek",
              firstOf(cls(digit17, u"digit17"), seq(cls(digit09, u"digit09"), fail(DAY_OF_WEEK_RANGE_TEXT))));
}

bool Grammar::ddd() {
  // 100 to 366: the three digits just read, starting with 1 to 3, are checked as a number.
  auto atMost366 = [this] {
    const int32_t at = cursor() - 3;
    const int32_t value = (input().charAt(at) - u'0') * 100 + (input().charAt(at + 1) - u'0') * 10 +
                          (input().charAt(at + 2) - u'0');
    return value <= 366;
  };
  return rule(u"ddd", firstOf(seq(str(u"00"), cls(digit19, u"digit19")),
                              seq(ch(u'0'), cls(digit19, u"digit19"), cls(digit09, u"digit09")),
                              seq(cls(digit13, u"digit13"), cls(digit09, u"digit09"),
                                  cls(digit09, u"digit09"), test(atMost366)),
                              seq(cls(digit09, u"digit09"), cls(digit09, u"digit09"),
                                  cls(digit09, u"digit09"), fail(DAY_OF_YEAR_RANGE_TEXT))));
}

} // namespace korvane::grammar

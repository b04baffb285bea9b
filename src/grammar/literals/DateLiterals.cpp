// The literals written between vertical bars: the frame, the choice of the literal kind, the
// date-time literal and the node builders that all of them share. The pieces inside the bars are
// read by Dates.cpp (the date), Times.cpp (times and zones) and Periods.cpp (periods).
#include "parser/ast/structure/LiteralNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using utils::TextView;

bool Grammar::anyDateLiteral() {
  if (takesShortCuts() && plainDateOrTime()) {
    countWork();
    return true;
  }
  // Once the opening bar is read, nothing else can start there: the literal and the closing bar
  // must follow, and no other alternative of the caller is tried.
  return rule(u"Date", seq(CALL(pushPosition),
                           cut(CALL(dateSeparator), cut(CALL(anyDateExpression), CALL(dateSeparator))),
                           CALL(injectPosition)));
}

// "|YYYY-MM-DD|": the month is read as minutes are (00 to 59), the day is 01 to 31; "|HH:mm:ss|":
// hours 00 to 24, minutes 00 to 59, seconds 00 to 60. A field out of range, a fraction, a zone or
// any other form is left to the rules, which read it (or end the parse with its text).
bool Grammar::plainDateOrTime() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t start = cursor();
  const int32_t s = start + 1;
  auto digit = [&](int32_t k) { return !in.isEnd(k) && in.charAt(k) >= u'0' && in.charAt(k) <= u'9'; };
  auto is = [&](int32_t k, char16_t c) { return !in.isEnd(k) && in.charAt(k) == c; };
  auto value = [&](int32_t k) { return in.charAt(k) - u'0'; };
  if (!is(start, u'|') || !digit(s) || !digit(s + 1))
    return false;
  int32_t end = 0;
  bool date = false;
  if (digit(s + 2) && digit(s + 3) && is(s + 4, u'-') && digit(s + 5) && digit(s + 6) && is(s + 7, u'-') &&
      digit(s + 8) && digit(s + 9) && is(s + 10, u'|')) {
    const int month = value(s + 5);
    const int day = value(s + 8);
    const int dayUnit = value(s + 9);
    if (month > 5 || !((day == 0 && dayUnit > 0) || day == 1 || day == 2 || (day == 3 && dayUnit <= 1)))
      return false;
    end = s + 10;
    date = true;
  } else if (is(s + 2, u':') && digit(s + 3) && digit(s + 4) && is(s + 5, u':') && digit(s + 6) &&
             digit(s + 7) && is(s + 8, u'|')) {
    const int hour = value(s);
    const int minute = value(s + 3);
    const int second = value(s + 6);
    if (hour > 2 || (hour == 2 && value(s + 1) > 4) || minute > 5 ||
        (second > 5 && !(second == 6 && value(s + 7) == 0)))
      return false;
    end = s + 8;
  } else {
    return false;
  }
  const utils::TextView text = in.sliceView(s, end);
  skipTo(end + 1);
  AstNode* node = date ? static_cast<AstNode*>(createLocalDateNode(text)) : createLocalTimeNode(text);
  locateFromOffset(node, start);
  pushResult(node);
  return true;
}

bool Grammar::anyDateExpression() {
  // The kinds start differently (P, four digits or a sign and five, two digits and ':', Z or a
  // sign), so for well-formed text only one of them can match.
  return rule(u"anyDateExpression",
              firstOf(CALL(periodLiteral), CALL(dateTimeLiteral), CALL(timeLiteral), CALL(timeZoneLiteral)));
}

bool Grammar::dateTimeLiteral() {
  return rule(u"DateTime<YYYY-MM-DD('T'HH:mm:ss)?('Z')?>",
              seq(capture(CALL(date)), optionalValue(CALL(timeExpr)), optionalValue(capture(CALL(timeZone))),
                  action([this](TextView date, std::optional<TextView> time, std::optional<TextView> zone) {
                    return createDateTimeNodeWithOptionalTimeZone(date, time, zone);
                  })));
}

parser::ast::DateTimeNode* Grammar::createDateTimeNode(TextView text) {
  return make<parser::ast::DateTimeNode>(utils::Text(text));
}

parser::ast::LocalDateTimeNode* Grammar::createLocalDateTimeNode(TextView text) {
  return make<parser::ast::LocalDateTimeNode>(utils::Text(text));
}

parser::ast::LocalDateNode* Grammar::createLocalDateNode(TextView text) {
  return make<parser::ast::LocalDateNode>(utils::Text(text));
}

parser::ast::TimeNode* Grammar::createTimeNode(TextView text) {
  return make<parser::ast::TimeNode>(utils::Text(text));
}

parser::ast::LocalTimeNode* Grammar::createLocalTimeNode(TextView text) {
  return make<parser::ast::LocalTimeNode>(utils::Text(text));
}

parser::ast::TimeZoneNode* Grammar::createTimeZoneNode(TextView text) {
  return make<parser::ast::TimeZoneNode>(utils::Text(text));
}

parser::ast::PeriodNode* Grammar::createPeriodNode(TextView text) {
  return make<parser::ast::PeriodNode>(utils::Text(text));
}

AstNode* Grammar::createDateTimeNodeWithOptionalTimeZone(TextView date, std::optional<TextView> time,
                                                         std::optional<TextView> zone) {
  // A zone after a date without a time has nowhere to go: the literal is the local date alone.
  if (!time)
    return createLocalDateNode(date);
  utils::Text text(date);
  text += *time;
  if (!zone)
    return createLocalDateTimeNode(text);
  text += *zone;
  return createDateTimeNode(text);
}

AstNode* Grammar::createTimeNodeWithOptionalTimeZone(TextView time, std::optional<TextView> zone) {
  if (!zone)
    return createLocalTimeNode(time);
  utils::Text text(time);
  text += *zone;
  return createTimeNode(text);
}

} // namespace korvane::grammar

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
  // Once the opening bar is read, nothing else can start there: the literal and the closing bar
  // must follow, and no other alternative of the caller is tried.
  return rule(u"Date", seq(CALL(pushPosition),
                           cut(CALL(dateSeparator), cut(CALL(anyDateExpression), CALL(dateSeparator))),
                           CALL(injectPosition)));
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

/*
 * Checks the date literals written between bars, from whole literals down to single fields. The
 * table tests send each source through literalOutcome, which parses it once for the syntax-error
 * text and, if there is none, again for the node pushed. Expected messages are built from shared
 * constants, so a changed rule label or range text is edited in one place. The later tests call
 * inner rules and node builders directly, and fieldOutcome tells apart the ways a field can end: a
 * match, a mismatch, a cut or a thrown peg::Fail with a fixed text.
 */
#include "../GrammarHarness.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "peg/Rules.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// What the date literal rule makes of a whole text: the node it pushed ("Class(text) @start-end")
// or the syntax-error text of the parse.
std::string literalOutcome(const std::string& source) {
  // An empty text counts as a successful parse. Only then is the source parsed again on a new
  // harness, because the error text alone gives no access to the pushed values.
  const std::string error = GrammarHarness(source).syntaxError(&Grammar::anyDateLiteral);
  if (!error.empty())
    return error;
  GrammarHarness h(source);
  const RuleRun r = h.run(&Grammar::anyDateLiteral);
  // The size is checked before values[0] is read. A rule that pushed no value or several yields
  // the whole stack's text, so the comparison in the table fails with something readable instead
  // of an index out of range.
  return r.values.size() == 1 ? GrammarHarness::show(r.values[0]) : r.stack;
}

std::string syntaxError(const std::string& input, const std::string& expected, int column) {
  return "Invalid input " + input + ", expected " + expected + " (line 1, column " + std::to_string(column) +
         "):\n";
}

// These labels are compared as part of whole messages, so they must equal the parser's wording
// character for character, with the inner quotes and blanks.
const std::string PERIOD = "Period<'P'('T'HH:mm:ss | YYYY'Y'MM'M'DD'D')>";
const std::string DATE_TIME = "DateTime<YYYY-MM-DD('T'HH:mm:ss)?('Z')?>";
const std::string TIME = "Time<HH:mm:ss>";
const std::string T_TIME = "Time<'T'HH:mm:ss>";
const std::string ZONE = "TimeZone<'Z' | '+-'HH:mm>";
// What is expected at the first character inside the bars when no kind fits there.
const std::string ANY_KIND = PERIOD + ", " + DATE_TIME + " or " + TIME;
// The same where the failure lies inside a date or a zone (reported where the literal began).
const std::string DATE_KIND = PERIOD + " or " + DATE_TIME;

// The single quotes belong to these texts. The same constants serve two comparisons: with the full
// syntax error, where they follow "expected", and in fieldOutcome with the bare text carried by
// peg::Fail. MINUTES also stands for a month that is too large, as in |2020-60-01|.
const std::string HOUR = "'Hour needs to be between [00 - 24]'";
const std::string MINUTES = "'Minutes needs to be between [00 - 59]'";
const std::string DAY_OF_MONTH = "'Day of month needs to be between [00 - 31]'";
const std::string YEAR_WEEK = "'Year week needs to be between [00 - 53]'";
const std::string DAY_OF_WEEK = "'Days of week needs to be between [1 - 7]'";
const std::string DAY_OF_YEAR = "'Day of year needs to be between [000 - 366]'";

// One table row. The outcome is a node text or an error text, whichever literalOutcome returns, so
// valid and refused sources can share the type.
struct LiteralCase {
  std::string source;
  std::string outcome;
};

// The parts present decide the class: a date alone gives LocalDateNode, with a time
// LocalDateTimeNode, with a time and a zone DateTimeNode; a time alone gives LocalTimeNode, with a
// zone TimeNode. The end offset is exclusive and counts both bars: |2020-01-01| has 1 + 10 + 1 =
// 12 characters, hence @0-12. A dropped zone still counts in the span, so |2020-01-01Z| ends at 13
// although its text lacks the Z.
TEST(DateLiterals, NodeKindAndTextOfEachLiteral) {
  const LiteralCase cases[] = {
      // Dates and date-times; the node is located over the bars, its text is what lies between.
      {"|2020-01-01|", "LocalDateNode(2020-01-01) @0-12"},
      {"|2020-01-01T10:00:00|", "LocalDateTimeNode(2020-01-01T10:00:00) @0-21"},
      {"|2020-01-01T10:00:00Z|", "DateTimeNode(2020-01-01T10:00:00Z) @0-22"},
      {"|2020-01-01T10:00:00-03:00|", "DateTimeNode(2020-01-01T10:00:00-03:00) @0-27"},
      {"|2020-01-01T10:30:00.25+05:30|", "DateTimeNode(2020-01-01T10:30:00.25+05:30) @0-30"},
      // A zone after a date without a time is read and dropped.
      {"|2020-01-01Z|", "LocalDateNode(2020-01-01) @0-13"},
      {"|2020-01-01+01:00|", "LocalDateNode(2020-01-01) @0-18"},
      {"|2020|", "LocalDateNode(2020) @0-6"},
      {"|2020-12|", "LocalDateNode(2020-12) @0-9"},
      {"|2020T10:00:00|", "LocalDateTimeNode(2020T10:00:00) @0-15"},
      {"|+12020-01-01|", "LocalDateNode(+12020-01-01) @0-14"},
      {"|-00500-06-30|", "LocalDateNode(-00500-06-30) @0-14"},
      // Week and ordinal dates.
      {"|2020-W01|", "LocalDateNode(2020-W01) @0-10"},
      {"|2020-W53-7|", "LocalDateNode(2020-W53-7) @0-12"},
      {"|2020-W01-1|", "LocalDateNode(2020-W01-1) @0-12"},
      {"|2020-001|", "LocalDateNode(2020-001) @0-10"},
      {"|2020-060|", "LocalDateNode(2020-060) @0-10"},
      {"|2020-366|", "LocalDateNode(2020-366) @0-10"},
      // Days are not compared with their month; the month is read as minutes (00 to 59).
      {"|2020-01-09|", "LocalDateNode(2020-01-09) @0-12"},
      {"|2020-01-29|", "LocalDateNode(2020-01-29) @0-12"},
      {"|2020-01-31|", "LocalDateNode(2020-01-31) @0-12"},
      {"|2020-02-31|", "LocalDateNode(2020-02-31) @0-12"},
      {"|2020-00-10|", "LocalDateNode(2020-00-10) @0-12"},
      {"|2020-13-01|", "LocalDateNode(2020-13-01) @0-12"},
      {"|2020-59-01|", "LocalDateNode(2020-59-01) @0-12"},
      // Times.
      {"|10:30|", "LocalTimeNode(10:30) @0-7"},
      {"|10:30:00|", "LocalTimeNode(10:30:00) @0-10"},
      {"|10:30:00.123456789012|", "LocalTimeNode(10:30:00.123456789012) @0-23"},
      {"|10:30Z|", "TimeNode(10:30Z) @0-8"},
      {"|10:00:00Z|", "TimeNode(10:00:00Z) @0-11"},
      {"|23:59:59.5-03:00|", "TimeNode(23:59:59.5-03:00) @0-18"},
      {"|24:00|", "LocalTimeNode(24:00) @0-7"},
      {"|24:59:60|", "LocalTimeNode(24:59:60) @0-10"},
      {"|00:00:60|", "LocalTimeNode(00:00:60) @0-10"},
      // Zones.
      {"|Z|", "TimeZoneNode(Z) @0-3"},
      {"|+01:00|", "TimeZoneNode(+01:00) @0-8"},
      {"|+05:30|", "TimeZoneNode(+05:30) @0-8"},
      {"|-00:00|", "TimeZoneNode(-00:00) @0-8"},
      {"|+24:00|", "TimeZoneNode(+24:00) @0-8"},
      // Periods.
      {"|P1D|", "PeriodNode(P1D) @0-5"},
      {"|P1Y2M3D|", "PeriodNode(P1Y2M3D) @0-9"},
      {"|PT1H30M|", "PeriodNode(PT1H30M) @0-9"},
      {"|P2DT12H|", "PeriodNode(P2DT12H) @0-9"},
      {"|P1M|", "PeriodNode(P1M) @0-5"},
      {"|PT1M|", "PeriodNode(PT1M) @0-6"},
      {"|PT0.5S|", "PeriodNode(PT0.5S) @0-8"},
      {"|PT-1.25S|", "PeriodNode(PT-1.25S) @0-10"},
      {"|P|", "PeriodNode(P) @0-3"},
      {"|PT|", "PeriodNode(PT) @0-4"},
      {"|P1DT|", "PeriodNode(P1DT) @0-6"},
      {"|P-1Y-2M|", "PeriodNode(P-1Y-2M) @0-9"},
      {"|PT1H-30M|", "PeriodNode(PT1H-30M) @0-10"},
      {"|P0000000001Y|", "PeriodNode(P0000000001Y) @0-14"},
  };
  for (const LiteralCase& c : cases)
    EXPECT_EQ(literalOutcome(c.source), c.outcome) << c.source;
}

// A field with enough digits but a value out of range ends the parse with its own text, so the
// message names the range and not the kinds of literal. In |25:00| the bar is column 1 and the
// digits are columns 2 and 3, so the error stands at the colon in column 4. Seconds behave
// differently: 61 is an ordinary mismatch and is listed with the malformed literals.
TEST(DateLiterals, OutOfRangeFieldsEndTheParseWithTheirText) {
  // Reported just after the digits of the field.
  const LiteralCase cases[] = {
      {"|25:00|", syntaxError("':'", HOUR, 4)},
      {"|99:00|", syntaxError("':'", HOUR, 4)},
      {"|10:60|", syntaxError("'|'", MINUTES, 7)},
      {"|10:30+25:00|", syntaxError("':'", HOUR, 10)},
      {"|10:30+05:60|", syntaxError("'|'", MINUTES, 13)},
      {"|2020-01-01T25:00|", syntaxError("':'", HOUR, 15)},
      {"|2020-01-01T10:00+05:99|", syntaxError("'|'", MINUTES, 24)},
      {"|2020-60-01|", syntaxError("'-'", MINUTES, 9)},
      {"|2020-01-00|", syntaxError("'|'", DAY_OF_MONTH, 12)},
      {"|2020-01-32|", syntaxError("'|'", DAY_OF_MONTH, 12)},
      {"|2020-W00|", syntaxError("'|'", YEAR_WEEK, 10)},
      {"|2020-W54|", syntaxError("'|'", YEAR_WEEK, 10)},
      {"|2020-W01-0|", syntaxError("'|'", DAY_OF_WEEK, 12)},
      {"|2020-W01-8|", syntaxError("'|'", DAY_OF_WEEK, 12)},
      {"|2020-000|", syntaxError("'|'", DAY_OF_YEAR, 10)},
      {"|2020-367|", syntaxError("'|'", DAY_OF_YEAR, 10)},
      {"|2020-399|", syntaxError("'|'", DAY_OF_YEAR, 10)},
      {"|2020-400|", syntaxError("'|'", DAY_OF_YEAR, 10)},
  };
  for (const LiteralCase& c : cases)
    EXPECT_EQ(literalOutcome(c.source), c.outcome) << c.source;
}

// The column shows how much of the literal was kept. Column 2, just after the opening bar, means
// that the attempt as a whole was given up, as for |10:6|. A larger column means that a complete
// part was accepted first: in |10:30.5| the time 10:30 fills columns 2 to 6, and the error stands
// at the point in column 7, where a colon, a zone or the closing bar could follow.
TEST(DateLiterals, MalformedLiteralsAreSyntaxErrors) {
  const LiteralCase cases[] = {
      // The frame: after the opening bar one whole kind and the closing bar must follow.
      {"||", syntaxError("'|'", ANY_KIND, 2)},
      {"| 2020-01-01|", syntaxError("' '", ANY_KIND, 2)},
      {"|2020-01-01 |", syntaxError("' '", T_TIME + ", " + ZONE + " or |", 12)},
      {"|2020-01-01x|", syntaxError("'x'", T_TIME + ", " + ZONE + " or |", 12)},
      {"|2020-01-01",
       "Unexpected end of input, expected " + T_TIME + ", " + ZONE + " or | (line 1, column 12):\n"},
      {"|20201-01-01|", syntaxError("'1'", "'-', " + T_TIME + ", " + ZONE + " or |", 6)},
      {"|2020-01-01T|", syntaxError("\"2020-01-01T|\"", DATE_KIND, 2)},
      {"|2020-01-01+|", syntaxError("\"+|\"", T_TIME + " or " + ZONE, 12)},
      // Dates.
      {"|+x|", syntaxError("\"+x\"", DATE_KIND, 2)},
      {"|-|", syntaxError("\"-|\"", DATE_KIND, 2)},
      {"|+2020-01-01|", syntaxError("\"+2020-\"", ANY_KIND, 2)},
      {"|2020-W5|", syntaxError("\"2020-W5|\"", DATE_KIND, 2)},
      {"|2020-Wx|", syntaxError("\"2020-Wx\"", DATE_KIND, 2)},
      {"|2020-w01|", syntaxError("\"2020-w\"", DATE_KIND, 2)},
      {"|2020-W01-x|", syntaxError("\"2020-W01-x\"", DATE_KIND, 2)},
      {"|2020-01-1|", syntaxError("\"2020-01-1|\"", DATE_KIND, 2)},
      {"|2020-|", syntaxError("\"2020-|\"", DATE_KIND, 2)},
      {"|2020-1|", syntaxError("\"2020-1|\"", DATE_KIND, 2)},
      {"|2020-ab|", syntaxError("\"2020-a\"", DATE_KIND, 2)},
      // Times and zones.
      {"|10:00:61|", syntaxError("\"10:00:61\"", ANY_KIND, 2)},
      {"|10:00:6|", syntaxError("\"10:00:6|\"", ANY_KIND, 2)},
      {"|10:00:|", syntaxError("\"10:00:|\"", ANY_KIND, 2)},
      {"|10:6|", syntaxError("\"10:6|\"", ANY_KIND, 2)},
      {"|10:|", syntaxError("\"10:|\"", ANY_KIND, 2)},
      {"|9:30|", syntaxError("\"9:\"", ANY_KIND, 2)},
      {"|10:30:00.|", syntaxError("\".|\"", "digit09, " + ZONE + " or |", 10)},
      {"|10:30.5|", syntaxError("'.'", "':', " + ZONE + " or |", 7)},
      {"|z|", syntaxError("'z'", ANY_KIND, 2)},
      {"|10:30z|", syntaxError("'z'", "':', " + ZONE + " or |", 7)},
      {"|+5:30|", syntaxError("\"+5:\"", ANY_KIND, 2)},
      {"|+0530|", syntaxError("\"+0530|\"", ANY_KIND, 2)},
      {"|+05|", syntaxError("\"+05|\"", ANY_KIND, 2)},
      {"|T10:30|", syntaxError("'T'", ANY_KIND, 2)},
      // Periods: the period stops before what does not fit, where the closing bar is missing.
      {"|P1Y2M3DT4H|", syntaxError("'T'", "|", 9)},
      {"|P1W|", syntaxError("\"1W\"", PERIOD, 3)},
      {"|P1.5D|", syntaxError("\"1.\"", PERIOD, 3)},
      {"|P+1D|", syntaxError("'+'", PERIOD, 3)},
      {"|P1D2Y|", syntaxError("'2'", PERIOD + " or |", 5)},
      {"|PT1H2D|", syntaxError("\"2D\"", PERIOD, 6)},
      {"|PT1.S|", syntaxError("\"1.S\"", PERIOD, 4)},
      {"|p1d|", syntaxError("'p'", ANY_KIND, 2)},
  };
  for (const LiteralCase& c : cases)
    EXPECT_EQ(literalOutcome(c.source), c.outcome) << c.source;
}

TEST(DateLiterals, TheFrameCommitsAfterTheOpeningBarAndReadsNothingAfterTheClosingOne) {
  {
    // The text after the closing bar starts with a sign, as a zone would, so a rule that looked
    // past the bar would show up in the rest or in the node.
    GrammarHarness h("|2020-01-01|+x");
    const RuleRun r = h.run(&Grammar::anyDateLiteral);
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.rest, "+x");
    EXPECT_EQ(r.stack, "[LocalDateNode(2020-01-01) @0-12]");
  }
  {
    // The literal dispatch hands a bar to this rule.
    GrammarHarness h("|P1D| + 1");
    const RuleRun r = h.run(&Grammar::literal);
    EXPECT_EQ(r.stack, "[PeriodNode(P1D) @0-5]");
    EXPECT_EQ(r.rest, " + 1");
  }
  {
    // Without a bar the rule is an ordinary mismatch that consumes nothing.
    GrammarHarness h("2020-01-01");
    const RuleRun r = h.run(&Grammar::anyDateLiteral);
    EXPECT_FALSE(r.matched);
    EXPECT_FALSE(r.cut);
    EXPECT_EQ(r.cursor, 0);
  }
  {
    // Past the bar no other alternative of the caller is tried.
    GrammarHarness h("|x|");
    // The second alternative, one or more of any character, would match all of |x|. If the literal
    // rule failed as an ordinary mismatch, firstOf would go on to it and the run would match. The
    // expected cut without a match therefore proves that the second alternative was not used.
    const RuleRun r = h.run([](Grammar& g) {
      return peg::firstOf(peg::callRule(u"anyDateLiteral", [&g] { return g.anyDateLiteral(); }),
                          peg::oneOrMore(peg::ANY))
          .parse<peg::Plain>(g);
    });
    EXPECT_TRUE(r.cut);
    EXPECT_FALSE(r.matched);
  }
}

TEST(DateLiterals, InnerRulesHandOnTextsAndUnlocatedNodes) {
  {
    GrammarHarness h("T10:30:00Z");
    // The pushed text keeps its leading T and leaves the zone unread. The node builder relies on
    // that T: it joins the date and time texts without adding a separator of its own.
    const RuleRun r = h.run(&Grammar::timeExpr);
    EXPECT_EQ(r.stack, "[\"T10:30:00\"]");
    EXPECT_EQ(r.rest, "Z");
  }
  {
    GrammarHarness h("2020-01-01T10:30:00Z|");
    // No offsets follow this node's text, unlike the results of anyDateLiteral, whose nodes are
    // located over the bars. The closing bar stays unread for the same reason: the frame belongs
    // to the outer rule.
    const RuleRun r = h.run(&Grammar::anyDateExpression);
    EXPECT_EQ(r.stack, "[DateTimeNode(2020-01-01T10:30:00Z)]");
    EXPECT_EQ(r.rest, "|");
  }
  {
    // A date ends after its year when a fifth digit follows.
    GrammarHarness h("20201-01-01");
    // The year takes exactly four digits here, and a year alone is a complete date, so the rule
    // matches 2020 and stops. The empty stack shows that it pushes no value for its caller to pop.
    const RuleRun r = h.run(&Grammar::date);
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.rest, "1-01-01");
    EXPECT_EQ(r.stack, "[]");
  }
}

TEST(DateLiterals, NodeBuildersChooseTheKindByWhatIsPresent) {
  // The builders are called directly with ready texts, so an empty source is enough and nothing is
  // parsed.
  GrammarHarness h("");
  Grammar& g = h.grammar();
  EXPECT_EQ(GrammarHarness::show(
                g.createDateTimeNodeWithOptionalTimeZone(u"2020-01-01", std::nullopt, std::nullopt)),
            "LocalDateNode(2020-01-01)");
  // A zone without a time changes neither the class nor the text. This is the builder's side of
  // the |2020-01-01Z| case in the table of whole literals.
  EXPECT_EQ(GrammarHarness::show(g.createDateTimeNodeWithOptionalTimeZone(u"2020-01-01", std::nullopt, u"Z")),
            "LocalDateNode(2020-01-01)");
  EXPECT_EQ(
      GrammarHarness::show(g.createDateTimeNodeWithOptionalTimeZone(u"2020-01-01", u"T10:00", std::nullopt)),
      "LocalDateTimeNode(2020-01-01T10:00)");
  EXPECT_EQ(
      GrammarHarness::show(g.createDateTimeNodeWithOptionalTimeZone(u"2020-01-01", u"T10:00", u"+01:00")),
      "DateTimeNode(2020-01-01T10:00+01:00)");
  EXPECT_EQ(GrammarHarness::show(g.createTimeNodeWithOptionalTimeZone(u"10:00", std::nullopt)),
            "LocalTimeNode(10:00)");
  EXPECT_EQ(GrammarHarness::show(g.createTimeNodeWithOptionalTimeZone(u"10:00", u"Z")), "TimeNode(10:00Z)");
}

// How a field rule ends on a text: "rest '...'" after a match, "mismatch", "cut" (the whole
// parse fails at a cut), or the fixed text with which it ended the parse.
std::string fieldOutcome(GrammarHarness::RuleFn rule, const std::string& source) {
  // The order of the checks below matters. A caught Fail makes the callback return false, so
  // failText has to be looked at before matched, or the range text would be lost as "mismatch". A
  // cut run also reports matched as false, so cut has to come before matched too. An empty
  // failText means that no Fail was thrown.
  GrammarHarness h(source);
  std::string failText;
  const RuleRun r = h.run([&](Grammar& g) {
    // The exception is caught inside the callback, before it can reach the harness, because its
    // fixed text is wanted here without the "Invalid input" wording and the column.
    try {
      return (g.*rule)();
    } catch (const peg::Fail& f) {
      failText = u8(f.expected);
      return false;
    }
  });
  if (!failText.empty())
    return failText;
  if (r.cut)
    return "cut";
  if (!r.matched)
    return "mismatch";
  return "rest '" + r.rest + "'";
}

// The rows pair the last accepted value with the first refused one, such as 24 and 25 for hh. Too
// few digits or a wrong character is a mismatch, which leaves other alternatives open, while a
// complete number out of range ends the parse with its text. For ss, "05.25x" leaves "x", but
// "05.x" leaves ".x": a fraction needs a digit after the point, so without one the point is not
// consumed.
TEST(DateLiterals, FieldRangesAtTheirBounds) {
  struct Case {
    GrammarHarness::RuleFn rule;
    // Needed for the failure message only, since a pointer to a member function does not print as
    // a rule's name.
    const char* ruleName;
    const char* source;
    std::string outcome;
  } cases[] = {
      {&Grammar::hh, "hh", "00", "rest ''"},
      {&Grammar::hh, "hh", "19", "rest ''"},
      {&Grammar::hh, "hh", "24", "rest ''"},
      {&Grammar::hh, "hh", "25", HOUR},
      {&Grammar::hh, "hh", "99", HOUR},
      {&Grammar::hh, "hh", "2x", "mismatch"},
      {&Grammar::hh, "hh", "9", "mismatch"},
      {&Grammar::mm, "mm", "00", "rest ''"},
      {&Grammar::mm, "mm", "59", "rest ''"},
      {&Grammar::mm, "mm", "60", MINUTES},
      {&Grammar::mm, "mm", "5", "mismatch"},
      {&Grammar::ss, "ss", "60", "rest ''"},
      {&Grammar::ss, "ss", "61", "mismatch"},
      {&Grammar::ss, "ss", "05.25x", "rest 'x'"},
      {&Grammar::ss, "ss", "05.x", "rest '.x'"},
      {&Grammar::day, "day", "01", "rest ''"},
      {&Grammar::day, "day", "31", "rest ''"},
      {&Grammar::day, "day", "00", DAY_OF_MONTH},
      {&Grammar::day, "day", "32", DAY_OF_MONTH},
      {&Grammar::day, "day", "1", "mismatch"},
      {&Grammar::www, "www", "W01", "rest ''"},
      {&Grammar::www, "www", "W49", "rest ''"},
      {&Grammar::www, "www", "W53", "rest ''"},
      {&Grammar::www, "www", "W54", YEAR_WEEK},
      {&Grammar::www, "www", "W5", "cut"},
      {&Grammar::www, "www", "w01", "mismatch"},
      {&Grammar::dayOfWeek, "dayOfWeek", "7", "rest ''"},
      {&Grammar::dayOfWeek, "dayOfWeek", "9", DAY_OF_WEEK},
      {&Grammar::dayOfWeek, "dayOfWeek", "x", "mismatch"},
      {&Grammar::ddd, "ddd", "009", "rest ''"},
      {&Grammar::ddd, "ddd", "099", "rest ''"},
      {&Grammar::ddd, "ddd", "299", "rest ''"},
      {&Grammar::ddd, "ddd", "359", "rest ''"},
      {&Grammar::ddd, "ddd", "366", "rest ''"},
      {&Grammar::ddd, "ddd", "370", DAY_OF_YEAR},
      {&Grammar::ddd, "ddd", "999", DAY_OF_YEAR},
      {&Grammar::ddd, "ddd", "01", "mismatch"},
      {&Grammar::year, "year", "+2020-", "mismatch"},
      {&Grammar::year, "year", "+x", "cut"},
      {&Grammar::year, "year", "202", "mismatch"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fieldOutcome(c.rule, c.source), c.outcome) << c.ruleName << " on " << c.source;
}

} // namespace
} // namespace korvane::test

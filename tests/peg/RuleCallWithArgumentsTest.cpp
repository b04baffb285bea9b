// Calls of rules that take arguments (KORVANE_PEG_CALL_WITH).
#include "TestSupport.h"
#include "peg/ErrorFormatter.h"
#include "peg/Parser.h"
#include "peg/Rules.h"

namespace korvane::test {
namespace {

// keyword(w): the word w; keyValue: a keyword, '=', then a word that is not the keyword "end".
class WordGrammar : public peg::Parser {
 public:
  WordGrammar(const parser::SafeStringBasedParserInput& input, utils::Arena& arena) : Parser(input, arena) {}

  bool keyword(utils::TextView word) { return rule(u"keyword", peg::str(word)); }

  bool start() {
    using namespace peg;
    return rule(u"start",
                seq(firstOf(KORVANE_PEG_CALL_WITH(keyword, u"let"), KORVANE_PEG_CALL_WITH(keyword, u"var")),
                    ch('='), notPredicate(KORVANE_PEG_CALL_WITH(keyword, u"end")),
                    capture(oneOrMore(cls(CharPredicate::Alpha()))), EOI));
  }
};

std::string parse(const std::string& source) {
  parser::SafeStringBasedParserInput input(u16(source));
  utils::Arena arena;
  WordGrammar g(input, arena);
  peg::ParseResult r = g.runStart([&g] { return g.start(); });
  if (r.succeeded())
    return "value " + u8(r.value().asText());
  if (r.isSyntaxError())
    return u8(peg::ErrorFormatter().format(r.error(), input));
  return "failure " + u8(r.failure().message);
}

TEST(RuleCallWithArguments, PassesTheArgumentsAndReportsTheRule) {
  EXPECT_EQ(parse("let=abc"), "value abc");
  EXPECT_EQ(parse("var=x"), "value x");
  // The called rule reports under its own display name, whichever argument it was given.
  EXPECT_EQ(parse("x=y"), "Invalid input 'x', expected keyword (line 1, column 1):\n");
  // A look-ahead on the call names the rule.
  EXPECT_EQ(parse("let=endx"), "Invalid input \"end\", expected !keyword (line 1, column 5):\n");
}

} // namespace
} // namespace korvane::test

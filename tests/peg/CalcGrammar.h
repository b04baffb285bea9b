// A small arithmetic grammar on the parsing runtime, used by the runtime's tests and benchmark:
// integers, + - * /, unary minus and parentheses, with a cut after '(', an atomic number, a quiet
// white-space rule, an explicit failure for '!' and a parse exception for a division by zero.
#pragma once

#include "parser/exception/Exceptions.h"
#include "peg/Parser.h"
#include "peg/Rules.h"

namespace korvane::test {

// The binary rules, `factor` and `number` each leave one int64_t on the value stack, and `ws`
// leaves none; the actions take their operands from there. White space is skipped after a token,
// so `expr` is the one place that skips it before the first.
class CalcGrammar : public peg::Parser {
 public:
  // The last argument caps the value stack at 1024 entries.
  CalcGrammar(const parser::SafeStringBasedParserInput& input, utils::Arena& arena)
      : Parser(input, arena, 16, 1024) {}

  peg::ParseResult parse() { return runRule(&CalcGrammar::expr); }

#define CALL KORVANE_PEG_CALL
  bool expr() {
    return rule(u"Expr", peg::seq(CALL(ws), CALL(sum), peg::EOI));
  }

  // The action runs inside the loop, so operators group to the left: 10 - 4 - 3 folds to 6, then
  // to 3.
  bool sum() {
    using namespace peg;
    return rule(
        u"Sum",
        seq(CALL(product),
            zeroOrMore(firstOf(
                seq('+', CALL(ws), CALL(product), action([](int64_t a, int64_t b) { return a + b; })),
                seq('-', CALL(ws), CALL(product), action([](int64_t a, int64_t b) { return a - b; }))))));
  }

  bool product() {
    using namespace peg;
    return rule(u"Product",
                seq(CALL(factor),
                    zeroOrMore(firstOf(
                        seq('*', CALL(ws), CALL(factor), action([](int64_t a, int64_t b) { return a * b; })),
                        seq('/', CALL(ws), CALL(factor), action([](int64_t a, int64_t b) {
                              // Dividing an integer by zero is undefined in C++, so the test comes
                              // first. The exception surfaces as a syntax error at the cursor,
                              // which is already past the divisor and its trailing blanks.
                              if (b == 0)
                                throw parser::exception::ParseException(u"a divisor other than zero", {});
                              return a / b;
                            }))))));
  }

  // Both recursive paths, through `parens` and through `negation`, come back here, so one `nested`
  // covers them.
  bool factor() {
    using namespace peg;
    return rule(u"Factor", nested(firstOf(CALL(number), CALL(parens), CALL(negation), CALL(factorial))));
  }

  bool parens() {
    using namespace peg;
    // Once '(' has matched, a failure inside no longer falls back to the other alternatives of
    // `factor`.
    return rule(u"Parens", cut(seq('(', CALL(ws)), seq(CALL(sum), ')', CALL(ws))));
  }

  bool negation() {
    using namespace peg;
    return rule(u"Negation", seq('-', CALL(ws), CALL(factor), action([](int64_t a) { return -a; })));
  }

  bool number() {
    using namespace peg;
    // The letter check refuses 12ab as a whole, and `ws` stays outside the atomic part so that
    // blanks are not drawn into its error.
    return rule(u"Number", seq(atomic(seq(capture(oneOrMore(cls(CharPredicate::Digit(), u"Digit"))),
                                          notPredicate(cls(CharPredicate::Alpha())))),
                               action([](utils::TextView digits) {
                                 int64_t v = 0;
                                 for (char16_t c : digits)
                                   v = v * 10 + (c - u'0');
                                 return v;
                               }),
                               CALL(ws)));
  }

  bool factorial() {
    using namespace peg;
    // The look-ahead consumes nothing, so the failure is reported at the '!' itself.
    return rule(u"Factorial", seq(andPredicate('!'), fail(u"a number, not a factorial")));
  }

  bool ws() {
    using namespace peg;
    return rule(u"ws", quiet(zeroOrMore(anyOf(u" \t\n"))));
  }
#undef CALL
};

} // namespace korvane::test

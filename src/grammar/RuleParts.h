// Parts shared by the value, selector and structure rules.
//
// onChar: choosing a group of alternatives by the current character. A look at the character at the
// cursor (nothing consumed) picks the one case to run; the other cases are never tried. When no
// case takes the character, the choice fails without naming anything, so a syntax error never
// lists the dispatch itself, only what the chosen alternatives expected.
//
//   onChar(on(u".", CALL(dotSelector)), on(u"[", CALL(bracketSelector)))
//   onChar(on(u"\"'", CALL(valueSelector)), otherwise(firstOf(CALL(dynamicSelector), CALL(valueSelector))))
//
// Included by rule files after grammar/GrammarRules.h.
#pragma once

#include <tuple>

#include "grammar/Grammar.h"
#include "peg/Rules.h"

namespace korvane::grammar {

namespace dispatch {

// One case: the characters that select it (null: any character, also the end of the input).
template <class E>
struct Case {
  const char16_t* chars;
  E e;
  bool accepts(char16_t c, bool atEnd) const {
    if (chars == nullptr) return true;
    if (atEnd) return false;
    for (const char16_t* k = chars; *k != 0; ++k)
      if (*k == c) return true;
    return false;
  }
};

template <class... C>
struct OnChar : peg::dsl::Expr {
  std::tuple<C...> cases;
  template <class M>
  bool parse(peg::Parser& p) const {
    const char16_t c = p.cursorChar();
    const bool atEnd = p.atEnd();
    bool result = false;
    std::apply([&](const auto&... k) { (void)((k.accepts(c, atEnd) && (result = k.e.template parse<M>(p), true)) || ...); },
               cases);
    return result;
  }
};

// A condition that, when it fails, names nothing in a syntax error (unlike `test`).
template <class F>
struct SilentTest : peg::dsl::Expr {
  F f;
  template <class M>
  bool parse(peg::Parser&) const {
    return f();
  }
};

}  // namespace dispatch

template <class F>
auto silentTest(F f) {
  return dispatch::SilentTest<F>{{}, std::move(f)};
}

template <class E>
auto on(const char16_t* chars, const E& e) {
  return dispatch::Case<peg::dsl::ExprOf<E>>{chars, peg::dsl::toExpr(e)};
}
// The case of every character no earlier case takes; it must come last.
template <class E>
auto otherwise(const E& e) {
  return dispatch::Case<peg::dsl::ExprOf<E>>{nullptr, peg::dsl::toExpr(e)};
}
template <class... C>
auto onChar(const C&... cases) {
  return dispatch::OnChar<C...>{{}, {cases...}};
}

// "(" expression ")" read once per position: the plain form goes through the memo table, so that
// rules which try a parenthesised text in two ways (a conditional array element, then the
// element's expression; an attribute, then an attribute item) parse it once, and the node gets
// the mark of its parentheses once. Only when the plain form does not match does the
// enclosed-expression rule run, for its placeholder of a missing expression or its syntax error
// for a missing ")". Pushes the inner expression, marked.
inline auto enclosedOnce(Grammar* g) {
  using namespace peg;
  return firstOf(seq(dsl::Call<&Grammar::pushPosition>{{}, u"pushPosition"},
                     dsl::MemoCall<&Grammar::parenthesisedExpr>{{}, u"parenthesisedExpr"},
                     action([g](Value start, parser::ast::AstNode* node) {
                       return g->markEnclosedOnce(g->positionOf(start), node);
                     })),
                 dsl::Call<&Grammar::enclosedExpr>{{}, u"enclosedExpr"});
}

}  // namespace korvane::grammar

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

#include <cstdint>
#include <tuple>

#include "grammar/Grammar.h"
#include "peg/Rules.h"

namespace korvane::grammar {

namespace dispatch {

// One case: the characters that select it (null: any character, also the end of the input).
template <class E> struct Case {
  const char16_t* chars;
  E e;
  bool accepts(char16_t c, bool atEnd) const {
    if (chars == nullptr)
      return true;
    if (atEnd)
      return false;
    for (const char16_t* k = chars; *k != 0; ++k)
      if (*k == c)
        return true;
    return false;
  }
};

template <class... C> struct OnChar : peg::dsl::Expr {
  std::tuple<C...> cases;
  template <class M> bool parse(peg::Parser& p) const {
    const char16_t c = p.cursorChar();
    const bool atEnd = p.atEnd();
    bool result = false;
    std::apply(
        [&](const auto&... k) {
          (void)((k.accepts(c, atEnd) && (result = k.e.template parse<M>(p), true)) || ...);
        },
        cases);
    return result;
  }
};

// A condition that, when it fails, names nothing in a syntax error (unlike `test`).
template <class F> struct SilentTest : peg::dsl::Expr {
  F f;
  template <class M> bool parse(peg::Parser&) const { return f(); }
};

// The characters a part can start with: a set of ASCII characters, optionally with the letters.
struct FirstChars {
  uint64_t low = 0;  // U+0000 to U+003F
  uint64_t high = 0; // U+0040 to U+007F
  constexpr FirstChars(const char16_t* chars, bool letters = false) {
    for (const char16_t* k = chars; *k != 0; ++k)
      add(*k);
    if (letters)
      for (char16_t c = u'a'; c <= u'z'; ++c) {
        add(c);
        add(static_cast<char16_t>(c - u'a' + u'A'));
      }
  }
  constexpr void add(char16_t c) {
    if (c < 64)
      low |= uint64_t{1} << c;
    else if (c < 128)
      high |= uint64_t{1} << (c - 64);
  }
  constexpr bool has(char16_t c) const {
    if (c < 64)
      return (low >> c) & 1;
    if (c < 128)
      return (high >> (c - 64)) & 1;
    return false;
  }
};

// A part that mismatches at its first character wherever that character is not in `first` (and
// at the end of the input), leaving nothing behind but what backtracking takes back. The plain
// form fails there without running it; the tracing form always runs it, so syntax errors see the
// part's own mismatches.
// `Nests`: the part enters one level of nesting before it reads anything, so the skip enters and
// leaves it too (at the limit it fails as the part would).
template <class E, bool Nests> struct OnlyAt : peg::dsl::Expr {
  FirstChars first;
  E e;
  template <class M> bool parse(peg::Parser& p) const {
    if constexpr (!M::tracing) {
      if ((!first.has(p.cursorChar()) || p.atEnd()) && p.limits().plainShortCuts) {
        p.countWork();
        if constexpr (Nests) {
          p.enterNesting();
          p.exitNesting();
        }
        return false;
      }
    }
    return e.template parse<M>(p);
  }
};

} // namespace dispatch

template <class E> auto onlyAt(dispatch::FirstChars first, const E& e) {
  return dispatch::OnlyAt<peg::dsl::ExprOf<E>, false>{{}, first, peg::dsl::toExpr(e)};
}
// onlyAt for a part that starts by entering a level of nesting.
template <class E> auto onlyAtNested(dispatch::FirstChars first, const E& e) {
  return dispatch::OnlyAt<peg::dsl::ExprOf<E>, true>{{}, first, peg::dsl::toExpr(e)};
}
// The loop of an operator level, zeroOrMore(seq(ws, onlyAt(first, operators))). Where the blanks
// at the cursor are followed by no character in `first`, by no comment and not by the end of the
// input, the plain form ends the loop at once: its one iteration would read the blanks, mismatch
// and give them back.
template <class R> struct OperatorLoop : peg::dsl::Expr {
  dispatch::FirstChars first;
  R loop;
  template <class M> bool parse(peg::Parser& p) const {
    if constexpr (!M::tracing) {
      if (p.limits().plainShortCuts) {
        const parser::SafeStringBasedParserInput& in = p.input();
        const int32_t i = static_cast<const Grammar&>(p).pastBlanks(p.cursor());
        const char16_t c = in.charAt(i);
        if (in.isEnd(i) || (c != u'/' && !first.has(c))) {
          p.countWork();
          p.lookedAhead(i);
          return true;
        }
      }
    }
    return loop.template parse<M>(p);
  }
};

// Optional parts, one after another, that all mismatch (and read nothing but blanks) where the blanks
// at the cursor are followed by no character in `first` ('/' among them, for a comment) or by the
// end of the input: the plain form skips them all there after one look. The tracing form runs
// them as parts of the enclosing sequence (no frame of their own).
template <class... E> struct SkippedAfterBlanks : peg::dsl::Expr {
  dispatch::FirstChars first;
  std::tuple<E...> parts;
  template <class M> bool parse(peg::Parser& p) const {
    if constexpr (!M::tracing) {
      if (p.limits().plainShortCuts) {
        const parser::SafeStringBasedParserInput& in = p.input();
        const int32_t i = static_cast<const Grammar&>(p).pastBlanks(p.cursor());
        if (in.isEnd(i) || !first.has(in.charAt(i))) {
          p.countWork(static_cast<int64_t>(sizeof...(E)) + 1);
          p.lookedAhead(i);
          return true;
        }
      }
    }
    return std::apply([&](const auto&... e) { return (e.template parse<M>(p) && ...); }, parts);
  }
};

template <class... E> auto skippedAfterBlanks(dispatch::FirstChars first, const E&... parts) {
  return SkippedAfterBlanks<peg::dsl::ExprOf<E>...>{{}, first, {peg::dsl::toExpr(parts)...}};
}

template <class E> auto operatorLoop(dispatch::FirstChars first, const E& operators) {
  auto loop = peg::zeroOrMore(peg::seq(peg::dsl::Call<&Grammar::ws>{{}, u"ws"}, onlyAt(first, operators)));
  return OperatorLoop<decltype(loop)>{{}, first, loop};
}

// The first characters of a name ("++" and "--" are names) or of a '$' variable.
inline constexpr dispatch::FirstChars NAME_OR_DOLLAR_FIRST{u"+-$", true};
// A part that reads optional white space (or a comment) and then a '<' or a '(': a lambda (type
// parameters, parameter list) or a call suffix (type arguments, argument list).
inline constexpr dispatch::FirstChars ANGLE_OR_PAREN_FIRST{u" \t\f\r\n/<("};
// What a selector or a call suffix starts with once the blanks are passed ('/' for a comment).
inline constexpr dispatch::FirstChars CHAIN_AFTER_BLANKS_FIRST{u".[/<("};

template <class F> auto silentTest(F f) {
  return dispatch::SilentTest<F>{{}, std::move(f)};
}

template <class E> auto on(const char16_t* chars, const E& e) {
  return dispatch::Case<peg::dsl::ExprOf<E>>{chars, peg::dsl::toExpr(e)};
}
// The case of every character no earlier case takes; it must come last.
template <class E> auto otherwise(const E& e) {
  return dispatch::Case<peg::dsl::ExprOf<E>>{nullptr, peg::dsl::toExpr(e)};
}
template <class... C> auto onChar(const C&... cases) {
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

} // namespace korvane::grammar

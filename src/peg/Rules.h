// The parsing expressions in which grammar rules are written.
//
// A rule is a member function of a Parser subclass that returns whether it matched; its body
// passes one expression, built from the functions below, to Parser::rule with the rule's display
// name:
//
//   bool Calc::sum() {
//     return rule(u"Sum", seq(KORVANE_PEG_CALL(product),
//                             zeroOrMore(seq('+', KORVANE_PEG_CALL(product), action(&Calc::add)))));
//   }
//
// Every expression type has a `parse<Mode>(Parser&)` that the compiler instantiates twice: the
// plain form matches only; the tracing form also reports mismatches to the error analysis and adds
// the construct's frame to a rule trace passing out of it. Expressions are small values built
// where they are used (inside the full expression of the `rule` call); they hold pointers to the
// character classes and texts they were given, which must outlive that call.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "peg/CharPredicate.h"
#include "peg/Parser.h"

namespace korvane::peg {

namespace dsl {

// Base of every expression; its notBase() is what a negative look-ahead on it forbade.
struct Expr {
  NotPredicateBase notBase() const { return NotPredicateBase::anonymous(); }
};

template <class T>
concept IsExpr = std::is_base_of_v<Expr, std::remove_cvref_t<T>>;

// ---- terminals ----

struct Ch : Expr {
  char16_t c;
  template <class M> bool parse(Parser& p) const {
    if (p.charIs(c)) {
      p.advance();
      if constexpr (M::tracing)
        p.updateMaxCursor();
      return true;
    }
    if constexpr (M::tracing)
      if (p.registerMismatch())
        p.recordTrace(Terminal::charMatch(c));
    return false;
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ofTerminal(Terminal::charMatch(c)); }
};

struct Str : Expr {
  utils::TextView s;
  template <class M> bool parse(Parser& p) const {
    if constexpr (M::tracing)
      return p.matchStringWrapped(s);
    else
      return p.matchString(s);
  }
  NotPredicateBase notBase() const {
    // Appended, not `u"\"" + text`: GCC 12 at -O3 reports that insert at the front under -Wrestrict.
    utils::Text quoted = u"\"";
    quoted += s;
    quoted += u"\"";
    return NotPredicateBase::named(std::move(quoted));
  }
};

struct Cls : Expr {
  const CharPredicate* pred;
  const char16_t* name; // the name under which the grammar knows the class, or null
  template <class M> bool parse(Parser& p) const {
    const char16_t c = p.cursorChar();
    if (pred->apply(c) && (c != Parser::kEndOfInputChar || !p.atEnd())) {
      p.advance();
      if constexpr (M::tracing)
        p.updateMaxCursor();
      return true;
    }
    if constexpr (M::tracing) {
      if (p.registerMismatch()) {
        std::vector<NonTerminal> prefix;
        if (name != nullptr)
          prefix.push_back(NonTerminal{NonTerminalKey::named(name), 0});
        p.recordTrace(std::move(prefix), Terminal::charPredicateMatch(*pred));
      }
    }
    return false;
  }
  NotPredicateBase notBase() const {
    return NotPredicateBase::ofTerminal(Terminal::charPredicateMatch(*pred));
  }
};

struct AnyOf : Expr {
  utils::TextView s;
  const char16_t* name;
  template <class M> bool parse(Parser& p) const {
    if (p.matchAnyOf(s)) {
      if constexpr (M::tracing)
        p.updateMaxCursor();
      return true;
    }
    if constexpr (M::tracing) {
      if (p.registerMismatch()) {
        std::vector<NonTerminal> prefix;
        if (name != nullptr)
          prefix.push_back(NonTerminal{NonTerminalKey::named(name), 0});
        p.recordTrace(std::move(prefix), Terminal::anyOf(utils::Text(s)));
      }
    }
    return false;
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ofTerminal(Terminal::anyOf(utils::Text(s))); }
};

struct NoneOf : Expr {
  utils::TextView s;
  const char16_t* name;
  template <class M> bool parse(Parser& p) const {
    if (p.matchNoneOf(s)) {
      if constexpr (M::tracing)
        p.updateMaxCursor();
      return true;
    }
    if constexpr (M::tracing) {
      if (p.registerMismatch()) {
        std::vector<NonTerminal> prefix;
        if (name != nullptr)
          prefix.push_back(NonTerminal{NonTerminalKey::named(name), 0});
        p.recordTrace(std::move(prefix), Terminal::noneOf(utils::Text(s)));
      }
    }
    return false;
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ofTerminal(Terminal::noneOf(utils::Text(s))); }
};

// Any one character (never the end of input).
struct AnyChar : Expr {
  template <class M> bool parse(Parser& p) const {
    if (!p.atEnd()) {
      p.advance();
      if constexpr (M::tracing)
        p.updateMaxCursor();
      return true;
    }
    if constexpr (M::tracing)
      if (p.registerMismatch())
        p.recordTrace(Terminal::any());
    return false;
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ofTerminal(Terminal::any()); }
};

// The end of the input (reported as the character 'EOI').
struct EndOfInput : Expr {
  template <class M> bool parse(Parser& p) const {
    if (p.atEnd()) {
      if constexpr (M::tracing)
        p.updateMaxCursor();
      return true;
    }
    if constexpr (M::tracing)
      if (p.registerMismatch())
        p.recordTrace(Terminal::charMatch(Parser::kEndOfInputChar));
    return false;
  }
  NotPredicateBase notBase() const {
    return NotPredicateBase::ofTerminal(Terminal::charMatch(Parser::kEndOfInputChar));
  }
};

// A condition on the parser's state; consumes nothing.
template <class F> struct Test : Expr {
  F f;
  template <class M> bool parse(Parser& p) const {
    if (f())
      return true;
    if constexpr (M::tracing)
      if (p.registerMismatch())
        p.recordTrace(Terminal::semanticPredicate());
    return false;
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ofTerminal(Terminal::semanticPredicate()); }
};

struct FailExpr : Expr {
  const char16_t* expected;
  template <class M> bool parse(Parser&) const { throw Fail(expected); }
};

// ---- conversions of arguments ----

inline Ch toExpr(char c) {
  return Ch{{}, static_cast<char16_t>(c)};
}
inline Ch toExpr(char16_t c) {
  return Ch{{}, c};
}
template <size_t N> Str toExpr(const char16_t (&s)[N]) {
  return Str{{}, utils::TextView(s, N - 1)};
}
inline Cls toExpr(const CharPredicate& pred) {
  return Cls{{}, &pred, nullptr};
}
template <IsExpr E> E toExpr(const E& e) {
  return e;
}
template <class T> using ExprOf = decltype(toExpr(std::declval<const T&>()));

// ---- composites ----

template <class... E> struct Seq : Expr {
  std::tuple<E...> parts;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      return std::apply([&](const auto&... e) { return (e.template parse<M>(p) && ...); }, parts);
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::Sequence, body);
    else
      return body();
  }
};

template <class... E> struct FirstOf : Expr {
  std::tuple<E...> alternatives;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      MarkScope mark(p);
      bool first = true;
      return std::apply(
          [&](const auto&... e) {
            return ((first ? (void)(first = false) : mark.restore(), e.template parse<M>(p)) || ...);
          },
          alternatives);
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::FirstOf, body);
    else
      return body();
  }
};

template <class E> struct Opt : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      MarkScope mark(p);
      if (!e.template parse<M>(p))
        mark.restore();
      return true;
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::Optional, body);
    else
      return body();
  }
};

// Pushes the value its part pushed as a present optional, or an absent optional.
template <class E> struct OptValue : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      MarkScope mark(p);
      const int32_t before = p.valueStack().size();
      if (e.template parse<M>(p)) {
        if (p.valueStack().size() != before + 1)
          throw ValueTypeError("the part of an optional value must push exactly one value");
        p.valueStack().replaceTop(p.valueStack().peek().present());
      } else {
        mark.restore();
        p.pushValue(Value::absent());
      }
      return true;
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::Optional, body);
    else
      return body();
  }
};

// No separator.
struct NoSep : Expr {
  template <class M> bool parse(Parser&) const { return true; }
};

// zeroOrMore / oneOrMore, with an optional separator between elements; `Collect` moves the one
// value each element pushes into a list that is pushed at the end.
template <class E, class S, bool AtLeastOne, bool Collect> struct Repeat : Expr {
  E e;
  S sep;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      Parser::CollectScratch& scratch = p.collectScratch();
      const size_t scratchStart = scratch.size();
      const int32_t base = p.valueStack().size();
      MarkScope mark(p);
      size_t count = 0;
      while (true) {
        p.countWork();
        const bool first = count == 0;
        auto step = [&]<class N>() {
          return (first || std::is_same_v<S, NoSep> || sep.template parse<N>(p)) && e.template parse<N>(p);
        };
        bool stepped;
        if constexpr (M::tracing) {
          stepped = p.stepPlainFirst([&] { return step.template operator()<Plain>(); },
                                     [&] { return step.template operator()<Tracing>(); });
        } else {
          stepped = step.template operator()<Plain>();
        }
        if (!stepped)
          break;
        ++count;
        if constexpr (Collect) {
          if (p.valueStack().size() != base + 1)
            throw ValueTypeError("each element of a collecting repetition must push exactly one value");
          scratch.push_back(p.valueStack().pop());
        }
        mark.retake();
      }
      mark.restore();
      if (AtLeastOne && count == 0) {
        scratch.resize(scratchStart);
        return false;
      }
      if constexpr (Collect)
        p.pushValue(p.collectedList(scratchStart));
      return true;
    };
    if constexpr (M::tracing)
      return p.traceFrame(AtLeastOne ? FrameKind::OneOrMore : FrameKind::ZeroOrMore, body);
    else
      return body();
  }
};

template <class E> struct AndPred : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      MarkScope mark(p);
      const bool matched = e.template parse<M>(p);
      mark.restore();
      return matched;
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::AndPredicate, body);
    else
      return body();
  }
};

template <class E> struct NotPred : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    MarkScope mark(p);
    const auto saved = p.enterNotPredicate();
    // Nothing inside is observed by the error analysis, so the plain form serves both modes.
    const bool matched = e.template parse<Plain>(p);
    p.exitNotPredicate(saved);
    const int32_t matchEnd = p.cursor();
    mark.restore();
    if (!matched)
      return true;
    if constexpr (M::tracing) {
      if (p.registerMismatch())
        p.recordTrace(Terminal::notPredicate(e.notBase(), matchEnd - p.cursor()));
    }
    return false;
  }
};

template <class E> struct Atomic : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    if constexpr (M::tracing) {
      return p.traceFrame(FrameKind::Atomic, [&] {
        const bool saved = p.enterAtomic(p.cursor());
        const bool matched = e.template parse<M>(p);
        p.exitAtomic(saved);
        return matched;
      });
    } else {
      return e.template parse<M>(p);
    }
  }
};

template <class E> struct Quiet : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    if constexpr (M::tracing) {
      return p.traceFrame(FrameKind::Quiet, [&] {
        const int32_t saved = p.enterQuiet();
        const bool matched = e.template parse<M>(p);
        p.exitQuiet(saved);
        return matched;
      });
    } else {
      return e.template parse<M>(p);
    }
  }
};

template <class A, class B> struct CutExpr : Expr {
  A before;
  B after;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      if (!before.template parse<M>(p))
        return false;
      if (after.template parse<M>(p))
        return true;
      throw CutError{};
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::Cut, body);
    else
      return body();
  }
};

template <class E> struct Capture : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    auto body = [&] {
      const int32_t start = p.cursor();
      if (!e.template parse<M>(p))
        return false;
      p.pushValue(Value::text(p.input().sliceView(start, p.cursor())));
      return true;
    };
    if constexpr (M::tracing)
      return p.traceFrame(FrameKind::Capture, body);
    else
      return body();
  }
};

template <class E> struct NamedExpr : Expr {
  const char16_t* name;
  E e;
  template <class M> bool parse(Parser& p) const {
    if constexpr (M::tracing)
      return p.traceNamedFrame(name, [&] { return e.template parse<M>(p); });
    else
      return e.template parse<M>(p);
  }
  NotPredicateBase notBase() const { return NotPredicateBase::named(name); }
};

template <class E> struct Nested : Expr {
  E e;
  template <class M> bool parse(Parser& p) const {
    p.enterNesting();
    struct Exit {
      Parser& p;
      ~Exit() { p.exitNesting(); }
    } exit{p};
    return e.template parse<M>(p);
  }
};

// ---- actions ----

template <class F> struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class R, class... A> struct CallableTraits<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const> : CallableTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...)> : CallableTraits<R (*)(A...)> {};

// Pops the function's arguments (the last argument from the top), calls it and pushes its result.
template <class F> void invokeAction(Parser& p, const F& f) {
  using Traits = CallableTraits<F>;
  using Args = typename Traits::Args;
  using R = typename Traits::Result;
  static_assert(!std::is_same_v<std::remove_cvref_t<R>, bool>,
                "an action does not decide a match: use test() for a condition, or push Value::boolean");
  constexpr size_t n = std::tuple_size_v<Args>;
  Value popped[n > 0 ? n : 1];
  for (size_t i = n; i > 0; --i)
    popped[i - 1] = p.valueStack().pop();
  auto call = [&]<size_t... I>(std::index_sequence<I...>)->decltype(auto) {
    return f(popped[I].template as<std::remove_cvref_t<std::tuple_element_t<I, Args>>>()...);
  };
  if constexpr (std::is_void_v<R>) {
    call(std::make_index_sequence<n>{});
  } else {
    p.pushResult(call(std::make_index_sequence<n>{}));
  }
}

template <class F> struct ActionExpr : Expr {
  F f;
  FrameKind kind; // Action or Run
  template <class M> bool parse(Parser& p) const {
    if constexpr (M::tracing) {
      return p.traceFrame(kind, [&] {
        invokeAction(p, f);
        return true;
      });
    } else {
      invokeAction(p, f);
      return true;
    }
  }
};

struct PushExpr : Expr {
  Value v;
  template <class M> bool parse(Parser& p) const { return p.pushValue(v); }
};

// ---- rule calls ----

template <class T> struct MemberOf;
template <class G> struct MemberOf<bool (G::*)()> { using Class = G; };

template <auto F> struct Call : Expr {
  const char16_t* name; // the rule's own name
  template <class M> bool parse(Parser& p) const {
    using G = typename MemberOf<decltype(F)>::Class;
    return (static_cast<G&>(p).*F)();
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ruleCall(name); }
};

template <auto F> struct MemoId { static inline const char id = 0; };

template <auto F> struct MemoCall : Expr {
  const char16_t* name;
  template <class M> bool parse(Parser& p) const {
    using G = typename MemberOf<decltype(F)>::Class;
    return p.memoized(&MemoId<F>::id, [&p] { return (static_cast<G&>(p).*F)(); });
  }
  NotPredicateBase notBase() const { return NotPredicateBase::ruleCall(name); }
};

// A call of a rule that takes arguments: `f` runs it (a lambda such as
// [&] { return missingExpression(u"Missing Expression"); }).
template <class F> struct CallWith : Expr {
  const char16_t* name; // the rule's own name
  F f;
  template <class M> bool parse(Parser&) const { return f(); }
  NotPredicateBase notBase() const { return NotPredicateBase::ruleCall(name); }
};

// ---- string building (always match, consume nothing) ----

struct ClearSB : Expr {
  template <class M> bool parse(Parser& p) const {
    p.sb().clear();
    return true;
  }
};
struct AppendSB : Expr {
  enum class Form : uint8_t { Last, Offset, Char, Text } form;
  int32_t offset = 0;
  char16_t c = 0;
  utils::TextView text;
  template <class M> bool parse(Parser& p) const {
    switch (form) {
    case Form::Last:
      p.sb().push_back(p.lastChar());
      break;
    case Form::Offset:
      p.sb().push_back(p.input().charAt(p.cursor() + offset));
      break;
    case Form::Char:
      p.sb().push_back(c);
      break;
    case Form::Text:
      p.sb().append(text);
      break;
    }
    return true;
  }
};

} // namespace dsl

// ---- the functions rules are written with ----

// Terminals.
inline dsl::Ch ch(char16_t c) {
  return dsl::Ch{{}, c};
}
template <size_t N> dsl::Str str(const char16_t (&s)[N]) {
  return dsl::Str{{}, utils::TextView(s, N - 1)};
}
// The text must outlive the rule call.
inline dsl::Str str(utils::TextView s) {
  return dsl::Str{{}, s};
}
// A character class; with a name, a mismatch is reported under that name.
inline dsl::Cls cls(const CharPredicate& pred, const char16_t* name = nullptr) {
  return dsl::Cls{{}, &pred, name};
}
inline dsl::AnyOf anyOf(utils::TextView s, const char16_t* name = nullptr) {
  return dsl::AnyOf{{}, s, name};
}
inline dsl::NoneOf noneOf(utils::TextView s, const char16_t* name = nullptr) {
  return dsl::NoneOf{{}, s, name};
}
inline constexpr dsl::AnyChar ANY{};
inline constexpr dsl::EndOfInput EOI{};

// Composition.
template <class... E> auto seq(const E&... e) {
  return dsl::Seq<dsl::ExprOf<E>...>{{}, {dsl::toExpr(e)...}};
}
template <class... E> auto firstOf(const E&... e) {
  return dsl::FirstOf<dsl::ExprOf<E>...>{{}, {dsl::toExpr(e)...}};
}
template <class E> auto optional(const E& e) {
  return dsl::Opt<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
template <class E> auto optionalValue(const E& e) {
  return dsl::OptValue<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
template <class E> auto zeroOrMore(const E& e) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::NoSep, false, false>{{}, dsl::toExpr(e), {}};
}
template <class E, class S> auto zeroOrMore(const E& e, const S& separator) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::ExprOf<S>, false, false>{
      {}, dsl::toExpr(e), dsl::toExpr(separator)};
}
template <class E> auto oneOrMore(const E& e) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::NoSep, true, false>{{}, dsl::toExpr(e), {}};
}
template <class E, class S> auto oneOrMore(const E& e, const S& separator) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::ExprOf<S>, true, false>{{}, dsl::toExpr(e), dsl::toExpr(separator)};
}
// Collecting forms: every element pushes exactly one value; the list of them is pushed at the end.
template <class E> auto zeroOrMoreValues(const E& e) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::NoSep, false, true>{{}, dsl::toExpr(e), {}};
}
template <class E, class S> auto zeroOrMoreValues(const E& e, const S& separator) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::ExprOf<S>, false, true>{{}, dsl::toExpr(e), dsl::toExpr(separator)};
}
template <class E> auto oneOrMoreValues(const E& e) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::NoSep, true, true>{{}, dsl::toExpr(e), {}};
}
template <class E, class S> auto oneOrMoreValues(const E& e, const S& separator) {
  return dsl::Repeat<dsl::ExprOf<E>, dsl::ExprOf<S>, true, true>{{}, dsl::toExpr(e), dsl::toExpr(separator)};
}
// Look-ahead: consume nothing and leave the value stack as it was.
template <class E> auto andPredicate(const E& e) {
  return dsl::AndPred<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
template <class E> auto notPredicate(const E& e) {
  return dsl::NotPred<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
// A failure inside is reported at the start of the atomic part.
template <class E> auto atomic(const E& e) {
  return dsl::Atomic<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
// Expectations inside are reported only when nothing outside quiet parts failed there.
template <class E> auto quiet(const E& e) {
  return dsl::Quiet<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
// After `before` matched, a mismatch of `after` ends the parse instead of backtracking.
template <class A, class B> auto cut(const A& before, const B& after) {
  return dsl::CutExpr<dsl::ExprOf<A>, dsl::ExprOf<B>>{{}, dsl::toExpr(before), dsl::toExpr(after)};
}
// Pushes the matched input text (a view of the input).
template <class E> auto capture(const E& e) {
  return dsl::Capture<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
// A part reported under a display name.
template <class E> auto named(const char16_t* name, const E& e) {
  return dsl::NamedExpr<dsl::ExprOf<E>>{{}, name, dsl::toExpr(e)};
}
// A recursive entry: counts one level of nesting while the part runs.
template <class E> auto nested(const E& e) {
  return dsl::Nested<dsl::ExprOf<E>>{{}, dsl::toExpr(e)};
}
// Actions: pop the function's parameters (last parameter from the top), call it, push its result
// (nothing for void, each element of a tuple). `run` is the same step under the frame of code run
// inside a rule.
template <class F> auto action(F f) {
  return dsl::ActionExpr<F>{{}, std::move(f), FrameKind::Action};
}
template <class F> auto run(F f) {
  return dsl::ActionExpr<F>{{}, std::move(f), FrameKind::Run};
}
inline dsl::PushExpr push(Value v) {
  return dsl::PushExpr{{}, v};
}
// Matches when the condition holds; consumes nothing.
template <class F> auto test(F f) {
  return dsl::Test<F>{{}, std::move(f)};
}
// A call of a rule with arguments: `f` takes no argument and returns whether the rule matched.
template <class F> auto callRule(const char16_t* name, F f) {
  return dsl::CallWith<F>{{}, name, std::move(f)};
}
// Ends the whole parse with a syntax error at the cursor that expects `expected`.
inline dsl::FailExpr fail(const char16_t* expected) {
  return dsl::FailExpr{{}, expected};
}

// The string builder.
inline dsl::ClearSB clearSB() {
  return {};
}
// appendSB(): the character before the cursor; appendSB(offset): the input character at cursor +
// offset; appendSB(u'x'): a character; appendSB(text): a text (which must outlive the rule call).
inline dsl::AppendSB appendSB() {
  return dsl::AppendSB{{}, dsl::AppendSB::Form::Last, 0, 0, {}};
}
inline dsl::AppendSB appendSB(int32_t offset) {
  return dsl::AppendSB{{}, dsl::AppendSB::Form::Offset, offset, 0, {}};
}
inline dsl::AppendSB appendSB(char16_t c) {
  return dsl::AppendSB{{}, dsl::AppendSB::Form::Char, 0, c, {}};
}
void appendSB(char) = delete; // ambiguous between a character and an offset: write u'x'
inline dsl::AppendSB appendSB(utils::TextView s) {
  return dsl::AppendSB{{}, dsl::AppendSB::Form::Text, 0, 0, s};
}

} // namespace korvane::peg

// A call of rule `name` of the grammar whose member function this is used in.
#define KORVANE_PEG_UTEXT_(s) u##s
#define KORVANE_PEG_CALL(name)                                                                               \
  ::korvane::peg::dsl::Call<&std::remove_reference_t<decltype(*this)>::name> {                               \
    {}, KORVANE_PEG_UTEXT_(#name)                                                                            \
  }
// The same call through the memo table (see Parser::memoized).
#define KORVANE_PEG_MEMO(name)                                                                               \
  ::korvane::peg::dsl::MemoCall<&std::remove_reference_t<decltype(*this)>::name> {                           \
    {}, KORVANE_PEG_UTEXT_(#name)                                                                            \
  }
// A call of rule `name` with arguments, e.g. KORVANE_PEG_CALL_WITH(missingExpression, u"Missing Expression").
// The arguments are evaluated each time the call runs.
#define KORVANE_PEG_CALL_WITH(name, ...)                                                                     \
  ::korvane::peg::callRule(KORVANE_PEG_UTEXT_(#name), [&] { return this->name(__VA_ARGS__); })

// A compilation is a chain of phases. A phase takes the value of the phase before it and the
// parsing context of the compilation, records the problems it finds in the context's collector and
// yields a value or none. Phases are stateless: one phase object may run any number of times, on
// several threads at once.
//
// Two phases chained into one decide after the first whether the second runs. In strict mode (the
// mode of every context the library makes) the chain stops as soon as the collector holds an error
// after a phase, so a compilation ends after the first phase that recorded one; otherwise it stops
// only when a phase yields no value.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "parser/phase/PhaseResult.h"

namespace korvane::parser::phase {

class ParsingContext;

// The untyped face of every phase, as the notifications see it.
class AnyCompilationPhase {
 public:
  AnyCompilationPhase() = default;
  AnyCompilationPhase(const AnyCompilationPhase&) = delete;
  AnyCompilationPhase& operator=(const AnyCompilationPhase&) = delete;
  virtual ~AnyCompilationPhase() = default;

  // The name by which a listener tells the phase from the others (its class name, or the name its
  // builder gives it); a chain that joins phases names none.
  virtual std::string_view phaseName() const = 0;
};

namespace detail {
// The notifications around a phase (kept out of line, so that this header needs no context).
void notifyStartPhase(ParsingContext& ctx, const AnyCompilationPhase& phase);
void notifyEndPhase(ParsingContext& ctx, const AnyCompilationPhase& phase, const PhaseResultBase& result);
// The stopping rule: whether the second phase of a chain runs after the first gave `first`.
bool chainContinues(const PhaseResultBase& first, const ParsingContext& ctx);
MessageCollector* contextCollector(ParsingContext& ctx);
} // namespace detail

// The face of every phase that yields an Out, whatever it takes: a listener that knows the value it
// wants reads the result of such a phase through it.
template <class Out> class PhaseYielding : public AnyCompilationPhase {
 public:
  // `result`, which this phase gave, as the typed result it is.
  static const PhaseResult<Out>& resultOf(const PhaseResultBase& result) {
    return static_cast<const PhaseResult<Out>&>(result);
  }
};

// A phase from In to Out.
template <class In, class Out> class CompilationPhase : public PhaseYielding<Out> {
 public:
  using Input = In;
  using Output = Out;

  // Runs the phase between its start and end notifications. Nothing is caught: when the phase
  // throws, the end notification is not sent and the exception leaves the call.
  PhaseResult<Out> call(In& input, ParsingContext& ctx) const {
    detail::notifyStartPhase(ctx, *this);
    PhaseResult<Out> result = doCall(input, ctx);
    detail::notifyEndPhase(ctx, *this, result);
    return result;
  }

 protected:
  // The phase's own work; called only through call.
  virtual PhaseResult<Out> doCall(In& input, ParsingContext& ctx) const = 0;
};

template <class In, class Out> using PhasePtr = std::unique_ptr<const CompilationPhase<In, Out>>;

// Two phases as one: `first` from A to B, then `second` (whose input B2 is B or a base of it) from
// B2 to C, under the stopping rule. The pipeline builds its chains nested to the left.
template <class A, class B, class C, class B2 = B>
class CompositeCompilationPhase : public CompilationPhase<A, C> {
  static_assert(std::is_convertible_v<B*, B2*>, "the second phase must accept the first phase's value");

 public:
  CompositeCompilationPhase(PhasePtr<A, B> first, PhasePtr<B2, C> second)
      : first_(std::move(first)), second_(std::move(second)) {}

  const CompilationPhase<A, B>& first() const { return *first_; }
  const CompilationPhase<B2, C>& second() const { return *second_; }
  std::string_view phaseName() const override { return {}; }

 protected:
  PhaseResult<C> doCall(A& input, ParsingContext& ctx) const override {
    PhaseResult<B> r1 = first_->call(input, ctx);
    if (!detail::chainContinues(r1, ctx))
      return PhaseResult<C>::none(detail::contextCollector(ctx));
    return second_->call(r1.getResult(), ctx);
  }

 private:
  PhasePtr<A, B> first_;
  PhasePtr<B2, C> second_;
};

// The same chaining under the name the pipeline gives the links behind the scope-graph phase, the
// phases that enrich its result.
template <class A, class B, class C, class B2 = B>
class EnrichedCompilationPhase final : public CompositeCompilationPhase<A, B, C, B2> {
 public:
  using CompositeCompilationPhase<A, B, C, B2>::CompositeCompilationPhase;
};

// first → second, for any two phase objects whose types fit.
template <class P1, class P2> auto composite(std::unique_ptr<P1> first, std::unique_ptr<P2> second) {
  using A = typename P1::Input;
  using B = typename P1::Output;
  using B2 = typename P2::Input;
  using C = typename P2::Output;
  return PhasePtr<A, C>(std::make_unique<CompositeCompilationPhase<A, B, C, B2>>(
      PhasePtr<A, B>(std::move(first)), PhasePtr<B2, C>(std::move(second))));
}
// first ⇒ second
template <class P1, class P2> auto enriched(std::unique_ptr<P1> first, std::unique_ptr<P2> second) {
  using A = typename P1::Input;
  using B = typename P1::Output;
  using B2 = typename P2::Input;
  using C = typename P2::Output;
  return PhasePtr<A, C>(std::make_unique<EnrichedCompilationPhase<A, B, C, B2>>(
      PhasePtr<A, B>(std::move(first)), PhasePtr<B2, C>(std::move(second))));
}

} // namespace korvane::parser::phase

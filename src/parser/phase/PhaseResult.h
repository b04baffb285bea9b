// The outcome of one phase: the value it yields, if any, and the message collector that holds the
// diagnostics of the compilation so far. Whether a compilation failed is asked of the collector
// (does it hold an error?), not of the value: a phase may record errors and still yield a value.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "utils/Text.h"

namespace korvane::parser {
class MessageCollector;
}

namespace korvane::parser::phase {

// Raised when a result without value is asked for its value. It carries the collector of that
// result; its message is the collector's errors, each with its location snippet, one per line (the
// empty text when the collector holds no error).
class CompilationException : public std::exception {
 public:
  explicit CompilationException(const MessageCollector* messages);

  const MessageCollector* messages() const { return messages_; }
  // The collector's error text, computed when asked.
  utils::Text getMessage() const;
  // The error text as it was when the exception was raised, in UTF-8.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  const MessageCollector* messages_;
  std::string what_;
};

// What every result answers, whatever its value type: the phase notifications receive results of
// any phase through it.
class PhaseResultBase {
 public:
  bool hasResult() const { return hasResult_; }
  MessageCollector* messageCollector() const { return messageCollector_; }

 protected:
  PhaseResultBase(bool hasResult, MessageCollector* collector)
      : hasResult_(hasResult), messageCollector_(collector) {}

 private:
  bool hasResult_;
  MessageCollector* messageCollector_;
};

// A result holding a T (an object that lives at least as long as the compilation, usually in its
// arena) or nothing. Results are small values and never change after construction.
template <class T> class PhaseResult : public PhaseResultBase {
 public:
  static PhaseResult of(T& value, MessageCollector* collector) { return PhaseResult(&value, collector); }
  static PhaseResult none(MessageCollector* collector) { return PhaseResult(nullptr, collector); }

  // A result of a derived value type reads as a result of its base type.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  PhaseResult(const PhaseResult<U>& other) // NOLINT: an implicit upcast, like the pointer's
      : PhaseResult(other.hasResult() ? static_cast<T*>(&other.getResult()) : nullptr,
                    other.messageCollector()) {}

  // The value; without one, throws CompilationException carrying this result's collector.
  T& getResult() const {
    if (value_ == nullptr)
      throw CompilationException(messageCollector());
    return *value_;
  }
  T* resultOrNull() const { return value_; }

  // A result holding f(value) (a reference or pointer to the new value) with the same collector;
  // without a value, a result without value with the same collector, and f is not called.
  template <class F> auto map(F&& f) const {
    using R = std::remove_reference_t<std::remove_pointer_t<std::invoke_result_t<F, T&>>>;
    if (value_ == nullptr)
      return PhaseResult<R>::none(messageCollector());
    return PhaseResult<R>::of(deref(std::forward<F>(f)(*value_)), messageCollector());
  }
  // f(value), a result itself; without a value, a result without value with the same collector,
  // and f is not called.
  template <class F> auto onSuccess(F&& f) const {
    using R = std::invoke_result_t<F, T&>;
    if (value_ == nullptr)
      return R::none(messageCollector());
    return std::forward<F>(f)(*value_);
  }

 private:
  PhaseResult(T* value, MessageCollector* collector)
      : PhaseResultBase(value != nullptr, collector), value_(value) {}
  template <class V> static V& deref(V& v) { return v; }
  template <class V> static V& deref(V* v) { return *v; }

  T* value_;
};

} // namespace korvane::parser::phase

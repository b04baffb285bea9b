// The values that grammar rules leave on the value stack: syntax-tree nodes, texts, numbers,
// lists, optional values and, for the rare other kind, a typed pointer. A value is 16 bytes and
// trivially copyable; everything it points to lives in an arena or in the parser input,
// so pushing, popping and backtracking never allocate.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <vector>

#include "utils/Text.h"

namespace korvane::parser::ast {
class AstNode;
}

namespace korvane::peg {

class ValueList;
class Value;

// A rule took a value of another kind than the one on the stack: a fault in the grammar, never a
// syntax error of the parsed text.
class ValueTypeError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace detail {
uint32_t nextTypeIndex();
// A small number per C++ type, for the type test of object values.
template <class T> uint32_t typeIndex() {
  static const uint32_t index = nextTypeIndex();
  return index;
}
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsTuple : std::false_type {};
template <class... T> struct IsTuple<std::tuple<T...>> : std::true_type {};
[[noreturn]] void throwValueType(const char* expected, const Value& got);
} // namespace detail

class Value {
 public:
  enum class Kind : uint8_t { Unit, Node, Text, Int, Bool, Char, List, Object };

  // The unit value: stands for "nothing" (an empty optional has its own form, absent()).
  constexpr Value() = default;

  static Value node(parser::ast::AstNode* n) { return Value(Kind::Node, 0, n); }
  // The view is stored as it is: it must point into the parser input or an arena that outlives the
  // value (Parser::textValue copies other texts into the parser's arena of values).
  static Value text(utils::TextView t) {
    Value v(Kind::Text, static_cast<uint32_t>(t.size()), const_cast<char16_t*>(t.data()));
    return v;
  }
  static Value integer(int64_t i) {
    Value v(Kind::Int, 0, nullptr);
    v.i_ = i;
    return v;
  }
  static Value boolean(bool b) { return integerOf(Kind::Bool, b ? 1 : 0); }
  static Value character(char16_t c) { return integerOf(Kind::Char, c); }
  static Value list(const ValueList* l) { return Value(Kind::List, 0, const_cast<ValueList*>(l)); }
  template <class T> static Value object(T* p) {
    return Value(Kind::Object, detail::typeIndex<std::remove_cv_t<T>>(), const_cast<std::remove_cv_t<T>*>(p));
  }
  // An empty optional value, and a value wrapped as a present optional.
  static Value absent() {
    Value v;
    v.flags_ = kOptional;
    return v;
  }
  Value present() const {
    if (isOptional())
      throw ValueTypeError("an optional value cannot hold an optional value");
    Value v = *this;
    v.flags_ = kOptional | kPresent;
    return v;
  }

  Kind kind() const { return kind_; }
  bool isUnit() const { return kind_ == Kind::Unit && flags_ == 0; }
  bool isOptional() const { return (flags_ & kOptional) != 0; }
  bool isPresent() const { return (flags_ & kPresent) != 0; }
  bool isAbsent() const { return isOptional() && !isPresent(); }
  // The value held by a present optional.
  Value unwrap() const {
    if (!isPresent())
      detail::throwValueType("a present optional value", *this);
    Value v = *this;
    v.flags_ = 0;
    return v;
  }

  parser::ast::AstNode* asNode() const {
    check(Kind::Node, "a syntax-tree node");
    return static_cast<parser::ast::AstNode*>(ptr_);
  }
  utils::TextView asText() const {
    check(Kind::Text, "a text");
    return {static_cast<const char16_t*>(ptr_), aux_};
  }
  int64_t asInt() const {
    check(Kind::Int, "a number");
    return i_;
  }
  bool asBool() const {
    check(Kind::Bool, "a boolean");
    return i_ != 0;
  }
  char16_t asChar() const {
    check(Kind::Char, "a character");
    return static_cast<char16_t>(i_);
  }
  const ValueList& asList() const {
    check(Kind::List, "a list");
    return *static_cast<const ValueList*>(ptr_);
  }
  template <class T> T* asObject() const {
    if (kind_ != Kind::Object || isOptional() || aux_ != detail::typeIndex<std::remove_cv_t<T>>())
      detail::throwValueType("an object of the expected type", *this);
    return static_cast<T*>(ptr_);
  }

  // Typed access for actions: T is Value, a node class pointer (checked through its classof), a
  // text view, Text (a copy), an integer type, bool, char16_t, const ValueList*, std::vector<U>,
  // std::optional<U>, or any other pointer type pushed with object().
  template <class T> T as() const;

  // Same kind, flags and payload (texts by content).
  bool operator==(const Value& other) const;
  // Diagnostic text form.
  utils::Text toString() const;

 private:
  static constexpr uint8_t kOptional = 1;
  static constexpr uint8_t kPresent = 2;
  Value(Kind kind, uint32_t aux, void* ptr) : kind_(kind), aux_(aux), ptr_(ptr) {}
  static Value integerOf(Kind kind, int64_t i) {
    Value v = integer(i);
    v.kind_ = kind;
    return v;
  }
  utils::TextView asTextUnchecked() const { return {static_cast<const char16_t*>(ptr_), aux_}; }
  void check(Kind kind, const char* expected) const {
    if (kind_ != kind || isOptional())
      detail::throwValueType(expected, *this);
  }

  Kind kind_ = Kind::Unit;
  uint8_t flags_ = 0;
  uint32_t aux_ = 0; // text length or object type index
  union {
    void* ptr_ = nullptr;
    int64_t i_;
  };
};
static_assert(sizeof(Value) == 16);
static_assert(std::is_trivially_copyable_v<Value>);

// An immutable list of values (what a collecting repetition pushes), allocated in the parser's arena
// of values.
class ValueList {
 public:
  constexpr ValueList(const Value* items, uint32_t size) : items_(items), size_(size) {}
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Value& operator[](uint32_t i) const { return items_[i]; }
  const Value* begin() const { return items_; }
  const Value* end() const { return items_ + size_; }
  // Every element converted with Value::as<T>().
  template <class T> std::vector<T> to() const {
    std::vector<T> out;
    out.reserve(size_);
    for (uint32_t i = 0; i < size_; ++i)
      out.push_back(items_[i].as<T>());
    return out;
  }

 private:
  const Value* items_;
  uint32_t size_;
};

template <class T> T Value::as() const {
  if constexpr (std::is_same_v<T, Value>) {
    return *this;
  } else if constexpr (detail::IsOptional<T>::value) {
    if (!isOptional())
      detail::throwValueType("an optional value", *this);
    if (!isPresent())
      return std::nullopt;
    return unwrap().template as<typename T::value_type>();
  } else if constexpr (detail::IsVector<T>::value) {
    return asList().template to<typename T::value_type>();
  } else if constexpr (std::is_same_v<T, const ValueList*>) {
    return &asList();
  } else if constexpr (std::is_same_v<T, utils::TextView>) {
    return asText();
  } else if constexpr (std::is_same_v<T, utils::Text>) {
    return utils::Text(asText());
  } else if constexpr (std::is_same_v<T, bool>) {
    return asBool();
  } else if constexpr (std::is_same_v<T, char16_t>) {
    return asChar();
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(asInt());
  } else if constexpr (std::is_pointer_v<T>) {
    using U = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<U, parser::ast::AstNode>) {
      return asNode();
    } else if constexpr (std::is_base_of_v<parser::ast::AstNode, U>) {
      parser::ast::AstNode* n = asNode();
      if (n != nullptr && !U::classof(n))
        detail::throwValueType("a node of the expected class", *this);
      return static_cast<T>(n);
    } else {
      return asObject<U>();
    }
  } else {
    static_assert(sizeof(T) == 0, "no value conversion for this type");
  }
}

} // namespace korvane::peg

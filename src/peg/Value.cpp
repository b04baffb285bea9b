/*
 * Compares and prints values, and backs the checked accessors. An accessor that meets the wrong
 * kind hands the value to throwValueType, which puts its toString form in the exception. The type
 * counter is the only shared state.
 */
#include "peg/Value.h"

#include <atomic>
#include <string>

namespace korvane::peg {

namespace detail {

uint32_t nextTypeIndex() {
  static std::atomic<uint32_t> next{1};
  // Relaxed order is enough: callers need distinct numbers, not ordering with other memory.
  return next.fetch_add(1, std::memory_order_relaxed);
}

void throwValueType(const char* expected, const Value& got) {
  throw ValueTypeError(std::string("value stack: expected ") + expected + ", found " +
                       utils::utf16ToUtf8(got.toString()));
}

} // namespace detail

bool Value::operator==(const Value& other) const {
  // The flags tell Value() (0) from absent() (1), both of kind Unit.
  if (kind_ != other.kind_ || flags_ != other.flags_)
    return false;
  switch (kind_) {
  case Kind::Unit:
    return true;
  case Kind::Text:
    return asTextUnchecked() == other.asTextUnchecked();
  case Kind::Int:
  case Kind::Bool:
  case Kind::Char:
    return i_ == other.i_;
  case Kind::Object:
    return aux_ == other.aux_ && ptr_ == other.ptr_;
  case Kind::Node:
  case Kind::List:
    // Compared by address, so lists with equal elements in separate storage differ.
    return ptr_ == other.ptr_;
  }
  return false;
}

utils::Text Value::toString() const {
  utils::Text body;
  switch (kind_) {
  case Kind::Unit:
    body = u"()";
    break;
  case Kind::Node:
    body = ptr_ == nullptr ? u"Node(null)" : u"Node";
    break;
  case Kind::Text:
    // asText() would reject a present optional and call throwValueType, which re-enters toString
    // without end.
    body = u"\"" + utils::Text(asTextUnchecked()) + u"\"";
    break;
  case Kind::Int:
    body = utils::toText(i_);
    break;
  case Kind::Bool:
    body = i_ != 0 ? u"true" : u"false";
    break;
  case Kind::Char:
    body = u"'" + utils::Text(1, static_cast<char16_t>(i_)) + u"'";
    break;
  case Kind::List: {
    const auto& list = *static_cast<const ValueList*>(ptr_);
    body = u"List(";
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (i > 0)
        body += u",";
      body += list[i].toString();
    }
    body += u")";
    break;
  }
  case Kind::Object:
    body = u"Object";
    break;
  }
  if (!isOptional())
    return body;
  // integer(5).present() gives Some(5); absent() discards the body built for Unit.
  return isPresent() ? u"Some(" + body + u")" : u"None";
}

} // namespace korvane::peg

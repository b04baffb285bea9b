// What a selection on a type yields: Matched (values of a type), NoMatch (no property can be
// selected; `closed` when that is certain because the object types involved are closed, open when
// an open object may still hold the key at run time) or Unknown (nothing can be said: no object
// type, no selector name, or a recursive reference met again).
#pragma once

#include <cstdint>

#include "ts/TarnelType.h"

namespace korvane::sdk {

class SelectionResult {
 public:
  enum class Kind : uint8_t { Matched, NoMatch, Unknown };

  static SelectionResult matched(ts::TarnelType* type) { return SelectionResult(Kind::Matched, type, false); }
  static SelectionResult noMatch(bool closed = false) {
    return SelectionResult(Kind::NoMatch, nullptr, closed);
  }
  // The one Unknown: every Unknown is equal to it.
  static SelectionResult unknown() { return SelectionResult(Kind::Unknown, nullptr, false); }

  Kind kind() const { return kind_; }
  bool isMatched() const { return kind_ == Kind::Matched; }
  bool isNoMatch() const { return kind_ == Kind::NoMatch; }
  bool isUnknown() const { return kind_ == Kind::Unknown; }
  bool hasResult() const { return isMatched(); }
  // The matched type; null for the other kinds.
  ts::TarnelType* maybeResult() const { return type_; }
  // For a NoMatch: whether the miss is certain.
  bool closed() const { return closed_; }

  // Matched compares its type as a value (structurally), NoMatch its flag.
  bool operator==(const SelectionResult& other) const {
    return kind_ == other.kind_ && closed_ == other.closed_ &&
           (type_ == other.type_ || (type_ != nullptr && type_->equals(other.type_)));
  }

 private:
  SelectionResult(Kind kind, ts::TarnelType* type, bool closed) : type_(type), kind_(kind), closed_(closed) {}

  ts::TarnelType* type_;
  Kind kind_;
  bool closed_;
};

} // namespace korvane::sdk

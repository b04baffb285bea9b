// The kinds without constructor fields: Any, Nothing, Null, Binary, Regex, Range and the seven
// temporal kinds. Every value of one of them equals every other value of the same kind, hashes as
// its kind name, is its own base type and clones into a fresh value with initial attributes.
#pragma once

#include <atomic>

#include "ts/TarnelType.h"

namespace korvane::ts {

#define KORVANE_FIELDLESS_TYPE(Class)                                                                        \
  class Class final : public TarnelType {                                                                    \
   public:                                                                                                   \
    KORVANE_TYPE_CLASS(Class)                                                                                \
    /* A new value in the current store. */                                                                  \
    static Class* create();                                                                                  \
    Class() : TarnelType(KIND) {}                                                                            \
    TarnelType* cloneType() const override;                                                                  \
  };

KORVANE_FIELDLESS_TYPE(AnyType)
KORVANE_FIELDLESS_TYPE(NothingType)
KORVANE_FIELDLESS_TYPE(BinaryType)
KORVANE_FIELDLESS_TYPE(RegexType)
KORVANE_FIELDLESS_TYPE(RangeType)
KORVANE_FIELDLESS_TYPE(DateTimeType)
KORVANE_FIELDLESS_TYPE(LocalDateTimeType)
KORVANE_FIELDLESS_TYPE(LocalDateType)
KORVANE_FIELDLESS_TYPE(LocalTimeType)
KORVANE_FIELDLESS_TYPE(TimeType)
KORVANE_FIELDLESS_TYPE(TimeZoneType)
KORVANE_FIELDLESS_TYPE(PeriodType)

#undef KORVANE_FIELDLESS_TYPE

// Null carries one more flag outside equality: the null-unsafe selection resolver marks a Null
// that stands for a missed selection. Any holder may set it, also on a shared value, so it is
// atomic.
class NullType final : public TarnelType {
 public:
  KORVANE_TYPE_CLASS(NullType)
  static NullType* create();
  NullType() : TarnelType(KIND) {}
  TarnelType* cloneType() const override;

  bool selectionMiss() const { return selectionMiss_.load(std::memory_order_relaxed); }
  void setSelectionMiss(bool miss) { selectionMiss_.store(miss, std::memory_order_relaxed); }

 private:
  std::atomic<bool> selectionMiss_{false};
};

} // namespace korvane::ts

/*
 * Defines creation and cloning for the type kinds without constructor fields, stamping both
 * methods out of one macro body.
 */
#include "ts/PlainTypes.h"

#include "ts/TypeStore.h"

namespace korvane::ts {

// cloneType reads nothing from the original: it goes through create(), so the clone lands in the
// store current at the call.
#define KORVANE_FIELDLESS_TYPE_BODY(Class)                                                                   \
  Class* Class::create() {                                                                                   \
    return TypeStoreScope::currentStore().make<Class>();                                                     \
  }                                                                                                          \
  TarnelType* Class::cloneType() const {                                                                     \
    return create();                                                                                         \
  }

// NullType fits here too, though its header class is written out by hand; cloning a Null whose
// selectionMiss is true gives one with false.
KORVANE_FIELDLESS_TYPE_BODY(AnyType)
KORVANE_FIELDLESS_TYPE_BODY(NothingType)
KORVANE_FIELDLESS_TYPE_BODY(NullType)
KORVANE_FIELDLESS_TYPE_BODY(BinaryType)
KORVANE_FIELDLESS_TYPE_BODY(RegexType)
KORVANE_FIELDLESS_TYPE_BODY(RangeType)
KORVANE_FIELDLESS_TYPE_BODY(DateTimeType)
KORVANE_FIELDLESS_TYPE_BODY(LocalDateTimeType)
KORVANE_FIELDLESS_TYPE_BODY(LocalDateType)
KORVANE_FIELDLESS_TYPE_BODY(LocalTimeType)
KORVANE_FIELDLESS_TYPE_BODY(TimeType)
KORVANE_FIELDLESS_TYPE_BODY(TimeZoneType)
KORVANE_FIELDLESS_TYPE_BODY(PeriodType)

#undef KORVANE_FIELDLESS_TYPE_BODY

} // namespace korvane::ts

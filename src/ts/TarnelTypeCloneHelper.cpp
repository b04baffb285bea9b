#include "ts/TarnelTypeCloneHelper.h"

#include "parser/location/TarnelLocation.h"
#include "ts/PlainTypes.h"
#include "ts/TarnelType.h"
#include "ts/TypeStore.h"

namespace korvane::ts::TarnelTypeCloneHelper {

namespace {

// The copy with every attribute but the location, which `place` sets; null where the value is its
// own clone and this thread may not write it.
template <class Place> TarnelType* cloneAndPlace(const TarnelType* type, Place&& place) {
  TarnelType* copy = type->cloneType();
  // A kind that is its own clone (a type parameter) takes the writes itself, unless this thread
  // may not write it (a published value of a shared store): then it is answered as it is.
  if (copy == type && !isWritable(copy))
    return copy;
  // A label of the value's own is copied. A value without one shows its kind's default label, and
  // so does a copy (the same kind over the same fields): nothing is stored for it.
  if (const utils::Text* own = type->rawLabel())
    copy->label(utils::TextView(*own));
  else if (copy->rawLabel() != nullptr)
    copy->label(type->label());
  if (copy->parentKey() == nullptr)
    copy->setParentKey(type->parentKey());
  copy->withOptional(type->isOptional());
  place(copy);
  copyMetadataTo(type, copy);
  // A missed selection stays one when its Null is placed at a node's location, so that the
  // null-unsafe wrapper above the selection still tells it from a plain Null.
  if (const auto* null = dyn_cast<NullType>(type); null != nullptr && null->selectionMiss())
    cast<NullType>(copy)->setSelectionMiss(true);
  return copy;
}

} // namespace

TarnelType* clone(const TarnelType* type, const parser::location::TarnelLocation& location) {
  return cloneAndPlace(type, [&location](TarnelType* copy) { copyLocation(copy, location); });
}

TarnelType* clone(const TarnelType* type, const parser::ast::AstNode& at) {
  return cloneAndPlace(type, [&at](TarnelType* copy) { copy->withLocationOf(at); });
}

void copyAdditionalTypeInformation(const TarnelType* from, TarnelType* to) {
  doCopyAdditionalTypeInformation(from, to, from->location());
}

void doCopyAdditionalTypeInformation(const TarnelType* from, TarnelType* to,
                                     const parser::location::TarnelLocation& location) {
  if (to->parentKey() == nullptr)
    to->setParentKey(from->parentKey());
  to->withOptional(from->isOptional());
  copyLocation(to, location);
  copyMetadataTo(from, to);
}

void copyLocation(TarnelType* type, const parser::location::TarnelLocation& location) {
  if (!location.isUnknownSingleton())
    type->withLocation(location);
}

void copyMetadataTo(const TarnelType* from, TarnelType* to) {
  // Onto itself the entries would only be repeated.
  if (from == to)
    return;
  from->copyMetadataConstraintsTo(to);
  from->copyMetadataTo(to);
}

} // namespace korvane::ts::TarnelTypeCloneHelper

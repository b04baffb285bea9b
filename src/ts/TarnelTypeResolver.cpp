/*
 * Gives a literal resolver its fixed answer and makes it comparable and hashable by the value of
 * that type, where null is a legal type.
 */
#include "ts/TarnelTypeResolver.h"

#include "ts/TarnelType.h"

namespace korvane::ts {

TarnelType* LiteralTypeResolver::resolveReturnType(TypeNode& /*node*/,
                                                   TarnelTypeResolutionContext& /*context*/) {
  return tarnelType;
}

bool LiteralTypeResolver::equals(const TarnelTypeResolver& other) const {
  if (this == &other)
    return true;
  if (other.kind() != Kind::Literal)
    return false;
  const TarnelType* theirs = static_cast<const LiteralTypeResolver&>(other).tarnelType;
  if (tarnelType == nullptr || theirs == nullptr)
    return tarnelType == theirs;
  return tarnelType->equals(theirs);
}

size_t LiteralTypeResolver::hash() const {
  // The step through uint32_t keeps a negative hash code from filling the upper half of a wider
  // size_t.
  return tarnelType == nullptr ? 0 : static_cast<size_t>(static_cast<uint32_t>(tarnelType->hashCode()));
}

} // namespace korvane::ts

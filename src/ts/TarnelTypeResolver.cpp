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
  return tarnelType == nullptr ? 0 : static_cast<size_t>(static_cast<uint32_t>(tarnelType->hashCode()));
}

TarnelType* RetyperResolver::resolveReturnType(TypeNode& /*node*/, TarnelTypeResolutionContext& /*context*/) {
  return nullptr;
}

bool RetyperResolver::equals(const TarnelTypeResolver& other) const {
  if (this == &other)
    return true;
  if (other.kind() != Kind::Retyper)
    return false;
  const auto& o = static_cast<const RetyperResolver&>(other);
  return branch == o.branch && ref == o.ref;
}

size_t RetyperResolver::hash() const {
  return ref.hash() * 31 + (branch ? 1 : 0);
}

} // namespace korvane::ts

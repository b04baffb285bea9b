/*
 * Computes the hash and printed text of a type pair, both sensitive to which side is which.
 */
#include "ts/TarnelTypePair.h"

#include "ts/TarnelType.h"
#include "ts/TypeHash.h"

namespace korvane::ts {

int32_t TarnelTypePair::hashCode() const {
  // Unsigned arithmetic wraps on overflow; identities 2 and 3 give 65, swapped 95.
  return static_cast<int32_t>(31u * hashing::identityHash(left) + hashing::identityHash(right));
}

namespace {
// A default-constructed pair has null sides.
utils::Text sideText(const TarnelType* t) {
  return t != nullptr ? t->toString() : utils::Text(u"null");
}
} // namespace

utils::Text TarnelTypePair::toString() const {
  return u"l = " + sideText(left) + u" , " + u" r = " + sideText(right);
}

} // namespace korvane::ts

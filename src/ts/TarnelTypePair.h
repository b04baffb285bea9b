// Two type values taken together by their identity: the key under which the operations over two
// types (DoubleRecursionDetector) keep their results and recognise a pair already under way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/Text.h"

namespace korvane::ts {

class TarnelType;

class TarnelTypePair {
 public:
  TarnelTypePair() = default;
  TarnelTypePair(TarnelType* left, TarnelType* right) : left(left), right(right) {}

  // The same two objects on the same sides; structurally equal copies are other pairs.
  bool operator==(const TarnelTypePair& other) const { return left == other.left && right == other.right; }
  bool operator!=(const TarnelTypePair& other) const { return !(*this == other); }
  // 31 * identity(left) + identity(right), in 32-bit arithmetic.
  int32_t hashCode() const;
  // "l = " left " , " " r = " right, each side printed by its toString().
  utils::Text toString() const;

  TarnelType* left = nullptr;
  TarnelType* right = nullptr;
};

struct TarnelTypePairHash {
  size_t operator()(const TarnelTypePair& pair) const { return static_cast<uint32_t>(pair.hashCode()); }
};

} // namespace korvane::ts

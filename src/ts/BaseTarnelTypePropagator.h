// The executor role of a type graph's run, apart from the executor that plays it
// (TarnelTypePropagator): a node and the frames of the resolution context reach the executor of the
// current frame through it, so they do not depend on the run that drives them.
#pragma once

#include "utils/Text.h"

namespace korvane::ts {

class TypeNode;

// The executor role: what edges ask of the executor of the current frame.
class BaseTarnelTypePropagator {
 public:
  virtual void scheduleNode(TypeNode& node) = 0;
  virtual utils::Text toString() const = 0;

 protected:
  BaseTarnelTypePropagator() = default;
  ~BaseTarnelTypePropagator() = default;
};

} // namespace korvane::ts

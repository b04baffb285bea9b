// The parsing context as the type graph sees it: the compilation's type helper and a text naming
// the compilation. The parsing context (a layer above the type model) implements it, so an
// executor frame can name the context a run belongs to without the type model knowing the
// compilation pipeline.
#pragma once

#include "utils/Text.h"

namespace korvane::ts {

class TypeHelper;

class TypeHelperProvider {
 public:
  virtual const TypeHelper& typeHelper() const = 0;
  // A short text naming the compilation, for the text of an executor frame.
  virtual utils::Text toString() const = 0;

 protected:
  TypeHelperProvider() = default;
  ~TypeHelperProvider() = default;
};

} // namespace korvane::ts

// The failure of turning a written type expression into a type value: a node the conversion does
// not accept. It carries the exact text of the compilation's failure result; the compile driver
// hands that text back unchanged.
#pragma once

#include <stdexcept>

#include "utils/Text.h"

namespace korvane::ts {

class TypeConversionError final : public std::runtime_error {
 public:
  explicit TypeConversionError(utils::Text text);
  const utils::Text& text() const { return text_; }

  static constexpr char16_t INTERPOLATED_SELECTOR[] =
      u"String interpolation is not supported on Type Selectors.";

 private:
  utils::Text text_;
};

} // namespace korvane::ts

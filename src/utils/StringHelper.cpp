#include "utils/StringHelper.h"

#include <stdexcept>

namespace korvane::utils::StringHelper {

Text shorten(TextView text, int32_t width) {
  if (width < MIN_ABBREVIATION_WIDTH) throw std::invalid_argument("Minimum abbreviation width is 4");
  const size_t w = static_cast<size_t>(width);
  if (text.size() <= w + ABBREVIATION_MARKER.size()) return Text(text);
  const size_t half = w / 2;
  Text out;
  out.reserve(2 * half + ABBREVIATION_MARKER.size());
  out.append(text.substr(0, half));
  out.append(ABBREVIATION_MARKER);
  out.append(text.substr(text.size() - half));
  return out;
}

}  // namespace korvane::utils::StringHelper

/*
 * Shortens, indents and compares texts, working on UTF-16 units; each function depends on its
 * arguments alone.
 */
#include "utils/StringHelper.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace korvane::utils::StringHelper {

Text shorten(TextView text, int32_t width) {
  if (width < MIN_ABBREVIATION_WIDTH)
    throw std::invalid_argument("Minimum abbreviation width is 4");
  const size_t w = static_cast<size_t>(width);
  // The marker's own length is allowed for: with width 10, 13 units come back whole, while 14
  // become 5 + 3 + 5 = 13.
  if (text.size() <= w + ABBREVIATION_MARKER.size())
    return Text(text);
  const size_t half = w / 2;
  Text out;
  out.reserve(2 * half + ABBREVIATION_MARKER.size());
  out.append(text.substr(0, half));
  out.append(ABBREVIATION_MARKER);
  out.append(text.substr(text.size() - half));
  return out;
}

Text indent(TextView text) {
  Text out(1, u'\t');
  out.reserve(text.size() + 1);
  for (char16_t c : text) {
    out += c;
    if (c == u'\n')
      out += u'\t';
  }
  return out;
}

int32_t levenshtein(TextView a, TextView b) {
  // The distance is symmetric: let the rows run over the shorter text.
  if (a.size() < b.size())
    std::swap(a, b);
  // While row i is filled, previous[j] is the distance between the first i - 1 units of a and the
  // first j of b.
  std::vector<int32_t> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    previous[j] = static_cast<int32_t>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int32_t>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int32_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // The finished row becomes the previous one, so the answer is read from there, even when no
    // row was filled.
    std::swap(previous, current);
  }
  return previous[b.size()];
}

int32_t min(std::initializer_list<int32_t> values) {
  int32_t smallest = std::numeric_limits<int32_t>::max();
  for (int32_t v : values)
    smallest = v < smallest ? v : smallest;
  return smallest;
}

} // namespace korvane::utils::StringHelper

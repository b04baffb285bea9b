// Lower-casing of texts by the Unicode lowercase mapping, independent of any locale: the sort
// keys of names ("lower-cased under English rules") use it. The ASCII folding of names used
// elsewhere is utils::asciiToLower.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "utils/Text.h"

namespace korvane::utils {

// The code point's simple lowercase mapping (itself when it has none).
char32_t toLowerCodePoint(char32_t c);
// The text with every code point lower-cased; U+0130 becomes "i" followed by U+0307 (its full
// mapping). Unpaired surrogates are kept as they are.
Text toLowerCase(TextView text);

// Sorts `items` stably by the lower-cased text `keyOf(item)`, computing each key once.
template <class T, class KeyOf> void stableSortByLowerCase(std::vector<T>& items, KeyOf&& keyOf) {
  if (items.size() < 2)
    return;
  std::vector<std::pair<Text, T>> keyed;
  keyed.reserve(items.size());
  for (T item : items)
    keyed.emplace_back(toLowerCase(keyOf(item)), item);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < items.size(); ++i)
    items[i] = keyed[i].second;
}

} // namespace korvane::utils

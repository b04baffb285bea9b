// Grouping by type values compared structurally (equality and hash of the values, not identity).
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "ts/TarnelType.h"

namespace korvane::ts {

// A map keyed by type value.
using TypeValueIndex = std::unordered_map<const TarnelType*, size_t, TypeValueHash, TypeValueEqual>;

// The items grouped by the type value `keyOf(item)`, groups in the order they formed and items in
// their order within each group.
template <class T, class KeyOf>
std::vector<std::vector<T>> groupByValue(const std::vector<T>& items, KeyOf&& keyOf) {
  TypeValueIndex index;
  index.reserve(items.size());
  std::vector<std::vector<T>> groups;
  for (T item : items) {
    auto [it, added] = index.emplace(keyOf(item), groups.size());
    if (added)
      groups.emplace_back();
    groups[it->second].push_back(item);
  }
  return groups;
}

} // namespace korvane::ts

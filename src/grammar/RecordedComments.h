// The comments a parse has read, by the offset of their first character, for attachment to the
// tree once the parse is done.
//
// A parse reads its comments in offset order, and backtracking reads the same ones again, so the
// entries are a vector that grows at its end: asking for the last offset or a later one, and
// recording a later one, take constant time, whatever the number of comments. A comment recorded
// before one already kept (the parse read its text before without reading it as a comment) waits
// in a side map and joins the vector, in order, when the entries are next read in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "parser/ast/CommentNode.h"

namespace korvane::grammar {

class RecordedComments {
 public:
  using Entry = std::pair<int32_t, parser::ast::CommentNode*>;

  bool contains(int32_t offset) const { return find(offset) != nullptr; }

  // Keeps the comment unless one is recorded at `offset` already.
  void emplace(int32_t offset, parser::ast::CommentNode* comment) {
    if (entries_.empty() || entries_.back().first < offset) {
      entries_.emplace_back(offset, comment);
    } else if (find(offset) == nullptr) {
      late_.emplace(offset, comment);
    }
  }

  // The comment recorded at `offset`; throws std::out_of_range when there is none.
  parser::ast::CommentNode* at(int32_t offset) const {
    parser::ast::CommentNode* found = find(offset);
    if (found == nullptr)
      throw std::out_of_range("no comment recorded at this offset");
    return found;
  }

  // The entries in offset order.
  std::vector<Entry>::const_iterator begin() const { return inOrder().begin(); }
  std::vector<Entry>::const_iterator end() const { return inOrder().end(); }

  size_t size() const { return entries_.size() + late_.size(); }
  bool empty() const { return entries_.empty() && late_.empty(); }
  void clear() {
    entries_.clear();
    late_.clear();
  }

 private:
  parser::ast::CommentNode* find(int32_t offset) const {
    if (!entries_.empty() && entries_.back().first >= offset) {
      auto it = std::lower_bound(entries_.begin(), entries_.end(), offset,
                                 [](const Entry& e, int32_t o) { return e.first < o; });
      if (it->first == offset)
        return it->second;
    }
    if (late_.empty())
      return nullptr;
    auto it = late_.find(offset);
    return it == late_.end() ? nullptr : it->second;
  }

  // Merges the side map into the vector (one pass) and returns the vector.
  const std::vector<Entry>& inOrder() const {
    if (!late_.empty()) {
      const size_t middle = entries_.size();
      entries_.insert(entries_.end(), late_.begin(), late_.end());
      std::inplace_merge(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(middle),
                         entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
      late_.clear();
    }
    return entries_;
  }

  // Reading the entries in order merges the side map in, which changes no answer.
  mutable std::vector<Entry> entries_;
  mutable std::map<int32_t, parser::ast::CommentNode*> late_;
};

} // namespace korvane::grammar

// The cartesian product of lists, computed while it is traversed: the product of a few lists of
// alternatives grows fast, and callers often stop early.
#pragma once

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace korvane::utils {

// Every combination of one element from each list, the first list varying slowest and the last
// fastest: [1, 2] with [3, 4] gives [1, 3], [1, 4], [2, 3], [2, 4]. No lists give one empty
// combination; an empty list gives none. Each traversal computes the combinations again.
template <class T> class CartesianProduct {
 public:
  explicit CartesianProduct(std::vector<std::vector<T>> lists) : lists_(std::move(lists)) {}

  bool empty() const {
    for (const auto& l : lists_)
      if (l.empty())
        return true;
    return false;
  }
  // The number of combinations, saturating at the largest size_t instead of overflowing.
  size_t size() const {
    size_t n = 1;
    for (const auto& l : lists_) {
      if (l.empty())
        return 0;
      if (n > std::numeric_limits<size_t>::max() / l.size()) {
        n = std::numeric_limits<size_t>::max();
      } else if (n != std::numeric_limits<size_t>::max()) {
        n *= l.size();
      }
    }
    return n;
  }

  class Iterator {
   public:
    // The end iterator.
    Iterator() = default;
    explicit Iterator(const std::vector<std::vector<T>>* lists) : lists_(lists), done_(false) {
      for (const auto& l : *lists_) {
        if (l.empty()) {
          done_ = true;
          return;
        }
      }
      positions_.assign(lists_->size(), 0);
      current_.reserve(lists_->size());
      for (const auto& l : *lists_)
        current_.push_back(l.front());
    }
    const std::vector<T>& operator*() const { return current_; }
    const std::vector<T>* operator->() const { return &current_; }
    Iterator& operator++() {
      // An odometer: advance the last position, carrying into earlier ones.
      for (size_t i = positions_.size(); i-- > 0;) {
        const auto& list = (*lists_)[i];
        if (++positions_[i] < list.size()) {
          current_[i] = list[positions_[i]];
          return *this;
        }
        positions_[i] = 0;
        current_[i] = list.front();
      }
      done_ = true;
      return *this;
    }
    bool operator==(const Iterator& o) const {
      return done_ == o.done_ && (done_ || (lists_ == o.lists_ && positions_ == o.positions_));
    }

   private:
    const std::vector<std::vector<T>>* lists_ = nullptr;
    std::vector<size_t> positions_;
    std::vector<T> current_;
    bool done_ = true;
  };

  Iterator begin() const { return Iterator(&lists_); }
  Iterator end() const { return Iterator(); }

  std::vector<std::vector<T>> toVector() const {
    std::vector<std::vector<T>> out;
    for (const auto& combination : *this)
      out.push_back(combination);
    return out;
  }

 private:
  std::vector<std::vector<T>> lists_;
};

namespace SeqUtils {
template <class T> CartesianProduct<T> combine(std::vector<std::vector<T>> lists) {
  return CartesianProduct<T>(std::move(lists));
}
} // namespace SeqUtils

} // namespace korvane::utils

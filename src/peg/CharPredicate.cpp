/*
 * Represents sets of UTF-16 code units in one of four forms: two 64-bit masks for codes below 128,
 * a sorted array, a stepped range, or a function. The fromChars factories choose the mask when the
 * characters fit and otherwise keep an array or a range. The + operators merge masks with masks
 * and arrays with arrays, while most other pairs go through orElse, which wraps both operands in a
 * function. kind_ decides which field a method reads, and the unions are const and return a
 * predicate instead of changing an operand.
 */
#include "peg/CharPredicate.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace korvane::peg {

// ---- CharRange ----

bool CharRange::contains(char16_t c) const {
  if (step == 0)
    return false;
  // Widened to signed 32 bits so that differences can't wrap as unsigned 16-bit values would.
  int32_t s = start, e = end, x = c;
  if (step > 0) {
    if (x < s || x > e || (x == e && !inclusive))
      return false;
    // With 'a' to 'g' and step 2, 'c' is 2 away and matches, while 'd' is 3 away, leaves remainder
    // 1 and doesn't.
    return (x - s) % step == 0;
  }
  if (x > s || x < e || (x == e && !inclusive))
    return false;
  return (s - x) % (-step) == 0;
}

// Must agree with contains(), because chars() trusts this number. A zero step, or an end lying
// against the step's direction, gives 0.
size_t CharRange::count() const {
  if (step == 0)
    return 0;
  int64_t s = start, e = end, st = step;
  int64_t span = st > 0 ? e - s : s - e;
  if (span < 0)
    return 0;
  // For 'a' to 'e' with step 2 the span is 4, so n is 3 (a, c, e); if exclusive, the end is hit
  // exactly and n drops to 2. With 'a' to 'd' the span 3 doesn't divide by 2, so the end was never
  // counted and nothing is subtracted.
  int64_t n = span / (st > 0 ? st : -st) + 1;
  // The end itself is listed only when inclusive.
  if (!inclusive && span % (st > 0 ? st : -st) == 0)
    --n;
  return n < 0 ? 0 : static_cast<size_t>(n);
}

std::vector<char16_t> CharRange::chars() const {
  std::vector<char16_t> out;
  size_t n = count();
  out.reserve(n);
  // Kept in 64 bits because the loop adds step once more after the last character, which may leave
  // the char16_t range.
  int64_t c = start;
  for (size_t i = 0; i < n; ++i, c += step)
    out.push_back(static_cast<char16_t>(c));
  return out;
}

// ---- construction ----

CharPredicate CharPredicate::general(Function f) {
  CharPredicate p;
  p.kind_ = Kind::General;
  p.function_ = std::make_shared<const Function>(std::move(f));
  return p;
}

CharPredicate CharPredicate::arrayBased(std::vector<char16_t> chars) {
  // applySlow() finds members by binary search, so the array has to be sorted before it becomes
  // const. Duplicates are kept and count towards size().
  std::sort(chars.begin(), chars.end());
  CharPredicate p;
  p.kind_ = Kind::ArrayBased;
  p.array_ = std::make_shared<const std::vector<char16_t>>(std::move(chars));
  return p;
}

CharPredicate CharPredicate::rangeBased(const CharRange& range) {
  CharPredicate p;
  p.kind_ = Kind::RangeBased;
  p.range_ = std::make_shared<const CharRange>(range);
  return p;
}

static bool fitsMask(std::span<const char16_t> chars) {
  // A list of 128 or more entries is turned down whatever it contains, so the full range 0 to 127
  // stays out of mask form.
  if (chars.size() >= 128)
    return false;
  for (char16_t c : chars)
    if (c >= 128)
      return false;
  return true;
}

CharPredicate CharPredicate::fromChars(utils::TextView chars) {
  std::span<const char16_t> list(chars.data(), chars.size());
  if (fitsMask(list))
    return Empty().plusChars(list, nullptr);
  return arrayBased(std::vector<char16_t>(chars.begin(), chars.end()));
}

// The range is expanded just to test whether it fits a mask. If it doesn't, the range itself is
// stored and the list is dropped.
CharPredicate CharPredicate::fromChars(const CharRange& range) {
  std::vector<char16_t> list = range.chars();
  if (fitsMask(list))
    return Empty().plusChars(list, nullptr);
  return rangeBased(range);
}

const CharPredicate& CharPredicate::Empty() {
  static const CharPredicate p;
  return p;
}
const CharPredicate& CharPredicate::Digit() {
  static const CharPredicate p = fromChars(CharRange{u'0', u'9'});
  return p;
}
const CharPredicate& CharPredicate::Digit19() {
  static const CharPredicate p = fromChars(CharRange{u'1', u'9'});
  return p;
}
const CharPredicate& CharPredicate::Alpha() {
  static const CharPredicate p = fromChars(CharRange{u'a', u'z'}) + fromChars(CharRange{u'A', u'Z'});
  return p;
}
const CharPredicate& CharPredicate::AlphaNum() {
  // Calling the accessors, not reading globals, makes sure Alpha and Digit are built before this
  // static is initialised.
  static const CharPredicate p = Alpha() + Digit();
  return p;
}
const CharPredicate& CharPredicate::HexDigit() {
  static const CharPredicate p =
      Digit() + fromChars(CharRange{u'a', u'f'}) + fromChars(CharRange{u'A', u'F'});
  return p;
}

// ---- membership ----

bool CharPredicate::applySlow(char16_t c) const {
  switch (kind_) {
  case Kind::MaskBased:
    return maskTest(c);
  case Kind::ArrayBased: {
    const auto& a = *array_;
    // The search interval is half-open: hi is never a candidate, hence hi = mid but lo = mid + 1.
    size_t lo = 0, hi = a.size();
    while (lo < hi) {
      size_t mid = (lo + hi) >> 1;
      if (a[mid] < c)
        lo = mid + 1;
      else if (a[mid] > c)
        hi = mid;
      else
        return true;
    }
    return false;
  }
  case Kind::RangeBased:
    return range_->contains(c);
  case Kind::General:
    return (*function_)(c);
  }
  return false;
}

bool CharPredicate::matchesAny(utils::TextView s) const {
  for (char16_t c : s)
    if (apply(c))
      return true;
  return false;
}

// ---- unions ----

CharPredicate CharPredicate::orElse(const CharPredicate& that) const {
  if (isEmptyMask())
    return that;
  // The function holds its own copies, so it may outlive both operands. The result is of the
  // General kind, so its size() is -1 and its toArray() is empty.
  CharPredicate first = *this;
  CharPredicate second = that;
  return general([first, second](char16_t c) { return first.apply(c) || second.apply(c); });
}

CharPredicate CharPredicate::operator+(const CharPredicate& that) const {
  if (that.isEmptyMask())
    return *this;
  if (isEmptyMask())
    return that;
  switch (kind_) {
  case Kind::MaskBased:
    if (that.kind_ == Kind::MaskBased)
      return CharPredicate(low_ | that.low_, high_ | that.high_);
    return orElse(that);
  case Kind::ArrayBased:
    if (that.kind_ == Kind::ArrayBased)
      return plusChars(*that.array_, nullptr);
    return orElse(that);
  case Kind::RangeBased:
  case Kind::General:
    return orElse(that);
  }
  return orElse(that);
}

CharPredicate CharPredicate::operator+(utils::TextView chars) const {
  return plusChars(std::span<const char16_t>(chars.data(), chars.size()), nullptr);
}

CharPredicate CharPredicate::operator+(const CharRange& range) const {
  std::vector<char16_t> list = range.chars();
  // The list serves the mask, array and function forms. The pointer lets a range-based operand use
  // the range itself, and is needed only during this call.
  return plusChars(list, &range);
}

CharPredicate CharPredicate::plusChars(std::span<const char16_t> chars, const CharRange* asRange) const {
  switch (kind_) {
  case Kind::MaskBased: {
    // Bits gather in local copies. If a later character is 128 or above, they are discarded, which
    // is why the array is then built from the whole list plus toArray().
    uint64_t low = low_, high = high_;
    for (char16_t c : chars) {
      if (c >= 128) {
        // Past 7 bits the whole list and the members so far become one array class.
        std::vector<char16_t> members = toArray();
        return arrayBased(std::vector<char16_t>(chars.begin(), chars.end())).plusChars(members, nullptr);
      }
      // 'A' is 65 and sets bit 1 of high.
      if (c < 64)
        low |= uint64_t(1) << c;
      else
        high |= uint64_t(1) << (c - 64);
    }
    return CharPredicate(low, high);
  }
  case Kind::ArrayBased: {
    if (chars.empty())
      return *this;
    std::vector<char16_t> sortedList(chars.begin(), chars.end());
    std::sort(sortedList.begin(), sortedList.end());
    std::vector<char16_t> merged;
    merged.reserve(array_->size() + chars.size());
    // Members that also occur in the new list are skipped, as the list is appended whole below.
    // "ab" plus "bc" keeps a, then adds b and c, giving three entries.
    for (char16_t c : *array_)
      if (!std::binary_search(sortedList.begin(), sortedList.end(), c))
        merged.push_back(c);
    merged.insert(merged.end(), chars.begin(), chars.end());
    return arrayBased(std::move(merged));
  }
  case Kind::RangeBased: {
    // Going through fromChars() keeps a range that passes 7 bits as a range instead of an expanded
    // array.
    if (asRange != nullptr)
      return *this + fromChars(*asRange);
    return *this + fromChars(utils::TextView(chars.data(), chars.size()));
  }
  case Kind::General: {
    CharPredicate first = *this;
    CharPredicate extra = arrayBased(std::vector<char16_t>(chars.begin(), chars.end()));
    return general([first, extra](char16_t c) { return first.apply(c) || extra.apply(c); });
  }
  }
  return *this;
}

// ---- members of a mask class ----

int32_t CharPredicate::size() const {
  switch (kind_) {
  case Kind::MaskBased:
    return std::popcount(low_) + std::popcount(high_);
  case Kind::ArrayBased:
    return static_cast<int32_t>(array_->size());
  case Kind::RangeBased:
    return static_cast<int32_t>(range_->count());
  case Kind::General:
    return -1;
  }
  return 0;
}

// Writes mask members in ascending order from index start and stops silently when out is full. It
// reads the masks alone, so it suits only mask-based classes.
void CharPredicate::getChars(std::span<char16_t> out, size_t start) const {
  size_t ix = start;
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t m = pass == 0 ? low_ : high_;
    while (m != 0 && ix < out.size()) {
      int bit = std::countr_zero(m);
      out[ix++] = static_cast<char16_t>(pass * 64 + bit);
      // Clears the lowest set bit, so the next countr_zero finds the next member.
      m &= m - 1;
    }
  }
}

std::vector<char16_t> CharPredicate::toArray() const {
  switch (kind_) {
  case Kind::MaskBased: {
    std::vector<char16_t> out(static_cast<size_t>(size()));
    getChars(out, 0);
    return out;
  }
  case Kind::ArrayBased:
    return *array_;
  case Kind::RangeBased:
    return range_->chars();
  case Kind::General:
    // A function can't be enumerated, so the result looks like that of an empty class; size()
    // returning -1 tells them apart.
    return {};
  }
  return {};
}

const std::vector<char16_t>& CharPredicate::chars() const {
  if (kind_ != Kind::ArrayBased)
    throw std::logic_error("not an array-based character class");
  return *array_;
}

const CharRange& CharPredicate::range() const {
  if (kind_ != Kind::RangeBased)
    throw std::logic_error("not a range-based character class");
  return *range_;
}

// ---- value behaviour ----

bool CharPredicate::operator==(const CharPredicate& other) const {
  if (kind_ != other.kind_)
    return false;
  switch (kind_) {
  case Kind::MaskBased:
    return low_ == other.low_ && high_ == other.high_;
  case Kind::ArrayBased:
    // Arrays, ranges and functions compare by shared object, not content: two classes built
    // separately from the same characters are unequal. hash() uses the same pointers to stay
    // consistent with this.
    return array_ == other.array_;
  case Kind::RangeBased:
    return range_ == other.range_;
  case Kind::General:
    return function_ == other.function_;
  }
  return false;
}

size_t CharPredicate::hash() const {
  switch (kind_) {
  case Kind::MaskBased:
    return utils::hashCombine(std::hash<uint64_t>()(low_), std::hash<uint64_t>()(high_));
  case Kind::ArrayBased:
    return std::hash<const void*>()(array_.get());
  case Kind::RangeBased:
    return std::hash<const void*>()(range_.get());
  case Kind::General:
    return std::hash<const void*>()(function_.get());
  }
  return 0;
}

utils::Text CharPredicate::toString() const {
  switch (kind_) {
  case Kind::MaskBased: {
    std::vector<char16_t> m = toArray();
    return u"CharPredicate.MaskBased(" + utils::Text(m.begin(), m.end()) + u")";
  }
  case Kind::ArrayBased:
    return u"CharPredicate.ArrayBased(" + utils::Text(array_->begin(), array_->end()) + u")";
  case Kind::RangeBased:
    return u"CharPredicate.RangeBased(start = " + utils::Text(1, range_->start) + u", end = " +
           utils::Text(1, range_->end) + u", step = " + utils::toText(range_->step) + u", inclusive = " +
           (range_->inclusive ? u"true" : u"false") + u")";
  case Kind::General:
    // The low 31 bits of the function's address serve as a non-negative label, which may differ
    // between runs.
    return u"CharPredicate.General@" +
           utils::toText(static_cast<int64_t>(reinterpret_cast<uintptr_t>(function_.get()) & 0x7fffffff));
  }
  return {};
}

} // namespace korvane::peg

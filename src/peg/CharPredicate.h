// Character classes of the grammar. Four representations trade generality for speed, and
// construction picks the cheapest that can hold the given characters: a pair of bit masks for
// classes of 7-bit characters (every class the grammar builds, so a class test while parsing is a
// few machine operations), a sorted array, a character range, or a general test function.
//
// A class is an immutable value; copies share their array, range or function, and array, range
// and general classes compare by that shared identity, mask classes by their masks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "utils/Text.h"

namespace korvane::peg {

// start, start + step, ... up to end (end itself only when inclusive).
struct CharRange {
  char16_t start;
  char16_t end;
  int32_t step = 1;
  bool inclusive = true;

  bool contains(char16_t c) const;
  // The characters in order.
  std::vector<char16_t> chars() const;
  size_t count() const;
};

class CharPredicate {
 public:
  enum class Kind : uint8_t { MaskBased, ArrayBased, RangeBased, General };
  using Function = std::function<bool(char16_t)>;

  // The empty class (a mask class with both masks 0).
  CharPredicate() = default;

  static CharPredicate maskBased(uint64_t lowMask, uint64_t highMask) {
    return CharPredicate(lowMask, highMask);
  }
  static CharPredicate general(Function f);
  // The cheapest class holding the listed characters (duplicates count towards the size limit of
  // mask classes).
  static CharPredicate fromChars(utils::TextView chars);
  static CharPredicate fromChars(const CharRange& range);
  // The union of the arguments, each a character list (a text), one character, a range or a test
  // function, starting from the empty class.
  template <class... Args> static CharPredicate of(const Args&... args) {
    CharPredicate result;
    ((result = result + magnet(args)), ...);
    return result;
  }

  // The shared named classes.
  static const CharPredicate& Empty();
  static const CharPredicate& Alpha();
  static const CharPredicate& Digit();
  static const CharPredicate& Digit19();
  static const CharPredicate& AlphaNum();
  static const CharPredicate& HexDigit();

  Kind kind() const { return kind_; }
  bool isMask() const { return kind_ == Kind::MaskBased; }
  // A mask class with both masks 0.
  bool isEmptyMask() const { return kind_ == Kind::MaskBased && low_ == 0 && high_ == 0; }

  bool apply(char16_t c) const {
    if (kind_ == Kind::MaskBased)
      return maskTest(c);
    return applySlow(c);
  }
  bool operator()(char16_t c) const { return apply(c); }

  // Union with another class, or with a character list.
  CharPredicate operator+(const CharPredicate& that) const;
  CharPredicate operator+(utils::TextView chars) const;
  CharPredicate operator+(const char16_t* chars) const { return *this + utils::TextView(chars); }
  CharPredicate operator+(const CharRange& range) const;
  // The receiver when it is the empty class; else a general class testing the receiver first.
  CharPredicate orElse(const CharPredicate& that) const;

  // True when a character of s is a member; stops at the first member.
  bool matchesAny(utils::TextView s) const;

  // Of a mask class: the number of members, and the members ascending.
  int32_t size() const;
  std::vector<char16_t> toArray() const;
  // Writes the members ascending from start; stops at the end of out.
  void getChars(std::span<char16_t> out, size_t start) const;

  uint64_t lowMask() const { return low_; }
  uint64_t highMask() const { return high_; }
  const std::vector<char16_t>& chars() const; // of an array class
  const CharRange& range() const;             // of a range class

  bool operator==(const CharPredicate& other) const;
  size_t hash() const;
  // Diagnostic form, e.g. "CharPredicate.MaskBased(0123456789)".
  utils::Text toString() const;

 private:
  CharPredicate(uint64_t low, uint64_t high) : low_(low), high_(high) {}
  static CharPredicate arrayBased(std::vector<char16_t> chars); // sorts
  static CharPredicate rangeBased(const CharRange& range);
  bool maskTest(char16_t c) const {
    uint64_t mask = c < 64 ? low_ : high_;
    auto below128 = static_cast<uint64_t>(static_cast<int64_t>((static_cast<int32_t>(c) - 128) >> 31));
    return ((uint64_t(1) << (c & 63)) & below128 & mask) != 0;
  }
  bool applySlow(char16_t c) const;
  CharPredicate plusChars(std::span<const char16_t> chars, const CharRange* asRange) const;

  static CharPredicate magnet(utils::TextView chars) { return fromChars(chars); }
  static CharPredicate magnet(const char16_t* chars) { return fromChars(utils::TextView(chars)); }
  static CharPredicate magnet(const utils::Text& chars) { return fromChars(utils::TextView(chars)); }
  static CharPredicate magnet(char16_t c) { return fromChars(utils::TextView(&c, 1)); }
  static CharPredicate magnet(char c) { return magnet(static_cast<char16_t>(c)); }
  static CharPredicate magnet(const CharRange& r) { return fromChars(r); }
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<bool, F, char16_t>>>
  static CharPredicate magnet(const F& f) {
    return general(Function(f));
  }

  Kind kind_ = Kind::MaskBased;
  uint64_t low_ = 0;
  uint64_t high_ = 0;
  std::shared_ptr<const std::vector<char16_t>> array_;
  std::shared_ptr<const CharRange> range_;
  std::shared_ptr<const Function> function_;
};

} // namespace korvane::peg

// An immutable text whose code units live elsewhere: in an arena (copied there by `ArenaText(arena,
// text)`), or, for a borrowed text, in storage its maker keeps alive (a literal, a member of the
// block that holds the owner). Nothing to free, so an object holding one stays trivially
// destructible; copying it copies the reference, not the code units.
//
// It reads like a `TextView` (and converts to one, and to a `Text` where a caller wants its own
// copy), compares with texts, views and literals, and hashes like `hashText`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <compare>
#include <functional>
#include <type_traits>

#include "utils/Arena.h"
#include "utils/Text.h"

namespace korvane::utils {

class ArenaText {
 public:
  // Storage kept in an arena: Arena::make asks the caller to choose between taking it over and
  // copying it where a class could do either.
  using HeldInAnArena = void;
  static constexpr size_t npos = TextView::npos;

  constexpr ArenaText() = default;
  // A copy of `text` in `arena`.
  ArenaText(Arena& arena, TextView text) : size_(static_cast<uint32_t>(text.size())) {
    if (text.empty())
      return;
    auto* units = static_cast<char16_t*>(arena.allocate(sizeof(char16_t) * text.size(), alignof(char16_t)));
    std::memcpy(units, text.data(), sizeof(char16_t) * text.size());
    data_ = units;
  }
  // Refers to `text` without copying it: its storage must outlive every reader.
  static constexpr ArenaText borrowed(TextView text) { return ArenaText(text.data(), text.size()); }

  constexpr size_t size() const { return size_; }
  constexpr size_t length() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const char16_t* data() const { return data_; }
  constexpr const char16_t* begin() const { return data_; }
  constexpr const char16_t* end() const { return data_ + size_; }
  constexpr char16_t operator[](size_t i) const { return data_[i]; }
  constexpr char16_t front() const { return data_[0]; }
  constexpr char16_t back() const { return data_[size_ - 1]; }

  constexpr TextView view() const { return TextView(data_, size_); }
  constexpr operator TextView() const { return view(); }
  // An owned copy; implicit so that callers keeping a text of their own read as before.
  operator Text() const { return Text(view()); }
  Text str() const { return Text(view()); }

  constexpr TextView substr(size_t pos, size_t count = npos) const { return view().substr(pos, count); }
  constexpr size_t find(TextView what, size_t pos = 0) const { return view().find(what, pos); }
  constexpr size_t find(char16_t what, size_t pos = 0) const { return view().find(what, pos); }
  constexpr size_t rfind(TextView what, size_t pos = npos) const { return view().rfind(what, pos); }
  constexpr size_t rfind(char16_t what, size_t pos = npos) const { return view().rfind(what, pos); }
  constexpr bool starts_with(TextView prefix) const { return view().starts_with(prefix); }
  constexpr bool starts_with(char16_t c) const { return view().starts_with(c); }
  constexpr bool ends_with(TextView suffix) const { return view().ends_with(suffix); }
  constexpr bool ends_with(char16_t c) const { return view().ends_with(c); }
  constexpr int compare(TextView other) const { return view().compare(other); }

  friend constexpr bool operator==(const ArenaText& a, const ArenaText& b) { return a.view() == b.view(); }
  friend constexpr bool operator==(const ArenaText& a, TextView b) { return a.view() == b; }
  friend bool operator==(const ArenaText& a, const Text& b) { return a.view() == TextView(b); }
  friend constexpr bool operator==(const ArenaText& a, const char16_t* b) { return a.view() == TextView(b); }
  friend constexpr auto operator<=>(const ArenaText& a, const ArenaText& b) { return a.view() <=> b.view(); }
  friend constexpr auto operator<=>(const ArenaText& a, TextView b) { return a.view() <=> b; }
  friend auto operator<=>(const ArenaText& a, const Text& b) { return a.view() <=> TextView(b); }
  friend constexpr auto operator<=>(const ArenaText& a, const char16_t* b) {
    return a.view() <=> TextView(b);
  }

  friend Text operator+(const ArenaText& a, TextView b) { return concat(a.view(), b); }
  friend Text operator+(const ArenaText& a, const Text& b) { return concat(a.view(), b); }
  friend Text operator+(const ArenaText& a, const char16_t* b) { return concat(a.view(), b); }
  friend Text operator+(const ArenaText& a, char16_t b) { return concat(a.view(), TextView(&b, 1)); }
  friend Text operator+(TextView a, const ArenaText& b) { return concat(a, b.view()); }
  friend Text operator+(const Text& a, const ArenaText& b) { return concat(a, b.view()); }
  friend Text operator+(Text&& a, const ArenaText& b) { return std::move(a.append(b.view())); }
  friend Text operator+(const char16_t* a, const ArenaText& b) { return concat(a, b.view()); }
  friend Text operator+(const ArenaText& a, const ArenaText& b) { return concat(a.view(), b.view()); }

 private:
  constexpr ArenaText(const char16_t* data, size_t size) : data_(data), size_(static_cast<uint32_t>(size)) {}
  static Text concat(TextView a, TextView b) {
    Text out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
  }

  const char16_t* data_ = nullptr;
  uint32_t size_ = 0;
};

static_assert(std::is_trivially_destructible_v<ArenaText> && std::is_trivially_copyable_v<ArenaText>);

inline size_t hashText(const ArenaText& text) {
  return hashText(text.view());
}

} // namespace korvane::utils

template <> struct std::hash<korvane::utils::ArenaText> {
  size_t operator()(const korvane::utils::ArenaText& text) const {
    return korvane::utils::hashText(text.view());
  }
};

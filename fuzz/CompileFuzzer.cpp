// libFuzzer target on the C entry point: any input must end in a result, never a crash. A success
// carries QXL text that is valid JSON, a failure a message that is valid UTF-8; anything else
// aborts, so the fuzzer reports it.
//
// The input is split at its first two NUL bytes into the script, the mapping list and the input
// list (missing parts are empty), so the fuzzer explores all three texts the host hands over.
// fuzz/korvane.dict lists the language's tokens and keywords (run with -dict=fuzz/korvane.dict).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "korvane.h"

namespace {

korvane_isolatethread_t* thread() {
  static korvane_isolatethread_t* t = [] {
    korvane_isolate_t* isolate = nullptr;
    korvane_isolatethread_t* th = nullptr;
    if (graal_create_isolate(nullptr, &isolate, &th) != 0)
      std::abort();
    return th;
  }();
  return t;
}

// Well-formed UTF-8: shortest forms only, no encoded surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t extra;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0)
        low = 0xA0;
      if (b == 0xED)
        high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0)
        low = 0x90;
      if (b == 0xF4)
        high = 0x8F;
    } else {
      return false;
    }
    if (i + extra >= s.size())
      return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
        return false;
    }
    i += extra + 1;
  }
  return true;
}

// One JSON text (white space around it allowed), read without recursion.
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view s) : s_(s) {}

  bool valid() {
    std::vector<char> open; // '[' or '{' of each enclosing container
    skipSpace();
    while (true) {
      // A value is expected here.
      if (peek() == '[' || peek() == '{') {
        const char c = s_[i_++];
        skipSpace();
        const char close = c == '[' ? ']' : '}';
        if (peek() == close) {
          ++i_;
        } else {
          open.push_back(c);
          if (c == '{' && !member())
            return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // After a value: a separator, the end of containers, or the end of the text.
      while (true) {
        skipSpace();
        if (open.empty())
          return i_ == s_.size();
        const char close = open.back() == '[' ? ']' : '}';
        if (peek() == close) {
          ++i_;
          open.pop_back();
          continue;
        }
        if (peek() != ',')
          return false;
        ++i_;
        skipSpace();
        if (open.back() == '{' && !member())
          return false;
        break;
      }
    }
  }

 private:
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word)
      return false;
    i_ += word.size();
    return true;
  }
  // A member's name and colon, leaving the cursor at its value.
  bool member() {
    if (!string())
      return false;
    skipSpace();
    if (peek() != ':')
      return false;
    ++i_;
    skipSpace();
    return true;
  }
  bool scalar() {
    switch (peek()) {
    case '"':
      return string();
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    default:
      return number();
    }
  }
  bool digits() {
    const size_t start = i_;
    while (peek() >= '0' && peek() <= '9')
      ++i_;
    return i_ > start;
  }
  bool number() {
    if (peek() == '-')
      ++i_;
    if (peek() == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++i_;
      if (!digits())
        return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-')
        ++i_;
      if (!digits())
        return false;
    }
    return true;
  }
  bool string() {
    if (peek() != '"')
      return false;
    ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"')
        return true;
      if (c < 0x20)
        return false;
      if (c != '\\')
        continue;
      const char e = peek();
      ++i_;
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_)
          if (!std::isxdigit(static_cast<unsigned char>(peek())))
            return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
        return false;
      }
    }
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string parts[3];
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part < 2) {
      ++part;
      continue;
    }
    parts[part].push_back(static_cast<char>(data[i]));
  }
  CompilationResult result{};
  compileSync(thread(), parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), &result);
  if (result.success == 1) {
    if (result.result == nullptr || !validUtf8(result.result) || !JsonChecker(result.result).valid())
      std::abort();
  } else if (result.error == nullptr || !validUtf8(result.error)) {
    std::abort();
  }
  freeCompilationResult(thread(), &result);
  return 0;
}

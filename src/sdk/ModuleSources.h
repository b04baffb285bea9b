// The standard-library module texts held in the library: each module's UTF-8 text under its path
// ("zr/core/Strings.zrl"), compiled in from resources/zr at build time, an ASCII text also as
// UTF-16. Read-only; any thread may read it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace korvane::sdk {

struct EmbeddedModuleSource {
  std::string_view path;      // relative to the lookup root, segments joined by "/"
  const unsigned char* bytes; // the UTF-8 text
  size_t size;                // in bytes
  const char16_t* units;      // the same text as UTF-16 when it is ASCII (`size` code units), else null

  std::string_view text() const { return {reinterpret_cast<const char*>(bytes), size}; }
  // The UTF-16 text held, or a view without data when the text must be decoded.
  std::u16string_view utf16() const {
    return units != nullptr ? std::u16string_view(units, size) : std::u16string_view();
  }
};

// Every text held, sorted by path.
std::span<const EmbeddedModuleSource> embeddedModuleSources();

} // namespace korvane::sdk

// The standard-library module texts held in the library: each module's UTF-8 text under its path
// ("zr/core/Strings.zrl"), compiled in from resources/zr at build time. Read-only; any thread may
// read it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace korvane::sdk {

struct EmbeddedModuleSource {
  std::string_view path;       // relative to the lookup root, segments joined by "/"
  const unsigned char* bytes;  // the UTF-8 text
  size_t size;                 // in bytes

  std::string_view text() const { return {reinterpret_cast<const char*>(bytes), size}; }
};

// Every text held, sorted by path.
std::span<const EmbeddedModuleSource> embeddedModuleSources();

}  // namespace korvane::sdk

// A module-source provider over texts given by a test: the test hook through which module loading
// is exercised on small in-memory modules instead of the texts compiled into the library.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "sdk/TarnelResourceResolver.h"

namespace korvane::sdk::test {

class InMemorySources final : public ModuleSourceProvider {
 public:
  InMemorySources() = default;
  InMemorySources(std::initializer_list<std::pair<const std::string, std::string>> texts) : texts_(texts) {}

  // path ("zr/A.zrl") -> UTF-8 text
  InMemorySources& add(std::string path, std::string text) {
    texts_[std::move(path)] = std::move(text);
    return *this;
  }
  std::optional<StoredSource> lookup(std::string_view path) const override {
    auto found = texts_.find(std::string(path));
    if (found == texts_.end())
      return std::nullopt;
    return StoredSource{"memory:/" + found->first, found->second};
  }

 private:
  std::map<std::string, std::string> texts_;
};

} // namespace korvane::sdk::test

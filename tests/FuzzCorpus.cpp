#include "FuzzCorpus.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvane::test {

std::vector<utils::Text> fuzzCorpusScripts() {
  std::vector<utils::Text> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(KORVANE_TEST_DATA_DIR "/../../fuzz/corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    utils::Text script;
    for (const char b : bytes.substr(0, bytes.find('\0')))
      script.push_back(static_cast<unsigned char>(b));
    scripts.push_back(std::move(script));
  }
  return scripts;
}

} // namespace korvane::test

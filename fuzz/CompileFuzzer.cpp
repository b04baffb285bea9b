// libFuzzer target on the C entry point: any input must end in a result, never a crash.
//
// The input is split at its first two NUL bytes into the script, the mapping list and the input
// list (missing parts are empty), so the fuzzer explores all three texts the host hands over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvane.h"

namespace {

korvane_isolatethread_t* thread() {
  static korvane_isolatethread_t* t = [] {
    korvane_isolate_t* isolate = nullptr;
    korvane_isolatethread_t* th = nullptr;
    if (graal_create_isolate(nullptr, &isolate, &th) != 0) std::abort();
    return th;
  }();
  return t;
}

}  // namespace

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
  freeCompilationResult(thread(), &result);
  return 0;
}

// The shared library exports the C entry points and the runtime-context functions, and nothing
// else: read from its dynamic symbol table. It also opens in any host with dlopen: it does not ask
// for static TLS, which a process that has opened other libraries may have no room left for.
#include <elf.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "utils/ThreadStack.h"

namespace korvane::test {
namespace {

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(file.size(), sizeof(Elf64_Ehdr));
  if (file.size() >= sizeof(Elf64_Ehdr)) {
    EXPECT_EQ(reinterpret_cast<const Elf64_Ehdr*>(file.data())->e_ident[EI_CLASS], ELFCLASS64);
  }
  return file;
}

// The names of the symbols the file defines and makes visible to other modules.
std::set<std::string> exportedSymbols(const std::string& path) {
  const std::vector<char> file = readFile(path);
  if (file.size() < sizeof(Elf64_Ehdr))
    return {};
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
  std::set<std::string> names;
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM)
      continue;
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
    const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (size_t s = 1; s < count; ++s) {
      const Elf64_Sym& symbol = symbols[s];
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      const bool visible = ELF64_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT ||
                           ELF64_ST_VISIBILITY(symbol.st_other) == STV_PROTECTED;
      if (symbol.st_shndx == SHN_UNDEF || !visible)
        continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE)
        continue;
      names.insert(file.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

TEST(ExportedSymbols, OnlyTheCInterfaceIsExported) {
  const std::set<std::string> expected{
      "compile",
      "compileSync",
      "freeCompilationResult",
      "graal_attach_thread",
      "graal_create_isolate",
      "graal_detach_all_threads_and_tear_down_isolate",
      "graal_detach_thread",
      "graal_get_current_thread",
      "graal_get_isolate",
      "graal_tear_down_isolate",
  };
  EXPECT_EQ(exportedSymbols(KORVANE_SHARED_LIBRARY), expected);
}

// The DT_FLAGS entry of the file's dynamic section (0 when it has none).
uint64_t dynamicFlags(const std::string& path) {
  const std::vector<char> file = readFile(path);
  if (file.size() < sizeof(Elf64_Ehdr))
    return 0;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
  bool found = false;
  uint64_t flags = 0;
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNAMIC)
      continue;
    found = true;
    const auto* entries = reinterpret_cast<const Elf64_Dyn*>(file.data() + sections[i].sh_offset);
    for (size_t e = 0; e < sections[i].sh_size / sizeof(Elf64_Dyn) && entries[e].d_tag != DT_NULL; ++e)
      if (entries[e].d_tag == DT_FLAGS)
        flags = entries[e].d_un.d_val;
  }
  EXPECT_TRUE(found) << path << " has no dynamic section";
  return flags;
}

TEST(ExportedSymbols, TheLibraryNeedsNoStaticTls) {
#if defined(KORVANE_ADDRESS_SANITIZER) || defined(KORVANE_THREAD_SANITIZER)
  GTEST_SKIP() << "the sanitizers' and the fuzzer's instrumentation brings thread-locals of its own";
#endif
  EXPECT_EQ(dynamicFlags(KORVANE_SHARED_LIBRARY) & DF_STATIC_TLS, 0u)
      << "a thread-local variable of the initial-exec model marks the whole library as needing static "
         "TLS, and dlopen then fails in a host whose room for it is taken";
}

} // namespace
} // namespace korvane::test

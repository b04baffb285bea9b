// The shared library as a host sees it: loaded with dlopen, its entry points found by name.
#pragma once

#include <dlfcn.h>

#include <string>

#include "korvane.h"

namespace korvane::test {

// A table of function pointers whose types come from the declarations in korvane.h, so a changed
// signature there reaches the callers here. decltype does not evaluate its operand, so naming the
// functions does not link the test against the library.
struct KorvaneLibrary {
  decltype(&::graal_create_isolate) createIsolate = nullptr;
  decltype(&::graal_attach_thread) attachThread = nullptr;
  decltype(&::graal_get_current_thread) currentThread = nullptr;
  decltype(&::graal_get_isolate) isolateOf = nullptr;
  decltype(&::graal_detach_thread) detachThread = nullptr;
  decltype(&::graal_tear_down_isolate) tearDown = nullptr;
  decltype(&::graal_detach_all_threads_and_tear_down_isolate) detachAllAndTearDown = nullptr;
  decltype(&::compileSync) compileSync = nullptr;
  decltype(&::compile) compile = nullptr;
  decltype(&::freeCompilationResult) freeCompilationResult = nullptr;
  std::string loadError;

  // Must be true before any pointer is called; otherwise some or all of them are null.
  bool loaded() const { return loadError.empty(); }

  // Loaded once per test process and never unloaded.
  static const KorvaneLibrary& get() {
    // A static local is initialized once even when several threads arrive together.
    static const KorvaneLibrary library = load();
    return library;
  }

 private:
  static KorvaneLibrary load() {
    KorvaneLibrary lib;
    // RTLD_NOW resolves every function at once, so an unresolved one fails here and not at its
    // first call. RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* handle = dlopen(KORVANE_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      lib.loadError = dlerror();
      return lib;
    }
    // Goes on after a missing name, so the error lists them all.
    auto find = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
      if (slot == nullptr)
        lib.loadError += std::string("missing ") + name + "; ";
    };
    find(lib.createIsolate, "graal_create_isolate");
    find(lib.attachThread, "graal_attach_thread");
    find(lib.currentThread, "graal_get_current_thread");
    find(lib.isolateOf, "graal_get_isolate");
    find(lib.detachThread, "graal_detach_thread");
    find(lib.tearDown, "graal_tear_down_isolate");
    find(lib.detachAllAndTearDown, "graal_detach_all_threads_and_tear_down_isolate");
    find(lib.compileSync, "compileSync");
    find(lib.compile, "compile");
    find(lib.freeCompilationResult, "freeCompilationResult");
    return lib;
  }
};

} // namespace korvane::test

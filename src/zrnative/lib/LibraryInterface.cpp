// The exported C entry points of the shared library; everything else is hidden. Nothing but a
// result crosses this boundary: every function catches everything and ends in a failure result.
#include <cstdlib>
#include <cstring>
#include <new>

#include "korvane.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"
#include "zrnative/lib/RuntimeRegistry.h"

namespace korvane::zrnative::lib {

namespace {

// The text as NUL-terminated UTF-8, written once into a block from malloc of exactly its size; a
// lone surrogate is written as "?". Null when memory runs out.
char* toCString(utils::TextView text) noexcept {
  const size_t length = utils::utf8Length(text);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr)
    return nullptr;
  *utils::writeUtf8(text, copy) = '\0';
  return copy;
}

// What a call hands back: the QXL text (success) or the first error's message, as UTF-8 from
// malloc (null when memory ran out).
struct Outcome {
  bool success = false;
  char* text = nullptr;
};

Outcome attemptCompilation(korvane_isolatethread_t* thread, const char* script, const char* mappings,
                           const char* inputs) {
  RuntimeRegistry::Call call(RuntimeRegistry::instance(), thread);
  if (call.context() == nullptr)
    return {false, toCString(call.errorMessage())};
  // Declared after the call, so the request is released while its context is still held.
  utils::Arena requestArena;
  // The host receives the first error only: only its text is made.
  qxl::IsmeralCompilationResult result =
      qxl::getIsmeralCompilationResult(*call.context(), requestArena, script, mappings, inputs,
                                       qxl::IsmeralCompilationResult::ErrorTexts::FirstOnly);
  // The QXL text was written as UTF-8 into a block from malloc: that very block is handed on.
  if (result.success())
    return {true, result.releaseQxlUtf8()};
  utils::Text made;
  return {false, toCString(result.firstErrorMessage(made))};
}

// The compilation, or the failure that an exception on the way ends in, with the exception's own
// text (taking the context or handing back the outcome can throw too, outside the request's own
// handling). Throws only when not even that text can be made.
Outcome runCompilation(korvane_isolatethread_t* thread, const char* script, const char* mappings,
                       const char* inputs) {
  try {
    return attemptCompilation(thread, script, mappings, inputs);
  } catch (...) {
    return {false, toCString(qxl::currentExceptionMessage())};
  }
}

// Handed to a callback when not even the copy of its text could be made. Static: never freed.
constexpr char kOutOfMemoryText[] = "Out of memory while passing on the compilation result.";

} // namespace

} // namespace korvane::zrnative::lib

using korvane::zrnative::lib::RuntimeRegistry;

extern "C" {

KORVANE_API int graal_create_isolate(korvane_isolate_params_t*, korvane_isolate_t** isolate,
                                     korvane_isolatethread_t** thread) {
  try {
    return RuntimeRegistry::instance().createIsolate(isolate, thread);
  } catch (...) {
    return KORVANE_OUT_OF_MEMORY;
  }
}

KORVANE_API int graal_attach_thread(korvane_isolate_t* isolate, korvane_isolatethread_t** thread) {
  try {
    return RuntimeRegistry::instance().attachThread(isolate, thread);
  } catch (...) {
    return KORVANE_OUT_OF_MEMORY;
  }
}

KORVANE_API korvane_isolatethread_t* graal_get_current_thread(korvane_isolate_t* isolate) {
  try {
    return RuntimeRegistry::instance().currentThread(isolate);
  } catch (...) {
    return nullptr;
  }
}

KORVANE_API korvane_isolate_t* graal_get_isolate(korvane_isolatethread_t* thread) {
  try {
    return RuntimeRegistry::instance().isolateOf(thread);
  } catch (...) {
    return nullptr;
  }
}

KORVANE_API int graal_detach_thread(korvane_isolatethread_t* thread) {
  try {
    return RuntimeRegistry::instance().detachThread(thread);
  } catch (...) {
    return KORVANE_OUT_OF_MEMORY;
  }
}

KORVANE_API int graal_tear_down_isolate(korvane_isolatethread_t* thread) {
  try {
    return RuntimeRegistry::instance().tearDown(thread, false);
  } catch (...) {
    return KORVANE_OUT_OF_MEMORY;
  }
}

KORVANE_API int graal_detach_all_threads_and_tear_down_isolate(korvane_isolatethread_t* thread) {
  try {
    return RuntimeRegistry::instance().tearDown(thread, true);
  } catch (...) {
    return KORVANE_OUT_OF_MEMORY;
  }
}

KORVANE_API void compileSync(korvane_isolatethread_t* thread, const char* script, const char* mappings,
                             const char* inputs, CompilationResult* result) {
  using namespace korvane::zrnative::lib;
  if (thread == nullptr || result == nullptr)
    return;
  try {
    const Outcome outcome = runCompilation(thread, script, mappings, inputs);
    result->success = outcome.success ? 1 : 0;
    char* copy = outcome.text;
    if (copy == nullptr) {
      result->success = 0;
      result->error = nullptr;
    } else if (outcome.success) {
      result->result = copy;
    } else {
      result->error = copy;
    }
  } catch (...) {
    // Out of memory for the very text of the failure.
    result->success = 0;
    result->error = nullptr;
  }
}

KORVANE_API void compile(korvane_isolatethread_t* thread, const char* script, const char* mappings,
                         const char* inputs, ResultFunctionPointer callback) {
  using namespace korvane::zrnative::lib;
  if (thread == nullptr || callback == nullptr)
    return;
  int32_t success = 0;
  char* copy = nullptr;
  try {
    const Outcome outcome = runCompilation(thread, script, mappings, inputs);
    success = outcome.success ? 1 : 0;
    copy = outcome.text;
  } catch (...) {
    copy = nullptr;
  }
  // The callback runs outside the library: the context is no longer held, so it may even tear
  // the context down.
  if (copy == nullptr) {
    callback(0, const_cast<char*>(kOutOfMemoryText));
    return;
  }
  callback(success, copy);
  std::free(copy);
}

KORVANE_API void freeCompilationResult(korvane_isolatethread_t* thread, CompilationResult* result) {
  if (thread == nullptr || result == nullptr)
    return;
  std::free(result->success != 0 ? result->result : result->error);
}

} // extern "C"

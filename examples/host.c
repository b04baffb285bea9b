/*
 * A minimal host of the Korvane compiler library: loads the shared library at run time, creates a
 * runtime context, compiles one script and prints the QXL text (or the error), then tears the
 * context down.
 *
 *   korvane_host LIBRARY SCRIPT_FILE [MAPPINGS [INPUTS]]
 *
 * SCRIPT_FILE "-" reads the script from standard input. Exit status: 0 when the script compiled,
 * 1 when it did not, 2 when the host itself could not run.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "korvane.h"

typedef int (*CreateIsolateFn)(korvane_isolate_params_t*, korvane_isolate_t**, korvane_isolatethread_t**);
typedef int (*TearDownFn)(korvane_isolatethread_t*);
typedef void (*CompileSyncFn)(korvane_isolatethread_t*, const char*, const char*, const char*,
                              CompilationResult*);
typedef void (*FreeResultFn)(korvane_isolatethread_t*, CompilationResult*);

static char* readAll(const char* path) {
  FILE* in = path[0] == '-' && path[1] == '\0' ? stdin : fopen(path, "rb");
  if (in == NULL)
    return NULL;
  size_t size = 0, capacity = 4096;
  char* text = malloc(capacity);
  while (text != NULL) {
    size += fread(text + size, 1, capacity - size - 1, in);
    if (size < capacity - 1)
      break;
    capacity *= 2;
    char* bigger = realloc(text, capacity);
    if (bigger == NULL)
      free(text);
    text = bigger;
  }
  if (text != NULL)
    text[size] = '\0';
  if (in != stdin)
    fclose(in);
  return text;
}

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    fprintf(stderr, "usage: %s LIBRARY SCRIPT_FILE [MAPPINGS [INPUTS]]\n", argv[0]);
    return 2;
  }
  const char* mappings = argc > 3 ? argv[3] : ",";
  const char* inputs = argc > 4 ? argv[4] : "";

  char* script = readAll(argv[2]);
  if (script == NULL) {
    fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }

  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    free(script);
    return 2;
  }
  /* Function pointers from dlsym, converted as POSIX allows. */
  CreateIsolateFn createIsolate;
  TearDownFn tearDown;
  CompileSyncFn compileSync;
  FreeResultFn freeResult;
  *(void**)&createIsolate = dlsym(library, "graal_create_isolate");
  *(void**)&tearDown = dlsym(library, "graal_tear_down_isolate");
  *(void**)&compileSync = dlsym(library, "compileSync");
  *(void**)&freeResult = dlsym(library, "freeCompilationResult");
  if (createIsolate == NULL || tearDown == NULL || compileSync == NULL || freeResult == NULL) {
    fprintf(stderr, "%s is not the Korvane library\n", argv[1]);
    dlclose(library);
    free(script);
    return 2;
  }

  korvane_isolate_t* isolate = NULL;
  korvane_isolatethread_t* thread = NULL;
  int status = createIsolate(NULL, &isolate, &thread);
  if (status != KORVANE_OK) {
    fprintf(stderr, "cannot create a runtime context (code %d)\n", status);
    dlclose(library);
    free(script);
    return 2;
  }

  CompilationResult result = {0, NULL, NULL};
  compileSync(thread, script, mappings, inputs, &result);
  int exitCode;
  if (result.success) {
    printf("%s\n", result.result);
    exitCode = 0;
  } else {
    fprintf(stderr, "error: %s\n", result.error != NULL ? result.error : "(out of memory)");
    exitCode = 1;
  }
  freeResult(thread, &result);

  status = tearDown(thread);
  if (status != KORVANE_OK)
    fprintf(stderr, "tear-down failed (code %d)\n", status);
  dlclose(library);
  free(script);
  return exitCode;
}

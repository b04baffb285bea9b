/*
 * korvane.h - the C interface of the Korvane compiler library (libkorvane.so).
 *
 * The library compiles a script of the Korvane data-transformation language into the equivalent
 * expression of the Ismeral Expression Language (QXL), a JSON nested-array text.
 *
 * Using it
 * --------
 * 1. Create a runtime context with graal_create_isolate. It returns the context and a handle for
 *    the calling thread. A runtime context holds what requests share: the cache of the standard
 *    library modules that scripts import. Create one per process and let every thread attach.
 * 2. Every other thread that compiles attaches itself with graal_attach_thread and uses its own
 *    handle. A handle may only be used on the thread it was made for.
 * 3. Compile with compileSync (the outcome is written into a record of yours) or compile (the
 *    outcome is handed to a callback of yours).
 * 4. Release each record that compileSync filled with freeCompilationResult.
 * 5. Threads detach with graal_detach_thread; the last one tears the context down with
 *    graal_tear_down_isolate (or, in one step, graal_detach_all_threads_and_tear_down_isolate).
 *
 * Texts
 * -----
 * All texts, in and out, are NUL-terminated UTF-8. A malformed byte sequence in an incoming text is
 * read as U+FFFD. Outgoing texts are copies made with the C library's malloc; a lone surrogate that
 * cannot be encoded is written as "?". Positions inside messages count UTF-16 code units.
 *
 * The three request texts
 * -----------------------
 * - script:   the Korvane script.
 * - mappings: the functions a script may call and the QXL functions they become, as
 *             "FullyQualifiedNameOfZRFunction -> QxlFunction" entries separated by ",",
 *             for example "zr::Core::upper -> toUpper, zr::Core::lower -> toLower". Blanks around
 *             names are dropped; empty pieces at the end of the list are ignored. An entry that
 *             does not split into exactly two parts at "->" fails the request with the message
 *             The string of ZR to Qxl function mappings needs to follow the syntax:
 *             "FullyQualifiedNameOfZRFunction -> QxlFunction" but was "<entry>".
 *             A later entry for the same name replaces an earlier one.
 * - inputs:   the names of the implicit inputs the host provides, separated by ",", for example
 *             "payload, attributes". Each name is trimmed.
 * Each text may hold at most 2^30 UTF-16 code units; a longer one fails the request.
 *
 * Errors
 * ------
 * No function raises a signal, throws, or ends the process for any input. Every problem (an error in
 * the script, a malformed mapping list, an internal error, running out of memory while compiling)
 * ends as a failure whose text is the message of the first error. The functions that take a thread
 * handle return without doing anything when the handle, the record or the callback is a null
 * pointer; a null script, mapping list or input list is a failure with a message that names it.
 * A non-null thread handle that is not, or no longer, attached on the calling thread is a failure
 * with a message saying so.
 */
#ifndef KORVANE_H
#define KORVANE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KORVANE_API __attribute__((visibility("default")))
#else
#define KORVANE_API
#endif

/* ---------------------------------------------------------------------------------------------
 * Runtime context
 * ------------------------------------------------------------------------------------------- */

/* A runtime context (opaque). */
typedef struct korvane_isolate korvane_isolate_t;
/* A thread's handle on a runtime context (opaque). */
typedef struct korvane_isolatethread korvane_isolatethread_t;
/* Creation parameters (opaque). The library takes none: pass NULL; whatever is passed is ignored. */
typedef struct korvane_isolate_params korvane_isolate_params_t;

/* Results of the runtime-context functions. */
#define KORVANE_OK 0               /* done */
#define KORVANE_INVALID_ARGUMENT 1 /* a null pointer, or a handle that is not (or no longer) valid */
#define KORVANE_WRONG_THREAD 2     /* the thread handle belongs to another thread */
#define KORVANE_CONTEXT_BUSY 3     /* other threads are still attached, or a call is still running */
#define KORVANE_CREATION_FAILED                                                                              \
  4                             /* the runtime context could not be started (the standard                    \
                                   library modules could not be loaded) */
#define KORVANE_OUT_OF_MEMORY 5 /* memory ran out */

/* Creates a runtime context and attaches the calling thread to it. On success writes the context
 * to *isolate (when isolate is not NULL) and the calling thread's handle to *thread (when thread is
 * not NULL) and returns KORVANE_OK; isolate and thread must not both be NULL. The standard library
 * modules are loaded here, once per context; if that fails, nothing is written and
 * KORVANE_CREATION_FAILED is returned. */
KORVANE_API int graal_create_isolate(korvane_isolate_params_t* params, korvane_isolate_t** isolate,
                                     korvane_isolatethread_t** thread);

/* Attaches the calling thread to the context and writes its handle to *thread. A thread that is
 * already attached gets its existing handle. */
KORVANE_API int graal_attach_thread(korvane_isolate_t* isolate, korvane_isolatethread_t** thread);

/* The calling thread's handle on the context, or NULL when it is not attached (or the context is
 * not valid). */
KORVANE_API korvane_isolatethread_t* graal_get_current_thread(korvane_isolate_t* isolate);

/* The context a thread handle belongs to, or NULL when the handle is not valid. May be called on
 * any thread. */
KORVANE_API korvane_isolate_t* graal_get_isolate(korvane_isolatethread_t* thread);

/* Detaches the calling thread; its handle is no longer valid afterwards. Must be called on the
 * handle's own thread, and not from inside a call of the library. */
KORVANE_API int graal_detach_thread(korvane_isolatethread_t* thread);

/* Tears down the context of the calling thread's handle and releases everything it holds. Every
 * other thread must have detached first; otherwise nothing happens and KORVANE_CONTEXT_BUSY is
 * returned (the library never waits for other threads). All handles of the context become invalid. */
KORVANE_API int graal_tear_down_isolate(korvane_isolatethread_t* thread);

/* Detaches every thread of the context, whichever thread they belong to, and tears the context
 * down. Returns KORVANE_CONTEXT_BUSY without doing anything while another thread is inside a call
 * of the library with this context. */
KORVANE_API int graal_detach_all_threads_and_tear_down_isolate(korvane_isolatethread_t* thread);

/* ---------------------------------------------------------------------------------------------
 * Compiling
 * ------------------------------------------------------------------------------------------- */

/* The record compileSync fills. 24 bytes: success at offset 0 (4 bytes of padding follow, never
 * touched), error at offset 8, result at offset 16. */
typedef struct CompilationResult {
  int32_t success; /* 1 when the script compiled, 0 when it did not */
  char* error;     /* on failure: the message of the first error; not written on success */
  char* result;    /* on success: the QXL text; not written on failure */
} CompilationResult;

#if defined(__cplusplus)
static_assert(sizeof(CompilationResult) == 24 && offsetof(CompilationResult, success) == 0 &&
                  offsetof(CompilationResult, error) == 8 && offsetof(CompilationResult, result) == 16,
              "CompilationResult must keep its 24-byte layout");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(CompilationResult) == 24 && offsetof(CompilationResult, success) == 0 &&
                   offsetof(CompilationResult, error) == 8 && offsetof(CompilationResult, result) == 16,
               "CompilationResult must keep its 24-byte layout");
#endif

/* The callback of compile: the success flag (1 or 0) and the QXL text or the first error's message. */
typedef void (*ResultFunctionPointer)(int32_t success, char* text);

/* Compiles the script and writes the outcome into *result.
 * - Success: success = 1, result = a malloc'ed copy of the QXL text; error is left as it was.
 * - Failure: success = 0, error = a malloc'ed copy of the first error's message; result is left as
 *   it was.
 * The flag is written before the copy is made. If malloc fails for the copy, success = 0 and
 * error = NULL. Release the copy with freeCompilationResult (freeing a NULL error is harmless).
 * Returns without doing anything when thread or result is NULL. */
KORVANE_API void compileSync(korvane_isolatethread_t* thread, const char* script, const char* mappings,
                             const char* inputs, CompilationResult* result);

/* Compiles the script and calls callback exactly once, on the calling thread, before returning:
 * with 1 and the QXL text, or with 0 and the first error's message. The text belongs to the library
 * and is valid only during the callback, which must neither keep nor free it. If malloc fails for
 * the copy, the callback receives 0 and a static message.
 * The callback runs outside the library: it may call the library again, even to tear the context
 * down. Returns without doing anything when thread or callback is NULL. */
KORVANE_API void compile(korvane_isolatethread_t* thread, const char* script, const char* mappings,
                         const char* inputs, ResultFunctionPointer callback);

/* Releases the copy that compileSync stored in the record: result when success is not 0, error
 * otherwise. Nothing is written into the record. Call it once per filled record, with success as
 * compileSync left it. The handle is only checked for NULL, so a record may also be released after
 * its context was torn down. Returns without doing anything when thread or result is NULL. */
KORVANE_API void freeCompilationResult(korvane_isolatethread_t* thread, CompilationResult* result);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_H */

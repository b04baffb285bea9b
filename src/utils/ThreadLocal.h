// The model of the library's hot thread-local variables.
//
// In a shared library a thread-local variable is reached by default through a call into the
// dynamic loader (__tls_get_addr), and one with a constructor or destructor through a wrapper that
// tests its guard first: some 20 instructions an access, and a small request reaches the thread's
// arena cache, spare lists and limits tens of times. KORVANE_HOT_TLS gives a variable the
// initial-exec model, where an access is one load from the thread pointer. Such variables come out
// of the static TLS room the loader keeps for libraries loaded after start-up, which is small
// (hundreds of bytes shared by every such library), so the attribute goes only on a few small,
// trivially constructed and destructed variables (about 100 bytes in all): flags, small records and
// pointers to larger per-thread objects, made on first use and released by a thread-exit closer
// that only that first use reaches.
#pragma once

#if defined(__GNUC__) && !defined(_WIN32)
#define KORVANE_HOT_TLS __attribute__((tls_model("initial-exec")))
#else
#define KORVANE_HOT_TLS
#endif

// The C interface exercised through the built shared library, the way a host uses it.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "KorvaneLibrary.h"
#include "TestSupport.h"

namespace korvane::test {
namespace {

// The common start of the mapping error. Tests append the rejected entry and a closing quote with
// a full stop. Many use a malformed list on purpose: the reply shows that the call got past the
// handle check.
const std::string kMappingSyntax = "The string of ZR to Qxl function mappings needs to follow the syntax: "
                                   "\"FullyQualifiedNameOfZRFunction -> QxlFunction\" but was \"";
const std::string kNotAttached = "The thread handle is not attached to a runtime context.";
const std::string kOtherThread = "The thread handle belongs to another thread than the calling one.";

// Gives each test a context of its own with the test's thread attached. A test that tears its
// context down sets isolate to null, so that TearDown leaves the dead context alone.
class LibraryAbi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the library the pointers are null, and the fatal assertion returns before one is
    // called. TearDown still runs then, and its null test on isolate comes first for the same
    // reason.
    ASSERT_TRUE(lib.loaded()) << lib.loadError;
    ASSERT_EQ(lib.createIsolate(nullptr, &isolate, &thread), KORVANE_OK);
    ASSERT_NE(isolate, nullptr);
    ASSERT_NE(thread, nullptr);
  }
  void TearDown() override {
    if (isolate != nullptr && lib.currentThread(isolate) != nullptr) {
      // Detaches all threads because a test may leave handles of ended threads behind, for which
      // the plain tear-down answers that the context is busy.
      EXPECT_EQ(lib.detachAllAndTearDown(lib.currentThread(isolate)), KORVANE_OK);
    }
  }

  // The outcome of compileSync, with the record's copy released.
  std::pair<int32_t, std::string> compileSync(korvane_isolatethread_t* t, const char* script,
                                              const char* mappings, const char* inputs) {
    CompilationResult record{};
    // -1 is neither success nor failure, so it shows afterwards whether the call wrote the flag.
    record.success = -1;
    lib.compileSync(t, script, mappings, inputs, &record);
    EXPECT_NE(record.success, -1) << "the flag is always written";
    // The flag says which field holds the text; the other one may be unwritten and must not be
    // read.
    const char* text = record.success != 0 ? record.result : record.error;
    // The text is copied here because the next call releases the record's own.
    std::pair<int32_t, std::string> outcome{record.success, text != nullptr ? text : "<null>"};
    lib.freeCompilationResult(t, &record);
    return outcome;
  }

  const KorvaneLibrary& lib = KorvaneLibrary::get();
  korvane_isolate_t* isolate = nullptr;
  korvane_isolatethread_t* thread = nullptr;
};

TEST_F(LibraryAbi, AContextServesEveryAttachedThreadUntilTornDown) {
  EXPECT_EQ(lib.isolateOf(thread), isolate);
  EXPECT_EQ(lib.currentThread(isolate), thread);
  korvane_isolatethread_t* again = nullptr;
  EXPECT_EQ(lib.attachThread(isolate, &again), KORVANE_OK);
  EXPECT_EQ(again, thread) << "an attached thread keeps its handle";

  korvane_isolatethread_t* other = nullptr;
  // A fatal assertion inside the lambda ends only the lambda, so the handle is checked again after
  // the join.
  std::thread([&] {
    ASSERT_EQ(lib.currentThread(isolate), nullptr);
    ASSERT_EQ(lib.attachThread(isolate, &other), KORVANE_OK);
    EXPECT_EQ(lib.currentThread(isolate), other);
    // "a->" names no target function. Getting the mapping error back shows that the new handle is
    // accepted on its own thread.
    EXPECT_EQ(compileSync(other, "1", "a->", "").second, kMappingSyntax + "a->\".");
  }).join();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, thread);
  EXPECT_EQ(lib.isolateOf(other), isolate);

  // Tear-down never waits for other threads: it refuses while one is attached.
  EXPECT_EQ(lib.tearDown(thread), KORVANE_CONTEXT_BUSY);
  // Only the handle's own thread may detach it; once that thread has ended no thread may, not even
  // a later one the system gives the ended thread's id. Detaching all threads releases it.
  EXPECT_EQ(lib.detachThread(other), KORVANE_WRONG_THREAD);
  // The handle's thread has already ended, and this is a third thread trying to detach it.
  std::thread([&] { EXPECT_EQ(lib.detachThread(other), KORVANE_WRONG_THREAD); }).join();
  // The refused attempts changed nothing: the handle still leads to its context, and that still
  // counts as busy.
  EXPECT_EQ(lib.isolateOf(other), isolate);
  EXPECT_EQ(lib.tearDown(thread), KORVANE_CONTEXT_BUSY);

  EXPECT_EQ(lib.detachAllAndTearDown(thread), KORVANE_OK);
  EXPECT_EQ(lib.isolateOf(other), nullptr);
  // Every handle of the context is now refused, not read.
  EXPECT_EQ(lib.isolateOf(thread), nullptr);
  EXPECT_EQ(lib.currentThread(isolate), nullptr);
  EXPECT_EQ(lib.attachThread(isolate, &again), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(lib.detachThread(thread), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(lib.tearDown(thread), KORVANE_INVALID_ARGUMENT);
  // The mapping list is well formed here, so the failure can only come from the handle.
  EXPECT_EQ(compileSync(thread, "1", "a->b", ""), std::make_pair(0, kNotAttached));
  isolate = nullptr;
}

TEST_F(LibraryAbi, DetachingAllThreadsTearsDownWhateverIsAttached) {
  // The thread ends without detaching, which leaves its handle attached. Plain tear-down would be
  // refused in this state.
  std::thread([&] {
    korvane_isolatethread_t* other = nullptr;
    ASSERT_EQ(lib.attachThread(isolate, &other), KORVANE_OK);
  }).join();
  EXPECT_EQ(lib.detachAllAndTearDown(thread), KORVANE_OK);
  EXPECT_EQ(lib.isolateOf(thread), nullptr);
  isolate = nullptr;
}

TEST_F(LibraryAbi, AHandleEndsWithItsThread) {
  korvane_isolatethread_t* ended = nullptr;
  // Only the handle's value survives the thread; it was never detached.
  std::thread([&] { ASSERT_EQ(lib.attachThread(isolate, &ended), KORVANE_OK); }).join();
  // Later threads (the system may give one of them the ended thread's id) are refused its handle
  // and get one of their own when they attach.
  for (int i = 0; i < 4; ++i) {
    std::thread([&] {
      EXPECT_EQ(lib.currentThread(isolate), nullptr);
      // The reply speaks of another thread, not of a missing attachment, because the ended
      // thread's handle is still registered with the context.
      EXPECT_EQ(compileSync(ended, "1", "a->b", ""), std::make_pair(0, kOtherThread));
      korvane_isolatethread_t* own = nullptr;
      ASSERT_EQ(lib.attachThread(isolate, &own), KORVANE_OK);
      EXPECT_NE(own, ended);
      // Detaching before the end lets the next round start with only the test's own handle and the
      // ended one attached.
      EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
    }).join();
  }
}

TEST_F(LibraryAbi, AHandleIsRefusedOnAnotherThread) {
  // The intruding thread is not attached at all, and it is refused for compiling and for both ways
  // of tearing down.
  std::thread([&] {
    EXPECT_EQ(compileSync(thread, "1", "a->b", ""), std::make_pair(0, kOtherThread));
    EXPECT_EQ(lib.tearDown(thread), KORVANE_WRONG_THREAD);
    EXPECT_EQ(lib.detachAllAndTearDown(thread), KORVANE_WRONG_THREAD);
  }).join();
  EXPECT_EQ(lib.isolateOf(thread), isolate) << "still alive";
}

TEST_F(LibraryAbi, NullAndUnknownHandlesAreRefused) {
  EXPECT_EQ(lib.createIsolate(nullptr, nullptr, nullptr), KORVANE_INVALID_ARGUMENT);
  korvane_isolatethread_t* t = nullptr;
  EXPECT_EQ(lib.attachThread(nullptr, &t), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(lib.attachThread(isolate, nullptr), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(lib.currentThread(nullptr), nullptr);
  EXPECT_EQ(lib.isolateOf(nullptr), nullptr);
  EXPECT_EQ(lib.detachThread(nullptr), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(lib.tearDown(nullptr), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(lib.detachAllAndTearDown(nullptr), KORVANE_INVALID_ARGUMENT);
  // Handles the library never gave out, and an isolate handle passed as a thread handle.
  for (uintptr_t bits : {uintptr_t(0x3), uintptr_t(0x7fff0), reinterpret_cast<uintptr_t>(isolate)}) {
    // These values must be looked up before anything is read through them, since the memory behind
    // them may not exist or may hold something else.
    auto* bogus = reinterpret_cast<korvane_isolatethread_t*>(bits);
    EXPECT_EQ(lib.isolateOf(bogus), nullptr);
    EXPECT_EQ(lib.detachThread(bogus), KORVANE_INVALID_ARGUMENT);
    EXPECT_EQ(compileSync(bogus, "1", "a->b", ""), std::make_pair(0, kNotAttached));
  }
}

// The callback type has no parameter for user data, so what it sees goes into globals. Each test
// sets the counter to 0 before relying on it.
int callbackCalls = 0;
void countingCallback(int32_t, char*) {
  ++callbackCalls;
}

TEST_F(LibraryAbi, NullRecordCallbackOrThreadDoesNothing) {
  CompilationResult record;
  // The fill pattern makes any write visible: with a null thread even the success flag must stay
  // as it was.
  std::memset(&record, 0xAB, sizeof record);
  CompilationResult untouched = record;
  lib.compileSync(nullptr, "1", "a->b", "", &record);
  EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
  lib.compileSync(thread, "1", "a->b", "", nullptr);
  lib.freeCompilationResult(thread, nullptr);
  lib.freeCompilationResult(nullptr, &record); // would free a garbage pointer if it did anything

  callbackCalls = 0;
  lib.compile(nullptr, "1", "a->b", "", countingCallback);
  lib.compile(thread, "1", "a->b", "", nullptr);
  EXPECT_EQ(callbackCalls, 0);
}

// The three inputs are plain C strings so that a row can pass null for each of them.
struct TextCase {
  const char* script;
  const char* mappings;
  const char* inputs;
  std::string message;
};

// The test framework finds this function by the argument's type and uses it to describe a failing
// row. A null list is replaced by a text because it cannot be printed as a string.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << "mappings " << ::testing::PrintToString(c.mappings != nullptr ? c.mappings : "<null>");
}

// LibraryAbi is already a test class, so only the parameter interface is added to it.
class LibraryAbiFailures : public LibraryAbi, public ::testing::WithParamInterface<TextCase> {};

int lastFlag = -1;
std::string lastText;
std::thread::id callbackThread;
// The text is copied during the call, so the test does not rely on the pointer afterwards.
void recordingCallback(int32_t success, char* text) {
  ++callbackCalls;
  lastFlag = success;
  lastText = text;
  callbackThread = std::this_thread::get_id();
}

TEST_P(LibraryAbiFailures, ReachTheHostAsAFailureWithTheirMessage) {
  const TextCase& c = GetParam();
  // Both entry points get the same input and must report the same message, one through the record
  // and one through the callback.
  EXPECT_EQ(compileSync(thread, c.script, c.mappings, c.inputs), std::make_pair(0, c.message));

  callbackCalls = 0;
  lib.compile(thread, c.script, c.mappings, c.inputs, recordingCallback);
  EXPECT_EQ(callbackCalls, 1);
  EXPECT_EQ(lastFlag, 0);
  EXPECT_EQ(lastText, c.message);
  // The callback has run on the calling thread before compile returns, which is why the plain
  // globals need no lock.
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

// The message quotes only the entry that failed. The list is split at commas without trimming, so
// the second entry of "zr::Core::upper -> toUpper, zr::Core::lower" comes back with its leading
// space. An empty list and the gap in "a->b,,c->d" both give an empty quote, and "a->b->c" fails
// for its second arrow.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryAbiFailures,
    ::testing::Values(TextCase{nullptr, "a->b", "", "The script must not be a null pointer."},
                      TextCase{"1", nullptr, "", "The mapping list must not be a null pointer."},
                      TextCase{"1", "a->b", nullptr, "The input list must not be a null pointer."},
                      TextCase{"1", "", "", kMappingSyntax + "\"."},
                      TextCase{"1", "zr::Core::upper -> toUpper, zr::Core::lower", "",
                               kMappingSyntax + " zr::Core::lower\"."},
                      TextCase{"1", "a->b->c", "", kMappingSyntax + "a->b->c\"."},
                      TextCase{"1", "a->b,,c->d", "", kMappingSyntax + "\"."},
                      // The mapping list is checked before the script is parsed and the input list read.
                      TextCase{"this is { not Korvane", ",a->b", nullptr, kMappingSyntax + "\"."},
                      // Malformed UTF-8 arrives as U+FFFD; other characters come back as they went in.
                      TextCase{"1", "caf\xC3\xA9 \xFF", "", kMappingSyntax + "caf\xC3\xA9 \xEF\xBF\xBD\"."}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::to_string(info.index); });

// Consecutive calls of one thread, each with its own lists: a list equal to the previous call's,
// one that differs, a malformed one and the first one again all read as written.
TEST_F(LibraryAbi, EveryCallOfAThreadReadsItsOwnLists) {
  struct Call {
    const char* script;
    const char* mappings;
    const char* inputs;
    std::pair<int32_t, std::string> outcome;
  };
  // Positions are offsets from 0 with the end excluded. The script upper("a") has 10 characters:
  // the name covers 0-5 and the quoted string 6-9.
  const std::string upperA = R"([":apply", "0-10", [":ref", "0-5", "toUpper"], [":str", "6-9", "a"]])";
  // Each row changes one thing from its neighbours. A new target must show in the output, a list
  // without upper must forbid it, and the malformed list must not spoil the good one after it. The
  // last three rows do the same with the input list.
  const Call calls[] = {
      {"upper(\"a\")", "zr::Core::upper -> toUpper", "", {1, upperA}},
      {"upper(\"a\")", "zr::Core::upper -> toUpper", "", {1, upperA}},
      {"upper(\"a\")",
       "zr::Core::upper -> UP",
       "",
       {1, R"([":apply", "0-10", [":ref", "0-5", "UP"], [":str", "6-9", "a"]])"}},
      {"upper(\"a\")",
       "zr::Core::lower -> toLower",
       "",
       {0, "Function `upper` is not allowed. Error at location 0-5"}},
      {"upper(\"a\")", "zr::Core::upper", "", {0, kMappingSyntax + "zr::Core::upper\"."}},
      {"upper(\"a\")", "zr::Core::upper -> toUpper", "", {1, upperA}},
      {"payload", "a->b", "payload", {1, R"([":ref", "0-7", "payload"])"}},
      {"payload", "a->b", "other", {0, "Unable to resolve reference of: `payload`."}},
      {"payload", "a->b", "payload", {1, R"([":ref", "0-7", "payload"])"}},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.script) + " | " + c.mappings + " | " + c.inputs);
    EXPECT_EQ(compileSync(thread, c.script, c.mappings, c.inputs), c.outcome);
  }
}

TEST_F(LibraryAbi, TheRecordIsWrittenOnlyWhereItsLayoutSays) {
  // The 24 bytes are the flag at 0, padding at 4, the error pointer at 8 and the result pointer at
  // 16. Hosts written in other languages may rely on these offsets, so the fields are read by
  // position below.
  static_assert(sizeof(CompilationResult) == 24);
  unsigned char bytes[sizeof(CompilationResult)];
  std::memset(bytes, 0xAB, sizeof bytes);
  auto* record = reinterpret_cast<CompilationResult*>(bytes);
  // "oops" has no arrow, so this is a failure: only the flag and the error pointer may be written.
  lib.compileSync(thread, "1", "oops", "", record);

  int32_t success;
  std::memcpy(&success, bytes + 0, 4);
  EXPECT_EQ(success, 0);
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(bytes[i], 0xAB) << "padding byte " << i;
  char* error;
  std::memcpy(&error, bytes + 8, 8);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error), kMappingSyntax + "oops\".");
  for (int i = 16; i < 24; ++i)
    EXPECT_EQ(bytes[i], 0xAB) << "result byte " << i;
  // The result field still holds the fill pattern, so this also shows that a failed record has
  // only its error released.
  lib.freeCompilationResult(thread, record);
}

TEST_F(LibraryAbi, FreeingReleasesTheFieldTheFlagNames) {
  // The address of a local variable stands in the field that must be left alone; passing it to
  // free would be an error the allocator or a sanitizer can catch.
  char notOnTheHeap = 0;
  // The fields are flag, error, result: with flag 1 the heap block is the result, and in the
  // failure record it is the error.
  CompilationResult success{1, &notOnTheHeap, static_cast<char*>(std::malloc(8))};
  lib.freeCompilationResult(thread, &success);
  CompilationResult failure{0, static_cast<char*>(std::malloc(8)), &notOnTheHeap};
  lib.freeCompilationResult(thread, &failure);
  EXPECT_EQ(failure.result, &notOnTheHeap) << "nothing is written into the record";
}

TEST_F(LibraryAbi, ARecordMayBeReleasedAfterItsContextWasTornDown) {
  CompilationResult record{};
  lib.compileSync(thread, "1", "x", "", &record);
  // Plain tear-down succeeds because the calling thread is the only one attached.
  ASSERT_EQ(lib.tearDown(thread), KORVANE_OK);
  isolate = nullptr;
  // The handle is no longer valid here but the release must still work, unlike with a null handle,
  // which does nothing.
  lib.freeCompilationResult(thread, &record); // a leak here shows under the leak checker
}

// These globals carry the handle and the library into the callback and its findings back out. They
// are set before compile is called.
korvane_isolatethread_t* callbackHandle = nullptr;
std::string nestedError;
int tearDownFromCallback = -1;
const KorvaneLibrary* callbackLibrary = nullptr;

void nestingCallback(int32_t, char*) {
  // The callback runs outside the library: it may compile again, and tear the context down.
  CompilationResult record{};
  // The nested call uses the same handle while the outer compile has not yet returned.
  callbackLibrary->compileSync(callbackHandle, "1", "nested", "", &record);
  nestedError = record.success == 0 && record.error != nullptr ? record.error : "";
  callbackLibrary->freeCompilationResult(callbackHandle, &record);
  // Must come last, since the handle is dead afterwards. Success means that the outer compile no
  // longer counts as a running call once its callback has started.
  tearDownFromCallback = callbackLibrary->tearDown(callbackHandle);
}

TEST_F(LibraryAbi, TheCallbackMayCallTheLibraryAgainAndTearTheContextDown) {
  callbackHandle = thread;
  callbackLibrary = &lib;
  lib.compile(thread, "1", "bad", "", nestingCallback);
  EXPECT_EQ(nestedError, kMappingSyntax + "nested\".");
  EXPECT_EQ(tearDownFromCallback, KORVANE_OK);
  // The outer compile has also returned normally, although its context vanished during the
  // callback.
  EXPECT_EQ(lib.isolateOf(thread), nullptr);
  isolate = nullptr;
}

TEST_F(LibraryAbi, ThreadsCompileAtTheSameTime) {
  constexpr int kThreads = 4;
  constexpr int kRequests = 25;
  // Counts from all workers, so it has to be atomic.
  std::atomic<int> completed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      korvane_isolatethread_t* own = nullptr;
      ASSERT_EQ(lib.attachThread(isolate, &own), KORVANE_OK);
      for (int i = 0; i < kRequests; ++i) {
        const auto outcome = compileSync(own, "payload.a", "zr::Core::upper -> toUpper", "payload");
        // Success and failure both count; what matters is that every call finishes with a valid
        // flag and some text.
        if (outcome.first == 0 || outcome.first == 1)
          ++completed;
        EXPECT_NE(outcome.second, "<null>");
        // Alternates a failing call with the one above, so that the threads switch between both
        // paths while the others run.
        EXPECT_EQ(compileSync(own, "1", "f", "").second, kMappingSyntax + "f\".");
      }
      // Each worker has to detach, or the plain tear-down at the end would report a busy context.
      EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
    });
  }
  for (auto& t : threads)
    t.join();
  // 4 threads with 25 requests each make 100.
  EXPECT_EQ(completed.load(), kThreads * kRequests);
  EXPECT_EQ(lib.tearDown(thread), KORVANE_OK);
  isolate = nullptr;
}

// A thread calling again with the handle that served it last is not checked under the lock; the
// handle must still be refused as soon as it is detached or its context torn down, even from
// another thread, and a new context (which may reuse the old one's memory) does not revive it.
TEST_F(LibraryAbi, AHandleThatServedCallsIsRefusedOnceDetachedOrTornDown) {
  const std::string served = kMappingSyntax + "f\".";
  std::thread([&] {
    korvane_isolatethread_t* own = nullptr;
    ASSERT_EQ(lib.attachThread(isolate, &own), KORVANE_OK);
    EXPECT_EQ(compileSync(own, "1", "f", "").second, served);
    ASSERT_EQ(lib.detachThread(own), KORVANE_OK);
    // The handle was the last one to serve this very thread, and the refusal must come on the
    // first call after detaching.
    EXPECT_EQ(compileSync(own, "1", "f", ""), std::make_pair(0, kNotAttached));
    korvane_isolatethread_t* again = nullptr;
    ASSERT_EQ(lib.attachThread(isolate, &again), KORVANE_OK);
    EXPECT_NE(again, own);
    EXPECT_EQ(compileSync(again, "1", "f", "").second, served);
    // Attaching again gives a different handle and does not bring the old one back, even after the
    // new one has served a call.
    EXPECT_EQ(compileSync(own, "1", "f", ""), std::make_pair(0, kNotAttached));
  }).join();

  // Workers call in a loop while this thread tears the context down under them.
  constexpr int kThreads = 4;
  std::atomic<int> ready{0};
  std::atomic<bool> recreated{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      korvane_isolatethread_t* own = nullptr;
      ASSERT_EQ(lib.attachThread(isolate, &own), KORVANE_OK);
      // This first call makes the handle the one that served the thread last, before the main
      // thread starts tearing down.
      EXPECT_EQ(compileSync(own, "1", "f", "").second, served);
      ++ready;
      std::pair<int32_t, std::string> outcome;
      do {
        // A pause between calls leaves moments with no call running, when tear-down succeeds.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        // The loop ends at the first reply that differs, which must be the refusal and not some
        // other failure.
        outcome = compileSync(own, "1", "f", "");
      } while (outcome.second == served);
      EXPECT_EQ(outcome, std::make_pair(0, kNotAttached));
      // Waits for the new context so that the old handle is also tried while a live one exists.
      while (!recreated)
        std::this_thread::yield();
      EXPECT_EQ(compileSync(own, "1", "f", ""), std::make_pair(0, kNotAttached));
    });
  }
  // All workers must have attached first; a late one would find its context gone. From here on
  // they no longer read isolate, so the main thread may change it.
  while (ready < kThreads)
    std::this_thread::yield();
  int result;
  // Busy means that a call was running at that moment, so the attempt is repeated. Any other
  // result ends the loop and is checked below.
  while ((result = lib.detachAllAndTearDown(thread)) == KORVANE_CONTEXT_BUSY)
    std::this_thread::yield();
  EXPECT_EQ(result, KORVANE_OK);
  // Cleared before the new context is made, so that TearDown does not use the dead one if creation
  // fails.
  isolate = nullptr;
  ASSERT_EQ(lib.createIsolate(nullptr, &isolate, &thread), KORVANE_OK);
  // Set only after creation has finished, as it releases the workers for their last check.
  recreated = true;
  for (auto& w : workers)
    w.join();
  EXPECT_EQ(compileSync(thread, "1", "f", "").second, served);
}

} // namespace
} // namespace korvane::test

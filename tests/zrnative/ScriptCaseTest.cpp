// The script-level cases of tests/data/scripts, each run through the built shared library the way a
// host runs it: with compileSync and with compile, on one runtime context shared by the suite.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "KorvaneLibrary.h"
#include "ScriptCases.h"
#include "ScriptDumps.h"
#include "TestSupport.h"
#include "utils/ThreadStack.h"

namespace korvane::test {

void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.label();
}

namespace {

struct Outcome {
  int32_t success = -1;
  std::string text;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.success == 1   ? "success "
          : o.success == 0 ? "failure "
                           : "flag " + std::to_string(o.success) + " ")
      << ::testing::PrintToString(o.text);
}

Outcome expectedOutcome(const ScriptCase& c) {
  return {c.expectSuccess ? 1 : 0, c.expected};
}

Outcome compileSync(const KorvaneLibrary& lib, korvane_isolatethread_t* thread, const ScriptCase& c) {
  CompilationResult record{};
  record.success = -1;
  lib.compileSync(thread, c.script.c_str(), c.mappings.c_str(), c.inputs.c_str(), &record);
  const char* text = record.success == 1 ? record.result : record.error;
  Outcome outcome{record.success, text != nullptr ? text : "<null>"};
  lib.freeCompilationResult(thread, &record);
  return outcome;
}

thread_local std::vector<Outcome>* callbackOutcomes = nullptr;
void recordOutcome(int32_t success, char* text) {
  callbackOutcomes->push_back({success, text != nullptr ? text : "<null>"});
}

// The outcomes of compile: the callback must run exactly once, on the calling thread.
Outcome compileWithCallback(const KorvaneLibrary& lib, korvane_isolatethread_t* thread, const ScriptCase& c) {
  std::vector<Outcome> outcomes;
  callbackOutcomes = &outcomes;
  lib.compile(thread, c.script.c_str(), c.mappings.c_str(), c.inputs.c_str(), recordOutcome);
  callbackOutcomes = nullptr;
  if (outcomes.size() != 1)
    return {-1, "the callback ran " + std::to_string(outcomes.size()) + " times"};
  return outcomes.front();
}

// One runtime context for the whole suite, as a host keeps one for its life.
class RuntimeContextFixture {
 public:
  static const KorvaneLibrary& lib() { return KorvaneLibrary::get(); }
  static korvane_isolate_t* isolate() {
    static korvane_isolate_t* created = []() -> korvane_isolate_t* {
      korvane_isolate_t* isolate = nullptr;
      korvane_isolatethread_t* thread = nullptr;
      if (!lib().loaded() || lib().createIsolate(nullptr, &isolate, &thread) != KORVANE_OK)
        return nullptr;
      return isolate;
    }();
    return created;
  }
  // The calling thread's handle, attaching it when needed.
  static korvane_isolatethread_t* thread() {
    korvane_isolatethread_t* handle = nullptr;
    if (isolate() != nullptr && lib().attachThread(isolate(), &handle) != KORVANE_OK)
      return nullptr;
    return handle;
  }
};

// The reader itself: a malformed case is reported, never silently dropped, and escapes decode.
TEST(ScriptCaseFiles, MalformedCasesAreReportedAndEscapesDecoded) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvane-cases-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "sample.case") << "about\n@@ case good\n@@ script escaped\na\\t\\x41\\u{e9}\n\n"
                                        "@@ mappings\n,\n@@ inputs\n@@ qxl\n[]\n\n"
                                        "@@ case no-outcome\n@@ script\n1\n@@ mappings\n@@ inputs\n"
                                        "@@ case good\n@@ script\n@@ mappings\n@@ inputs\n@@ error\nx\n";
  const ScriptCaseFiles files = loadScriptCases(dir.string());
  std::filesystem::remove_all(dir);
  ASSERT_EQ(files.cases.size(), 2u);
  EXPECT_EQ(files.cases[0].script, "a\tA\xC3\xA9");
  EXPECT_EQ(files.cases[0].mappings, ",");
  EXPECT_EQ(files.cases[0].inputs, "");
  EXPECT_TRUE(files.cases[0].expectSuccess);
  EXPECT_EQ(files.problems, (std::vector<std::string>{
                                "sample.case:12: case no-outcome needs exactly one of 'qxl' and 'error'",
                                "sample.case:17: a second case named good"}));
}

// Dump sections: the three kinds with their phases, in file order, and the markers that are none.
TEST(ScriptCaseFiles, DumpSectionsAreReadInFileOrder) {
  const ScriptCaseFiles files =
      parseScriptCases("dumps", "@@ case c\n@@ script\n1\n@@ mappings\n,\n@@ inputs\n"
                                "@@ qxl\nq\n"
                                "@@ dump scopes after ScopeGraphPhase\ns1\ns2\n\n\n"
                                "@@ dump type T after ScopeGraphPhase escaped\n\\tt\n"
                                "@@ dump tree after ParsingPhase\n"
                                "@@ dump tree ParsingPhase\n"
                                "@@ dump type after ParsingPhase\n"
                                "@@ dump tree after ParsingPhase\n");
  ASSERT_EQ(files.cases.size(), 1u);
  const std::vector<ScriptDump>& dumps = files.cases[0].dumps;
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0].label(), "scopes after ScopeGraphPhase");
  EXPECT_EQ(dumps[0].expected, "s1\ns2");
  EXPECT_EQ(dumps[1].label(), "type T after ScopeGraphPhase");
  EXPECT_EQ(dumps[1].subject, "T");
  EXPECT_EQ(dumps[1].expected, "\tt");
  EXPECT_EQ(dumps[2].label(), "tree after ParsingPhase");
  EXPECT_EQ(dumps[2].expected, "");
  const std::string form = "a dump section reads 'dump tree after PHASE', 'dump scopes after PHASE' or "
                           "'dump type NAME after PHASE'";
  EXPECT_EQ(files.problems,
            (std::vector<std::string>{"dumps.case:17: " + form, "dumps.case:18: " + form,
                                      "dumps.case:19: a second 'dump tree after ParsingPhase' "
                                      "section"}));
}

// The rewrite writes anew only the sections whose text changed, and what it writes reads back as
// the new text, in the plain form where that holds it and escaped where not.
TEST(ScriptCaseFiles, TheRewriteChangesOnlyWhatDiffersAndReadsBack) {
  const std::string file =
      "About these cases.\n\n"
      "@@ case a\nWhat a shows.\n@@ script\npayload\n@@ mappings\n,\n@@ inputs\npayload\n"
      "@@ qxl\nold\nqxl\n\n"
      "@@ case b\n@@ script\nx\n@@ mappings\n,\n@@ inputs\n@@ error escaped\nbad\\x21\n"
      "@@ dump tree after ParsingPhase\nDocumentNode\n  x\n\n";
  const ScriptCaseFiles read = parseScriptCases("f", file);
  ASSERT_TRUE(read.problems.empty()) << ::testing::PrintToString(read.problems);
  ASSERT_EQ(read.cases.size(), 2u);
  const std::vector<const ScriptCase*> cases{&read.cases[0], &read.cases[1]};
  const CaseOutput sameA{true, "old\nqxl", {}};
  const CaseOutput sameB{false, "bad!", {"DocumentNode\n  x"}};

  // Nothing changed: the very bytes, also without a line feed at the end.
  EXPECT_EQ(rewriteCaseFile(file, cases, {sameA, sameB}), file);
  const std::string unterminated = file.substr(0, file.size() - 2);
  const ScriptCaseFiles readUnterminated = parseScriptCases("f", unterminated);
  EXPECT_EQ(
      rewriteCaseFile(unterminated, {&readUnterminated.cases[0], &readUnterminated.cases[1]}, {sameA, sameB}),
      unterminated);

  // A success that became a failure, and a dump whose new text the plain form cannot hold.
  const std::string rewritten = rewriteCaseFile(
      file, cases, {CaseOutput{false, "now an error", {}}, CaseOutput{false, "bad!", {"\tDocumentNode\n"}}});
  EXPECT_EQ(rewritten, "About these cases.\n\n"
                       "@@ case a\nWhat a shows.\n@@ script\npayload\n@@ mappings\n,\n@@ inputs\npayload\n"
                       "@@ error\nnow an error\n\n"
                       "@@ case b\n@@ script\nx\n@@ mappings\n,\n@@ inputs\n@@ error escaped\nbad\\x21\n"
                       "@@ dump tree after ParsingPhase escaped\n\\tDocumentNode\\n\n\n");

  // Every text reads back as written, in either form it starts in.
  const std::vector<std::string> texts = {"",
                                          "plain",
                                          "two\nlines\n\nwith a blank one",
                                          "ends in a line feed\n",
                                          "\n",
                                          "\ttab and \r return",
                                          "@@ case reads as a marker",
                                          "line\n@@ qxl",
                                          "back\\slash \\n",
                                          "bad UTF-8 \xff\xc3",
                                          "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
                                          "\x7f\x01"};
  for (const std::string& text : texts) {
    for (bool escaped : {false, true}) {
      const std::string start = std::string("@@ case c\n@@ script\n1\n@@ mappings\n,\n@@ inputs\n@@ qxl") +
                                (escaped ? " escaped" : "") + "\nx\n";
      const ScriptCaseFiles before = parseScriptCases("t", start);
      ASSERT_EQ(before.cases.size(), 1u);
      const std::string after = rewriteCaseFile(start, {&before.cases[0]}, {CaseOutput{true, text, {}}});
      const ScriptCaseFiles again = parseScriptCases("t", after);
      ASSERT_EQ(again.cases.size(), 1u) << after;
      EXPECT_EQ(again.cases[0].expected, text) << after;
      EXPECT_EQ(again.cases[0].outcomePlace.escaped,
                escaped || text.find_first_of("\t\r\x7f\x01\xff") != std::string::npos ||
                    text.find("@@ ") != std::string::npos || (!text.empty() && text.back() == '\n'))
          << after;
    }
  }
}

TEST(ScriptCaseFiles, AreReadWithoutProblems) {
  const ScriptCaseFiles& files = scriptCases();
  EXPECT_TRUE(files.problems.empty()) << ::testing::PrintToString(files.problems);
  EXPECT_FALSE(files.cases.empty());
}

class ScriptCaseTest : public ::testing::TestWithParam<ScriptCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.loaded()) << lib.loadError;
    ASSERT_NE(thread, nullptr) << "no runtime context";
  }
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  korvane_isolatethread_t* thread = RuntimeContextFixture::thread();
};

TEST_P(ScriptCaseTest, CompilesToTheExpectedOutcome) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(compileSync(lib, thread, c), expectedOutcome(c)) << "compileSync";
  EXPECT_EQ(compileWithCallback(lib, thread, c), expectedOutcome(c)) << "compile";
  if (c.dumps.empty())
    return;
  const std::vector<std::string> dumps = scriptDumps(c);
  for (size_t i = 0; i < c.dumps.size(); ++i)
    EXPECT_EQ(dumps[i], c.dumps[i].expected) << "dump " << c.dumps[i].label();
}

std::string testName(const ::testing::TestParamInfo<ScriptCase>& info) {
  std::string name = info.param.file + "_" + info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptCaseTest, ::testing::ValuesIn(scriptCases().cases), testName);

// The names a dump section may give are those the phases of the script chain answer, in run order.
TEST(ScriptDumps, NameThePhasesOfTheScriptChainInRunOrder) {
  EXPECT_EQ(scriptPhaseNames(), (std::vector<std::string>{"ParsingPhase",
                                                          "ParsingValidations",
                                                          "ParsingAnnotationProcessorPhase",
                                                          "VersionCheckerPhase",
                                                          "FunctionAggregationPhase",
                                                          "CompilationTransformations",
                                                          "DummyScopesNavigatorPhases",
                                                          "CanonicalAnnotationProcessorPhase",
                                                          "ImplicitFunctionTransformer",
                                                          "ScopeGraphPhase",
                                                          "ForwardReferenceValidationPhase",
                                                          "TypeParameterCheckerPhase",
                                                          "MaterializeVariableMarkerPhase",
                                                          "StreamingCapableVariableMarkerPhase",
                                                          "TailRecursiveMarkerPhase",
                                                          "AnnotationArgumentNodeDefaultValuePhase",
                                                          "AnnotationProcessingPhase",
                                                          "LanguageLevelVersionCheckPhase",
                                                          "AccessCheckPhase",
                                                          "TypeSelectorValidation"}));
}

// A dump the request cannot give says why: its phase never ran (the chain stopped at an error), it
// names no phase, the phase has no scope graph yet, the name is no type.
TEST(ScriptDumps, SayWhyTheyAreMissing) {
  ScriptCase c;
  c.mappings = ",";
  const auto dump = [](ScriptDump::Kind kind, std::string subject, std::string phase) {
    ScriptDump d;
    d.kind = kind;
    d.subject = std::move(subject);
    d.phase = std::move(phase);
    return d;
  };
  c.script = "nowhere";
  c.dumps = {
      dump(ScriptDump::Kind::Tree, "", "AccessCheckPhase"), dump(ScriptDump::Kind::Tree, "", "Nothing"),
      dump(ScriptDump::Kind::Scopes, "", "FunctionAggregationPhase"),
      dump(ScriptDump::Kind::Type, "T", "ScopeGraphPhase"), dump(ScriptDump::Kind::Tree, "", "ParsingPhase")};
  std::string names;
  for (const std::string& name : scriptPhaseNames())
    names += " " + name;
  EXPECT_EQ(scriptDumps(c),
            (std::vector<std::string>{
                "the chain stopped before AccessCheckPhase",
                "no phase of the script chain is named Nothing; they are:" + names,
                "no scope graph stands for the tree after this phase",
                "no type named T",
                "DocumentNode@0-7\n  HeaderNode@?\n    VersionDirective@?+injected\n      VersionMajor@?\n"
                "      VersionMinor@?\n  VariableReferenceNode@0-7\n    NameIdentifier:nowhere@0-7",
            }));
}

// The stack a host thread may give a compile: 512 KiB. Unoptimised and sanitizer builds have larger
// frames, so they get more.
#ifndef KORVANE_LARGE_FRAMES
constexpr size_t kHostStack = 512 * 1024;
#else
constexpr size_t kHostStack = 8 * 1024 * 1024;
#endif

// `s` written `n` times, and the two texts a script too deep for the library fails with.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}
const std::string tooDeep = "The script is nested too deeply to compile.";
const std::string tooDeepTree = "The script is nested too deeply to compile: its syntax tree is deeper than ";

// Scripts too deep for the library end in a failure that says so, on a host thread with a small
// stack; a script inside the limits compiles there.
TEST(DeepScripts, FailCleanlyOnASmallHostStack) {
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  ASSERT_TRUE(lib.loaded()) << lib.loadError;
  const std::vector<std::pair<ScriptCase, Outcome>> cases = {
      {{"deep", "parentheses", repeat("(", 100'000) + "1" + repeat(")", 100'000), ",", "", false, ""},
       {0, tooDeep}},
      {{"deep", "arrays", repeat("[", 100'000) + "1" + repeat("]", 100'000), ",", "", false, ""},
       {0, tooDeep}},
      {{"deep", "objects", repeat("{a: ", 100'000) + "1" + repeat("}", 100'000), ",", "", false, ""},
       {0, tooDeep}},
      {{"deep", "selectors", "payload" + repeat(".a", 20'000), ",", "payload", false, ""}, {0, tooDeepTree}},
      {{"deep", "and-chain", "payload" + repeat(" and payload", 20'000), ",", "payload", false, ""},
       {0, tooDeepTree}},
      // Within the limits: the outcome starts with the outermost array.
      {{"deep", "shallow-enough", repeat("[", 40) + "1" + repeat("]", 40), ",", "", true, ""},
       {1, "[\":array\", \"0-81\", [\":array\", \"1-80\", "}},
      // One input read 20,000 times, and read in alternatives nested as deep as the tree may be.
      {{"deep", "many-reads", "[" + repeat("payload, ", 19'999) + "payload]", ",", "payload", true, ""},
       {1, "[\":array\", \"0-180000\", [\":ref\", \"1-8\", \"payload\"]"}},
      {{"deep", "nested-alternatives", repeat("if (payload) payload else ", 45) + "payload", ",", "payload",
        true, ""},
       {1, "[\":if\", "}},
  };
  runOnSmallStack(
      [&] {
        korvane_isolatethread_t* own = RuntimeContextFixture::thread();
        ASSERT_NE(own, nullptr);
        for (const auto& [c, expected] : cases) {
          const Outcome outcome = compileSync(lib, own, c);
          if (c.expectSuccess || expected.text == tooDeepTree) {
            EXPECT_EQ(outcome.success, expected.success) << c.label() << ": " << outcome.text;
            EXPECT_EQ(outcome.text.rfind(expected.text, 0), 0u) << c.label() << ": " << outcome.text;
          } else {
            EXPECT_EQ(outcome, expected) << c.label();
          }
        }
        EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
      },
      kHostStack);
}

// A fiber stack of 64 KiB (unoptimised builds get more, as their frames are larger).
#ifndef KORVANE_LARGE_FRAMES
constexpr size_t kFiberStack = 64 * 1024;
#else
constexpr size_t kFiberStack = 1024 * 1024;
#endif

// A host may compile on a stack that is not its thread's own (a coroutine or fiber): the guards then
// assume a small stack below the point where the compile starts, and a script far too deep for
// them fails as on a thread, on a 64 KiB fiber stack.
TEST(DeepScripts, FailCleanlyOnASmallFiberStack) {
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  ASSERT_TRUE(lib.loaded()) << lib.loadError;
  korvane_isolatethread_t* own = RuntimeContextFixture::thread();
  ASSERT_NE(own, nullptr);
  const std::vector<std::pair<std::string, std::string>> nestings = {
      {"(", ")"}, {"[", "]"}, {"{a: ", "}"}, {"f(", ")"}};
  for (const auto& [open, close] : nestings) {
    const ScriptCase c{
        "deep", "fiber " + open, repeat(open, 100'000) + "1" + repeat(close, 100'000), ",", "", false, ""};
    Outcome outcome;
    runOnFiberStack([&] { outcome = compileSync(lib, own, c); }, kFiberStack);
    EXPECT_EQ(outcome, (Outcome{0, tooDeep})) << open;
  }
}

// What the parser accepts, the depth check and the walkers after it accept too: the deepest nesting
// of each kind that parses goes through the whole pipeline, and a chain just within the tree's
// limit compiles (a chain is deep without nesting, so its limit is the depth check's own), on the
// small host stack.
TEST(DeepScripts, WhatTheParserAcceptsCompiles) {
#ifdef KORVANE_LARGE_FRAMES
  GTEST_SKIP() << "the stack figures are those of optimised frames";
#endif
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  ASSERT_TRUE(lib.loaded()) << lib.loadError;
  runOnSmallStack(
      [&] {
        korvane_isolatethread_t* own = RuntimeContextFixture::thread();
        ASSERT_NE(own, nullptr);
        auto compile = [&](const std::string& script) {
          return compileSync(lib, own, ScriptCase{"deep", "probe", script, ",", "payload", false, ""});
        };
        for (const auto& brackets : std::vector<std::pair<std::string, std::string>>{
                 {"(", ")"}, {"[", "]"}, {"{a: ", "}"}, {"[({a: ", "})]"}, {"payload[", "]"}}) {
          const std::string& open = brackets.first;
          const std::string& close = brackets.second;
          auto text = [&](int n) { return repeat(open, n) + "1" + repeat(close, n); };
          int low = 1, high = 100'000; // text(low) parses, text(high) does not
          while (high - low > 1) {
            const int mid = low + (high - low) / 2;
            (compile(text(mid)).text != tooDeep ? low : high) = mid;
          }
          // Compiled, or refused by the translator for what it is (objects have no QXL form), never
          // for its depth.
          const Outcome deepest = compile(text(low));
          EXPECT_TRUE(deepest.success == 1 || deepest.text.rfind("Unable to compile: ", 0) == 0)
              << open << " x " << low << ": " << deepest.text.substr(0, 200);
        }
        const Outcome tooLong = compile("payload" + repeat(" and payload", 100'000));
        ASSERT_EQ(tooLong.text.rfind(tooDeepTree, 0), 0u) << tooLong.text;
        const int limit = std::stoi(tooLong.text.substr(tooDeepTree.size()));
        const Outcome withinLimit = compile("payload" + repeat(" and payload", limit - 8));
        EXPECT_EQ(withinLimit.success, 1) << "a chain of " << limit - 8 << ": " << withinLimit.text;
        EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
      },
      kHostStack);
}

// Types nest and selections chain to one limit: 256 levels of each, together, pass the type checks on
// a thread with the default 8 MiB stack (the script then fails only for its type directives, which
// QXL lacks); 100,000 levels of either fail with a nesting text on the small host stack.
TEST(DeepScripts, DeepTypesAndLongSelectionChains) {
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  ASSERT_TRUE(lib.loaded()) << lib.loadError;
  // `type T = {a: {a: ... Number}}` `depth` levels deep, and `type S = T.a.a...` `steps` long.
  auto script = [](int depth, int steps) {
    return "type T = " + repeat("{a: ", depth) + "Number" + repeat("}", depth) + "\ntype S = T" +
           repeat(".a", steps) + "\n---\n1";
  };
  const std::string typesTooDeep = "The types of the script are nested too deeply to compile.";
  const std::string directives = "Directives are not supported in Ismeral Expression Language.";
  struct Case {
    const char* what;
    std::string script;
    size_t stack;
    std::vector<std::string> expected; // the failure text starts with one of these
  };
  const Case cases[] = {
      {"256 levels, 256 steps", script(256, 256), 8 * 1024 * 1024, {directives}},
      {"256 levels, 1 step", script(256, 1), 8 * 1024 * 1024, {directives}},
      {"100,000 levels", script(100'000, 1), kHostStack, {tooDeep, tooDeepTree, typesTooDeep}},
      {"100,000 steps", script(1, 100'000), kHostStack, {tooDeep, tooDeepTree, typesTooDeep}},
      {"100,000 levels, 100,000 steps",
       script(100'000, 100'000),
       kHostStack,
       {tooDeep, tooDeepTree, typesTooDeep}},
  };
  for (const Case& c : cases) {
    Outcome outcome;
    runOnSmallStack(
        [&] {
          korvane_isolatethread_t* own = RuntimeContextFixture::thread();
          ASSERT_NE(own, nullptr);
          outcome = compileSync(lib, own, ScriptCase{"deep", c.what, c.script, ",", "", false, ""});
          EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
        },
        c.stack);
    EXPECT_EQ(outcome.success, 0) << c.what;
    EXPECT_TRUE(std::any_of(c.expected.begin(), c.expected.end(),
                            [&](const std::string& e) { return outcome.text.rfind(e, 0) == 0; }))
        << c.what << ": " << outcome.text.substr(0, 300);
  }
}

// Eight host threads, each with its own handle on one new context, compile every case in a different
// order, so that they also race to load the modules the cases import; each thread must get exactly
// what one thread alone gets.
TEST(ScriptCasesConcurrently, EightThreadsGetWhatOneThreadGets) {
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  ASSERT_TRUE(lib.loaded()) << lib.loadError;
  const std::vector<ScriptCase>& cases = scriptCases().cases;
  ASSERT_FALSE(cases.empty());

  std::vector<Outcome> alone;
  std::thread([&] {
    korvane_isolatethread_t* own = RuntimeContextFixture::thread();
    ASSERT_NE(own, nullptr);
    for (const ScriptCase& c : cases)
      alone.push_back(compileSync(lib, own, c));
    EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
  }).join();
  ASSERT_EQ(alone.size(), cases.size());

  korvane_isolate_t* fresh = nullptr;
  korvane_isolatethread_t* creator = nullptr;
  ASSERT_EQ(lib.createIsolate(nullptr, &fresh, &creator), KORVANE_OK);

  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  std::vector<std::vector<Outcome>> seen(kThreads, std::vector<Outcome>(cases.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      korvane_isolatethread_t* own = nullptr;
      ASSERT_EQ(lib.attachThread(fresh, &own), KORVANE_OK);
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts at another case and alternates the two entry points.
        for (size_t k = 0; k < cases.size(); ++k) {
          const size_t i = (k + static_cast<size_t>(t) * cases.size() / kThreads) % cases.size();
          Outcome o = (k + t + round) % 2 == 0 ? compileSync(lib, own, cases[i])
                                               : compileWithCallback(lib, own, cases[i]);
          if (round > 0 && !(o == seen[t][i]))
            o = {-1, "changed between rounds: " + o.text};
          seen[t][i] = std::move(o);
        }
      }
      EXPECT_EQ(lib.detachThread(own), KORVANE_OK);
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(lib.detachAllAndTearDown(creator), KORVANE_OK);
  for (int t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(seen[t][i], alone[i]) << "thread " << t << ", " << cases[i].label();
}

} // namespace

int updateScriptCases() {
  const ScriptCaseFiles& files = scriptCases();
  if (!files.problems.empty()) {
    for (const std::string& problem : files.problems)
      std::cerr << problem << "\n";
    std::cerr << "update-cases: the case files have problems; nothing was rewritten\n";
    return 1;
  }
  const KorvaneLibrary& lib = RuntimeContextFixture::lib();
  korvane_isolatethread_t* thread = RuntimeContextFixture::thread();
  if (!lib.loaded() || thread == nullptr) {
    std::cerr << "update-cases: the shared library did not load: " << lib.loadError << "\n";
    return 1;
  }
  std::map<std::string, std::pair<std::vector<const ScriptCase*>, std::vector<CaseOutput>>> byFile;
  for (const ScriptCase& c : files.cases) {
    const Outcome outcome = compileSync(lib, thread, c);
    if (outcome.success != 0 && outcome.success != 1) {
      std::cerr << "update-cases: " << c.label() << " gave no outcome: " << outcome.text << "\n";
      return 1;
    }
    auto& [cases, outputs] = byFile[c.file];
    cases.push_back(&c);
    outputs.push_back(CaseOutput{outcome.success == 1, outcome.text,
                                 c.dumps.empty() ? std::vector<std::string>{} : scriptDumps(c)});
  }
  int rewritten = 0;
  for (const auto& [file, found] : byFile) {
    const std::filesystem::path path = std::filesystem::path(files.directory) / (file + ".case");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string before = bytes.str();
    const std::string after = rewriteCaseFile(before, found.first, found.second);
    if (after == before)
      continue;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << after;
    std::cout << "rewrote " << path.string() << "\n";
    ++rewritten;
  }
  std::cout << "update-cases: " << files.cases.size() << " cases, " << rewritten << " files rewritten\n";
  return 0;
}

} // namespace korvane::test

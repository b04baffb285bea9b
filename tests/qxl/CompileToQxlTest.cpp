// The compile driver between the pipeline and the translator, on a runtime context whose module
// manager reads the small line language of the module tests (ModuleTestSupport.h) in place of the
// grammar: the request's context, its implicit inputs, the collector turned into the failure, and
// the translation of the accepted tree. Whole scripts in the real language are the script cases'
// business (tests/data/scripts).
#include "parser/phase/ModuleTestSupport.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"

namespace korvane::qxl {
namespace {

using parser::phase::ModuleManagerSetup;
using parser::phase::RuntimeContext;

// The installer receives nothing but the context, so the setup reaches it through this pointer. It
// must be set before the installer runs, which dereferences it.
const ModuleManagerSetup* currentSetup = nullptr;
void installTestManager(RuntimeContext& context) {
  installModuleManager(context, *currentSetup);
}

// A compile result reduced to what the tests compare. The flag takes part in the equality, so a
// failure never equals a success with the same text.
struct Outcome {
  bool success;
  std::vector<std::string> texts; // the QXL text, or every error's message in order

  bool operator==(const Outcome&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints the texts when a comparison fails.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.success ? "success " : "failure ") << ::testing::PrintToString(o.texts);
}

// Each test gets its own modules and its own runtime context; all compiles within a test share
// that context, as requests do.
class CompileToQxl : public parser::phase::test::ModuleLoadingFixture {
 protected:
  void SetUp() override {
    module("zr/Core.zrl", "var core = 1");
    module("zr/A.zrl", "var a = 1");
    module("zr/Broken.zrl", "var b = nowhere");
    setup_ = setup();
    // Points at the member and not at a temporary, so the setup lives as long as the fixture.
    currentSetup = &setup_;
    context_ = std::make_unique<RuntimeContext>(&installTestManager);
  }

  Outcome compile(const std::string& script, const std::string& mappings, const std::string& inputs) {
    // The arena ends with this call. The texts are converted to std::string before that, so an
    // Outcome refers to nothing of the request.
    utils::Arena requestArena;
    const IsmeralCompilationResult result = getIsmeralCompilationResult(
        *context_, requestArena, script.c_str(), mappings.c_str(), inputs.c_str());
    if (result.success())
      return {true, {test::u8(result.qxlExpression())}};
    Outcome failure{false, {}};
    // Only the messages are kept; locations are left out of the comparison.
    for (const CompilationError& e : result.errors())
      failure.texts.push_back(test::u8(e.message));
    return failure;
  }

  // Declared before context_ and so destroyed after it.
  ModuleManagerSetup setup_;
  std::unique_ptr<RuntimeContext> context_;
};

// The blanks around payload in the list do not belong to the name. The range 4-11 counts in the
// script as written: "---" and its newline take 4 characters, payload takes 7.
TEST_F(CompileToQxl, AnInputOfTheListIsAReferenceAndItsInjectedDirectivePassesTheHeaderCheck) {
  EXPECT_EQ(compile("---\npayload", ",", " payload , attributes"),
            (Outcome{true, {R"([":ref", "4-11", "payload"])"}}));
  // Without the input the name does not resolve: the pipeline's error, without snippet.
  EXPECT_EQ(compile("---\npayload", ",", "other"),
            (Outcome{false, {"Unable to resolve reference of: `payload`."}}));
}

TEST_F(CompileToQxl, EveryErrorOfTheCollectorInRecordingOrder) {
  EXPECT_EQ(
      compile("var x = first\nvar y = second\n---\n1", ",", ""),
      (Outcome{false,
               {"Unable to resolve reference of: `first`.", "Unable to resolve reference of: `second`."}}));
}

// The script itself has no error; the message is about the name that zr/Broken.zrl uses.
TEST_F(CompileToQxl, AnErrorOfAnImportedModuleFailsTheScript) {
  const Outcome outcome = compile("import zr::Broken\n---\n1", ",", "");
  EXPECT_EQ(outcome, (Outcome{false, {"Unable to resolve reference of: `nowhere`."}}));
}

// No import directive is needed for a full name. Its 8 characters after the 4 of the header line
// give 4-12.
TEST_F(CompileToQxl, AQualifiedReferenceToAnotherModuleTranslatesAsWritten) {
  EXPECT_EQ(compile("---\nzr::A::a", ",", ""), (Outcome{true, {R"([":ref", "4-12", "zr::A::a"])"}}));
}

// The script passes the pipeline, so the failure comes from the translation. The message lists the
// two directives the script wrote, at 0-9 and 10-23, and not the input other that came with the
// request.
TEST_F(CompileToQxl, TheTranslatorsFailureIsTheOnlyError) {
  EXPECT_EQ(compile("var v = 1\ninput payload\n---\nv", ",", "other"),
            (Outcome{false,
                     {"Directives are not supported in Ismeral Expression Language. Invalid directives:\n"
                      "var. Invalid directive at location 0-9.\n"
                      "input. Invalid directive at location 10-23."}}));
}

TEST_F(CompileToQxl, ASyntaxErrorStopsThePipeline) {
  const Outcome outcome = compile("!error\n---\n1", ",", "");
  ASSERT_FALSE(outcome.success);
  ASSERT_EQ(outcome.texts.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check
  // that leaves the rest of the message open.
  EXPECT_EQ(outcome.texts[0].rfind("Invalid input '!'", 0), 0u) << outcome.texts[0];
}

TEST_F(CompileToQxl, RequestsLeaveNothingInTheSharedModuleManager) {
  // The first compile loads zr/A, so the counts below are taken with the cache already filled.
  // Without it the first round of the loop would change them.
  ASSERT_TRUE(compile("import zr::A\n---\nzr::A::a", ",", "payload").success);
  const size_t modules = context_->moduleManager()->cachedModuleCount();
  const size_t bytes = context_->moduleManager()->arenaBytes();
  // Each round has one success and one failure, as a failed request must not leave anything behind
  // either.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(compile("import zr::A\n---\nzr::A::a", ",", "payload").success);
    ASSERT_FALSE(compile("---\nnowhere::x", ",", "").success);
  }
  EXPECT_EQ(context_->moduleManager()->cachedModuleCount(), modules);
  EXPECT_EQ(context_->moduleManager()->arenaBytes(), bytes);
}

// A null installer leaves the context without a manager. The driver reports that as an ordinary
// failed result and not as an exception.
TEST(CompileToQxlWithoutGrammar, AContextWithoutModuleManagerIsAnInternalError) {
  RuntimeContext context(nullptr);
  utils::Arena requestArena;
  const IsmeralCompilationResult result = getIsmeralCompilationResult(context, requestArena, "1", ",", "");
  ASSERT_FALSE(result.success());
  EXPECT_EQ(result.errors().front().message,
            u"Internal compiler error: the runtime context has no module manager.");
}

} // namespace
} // namespace korvane::qxl

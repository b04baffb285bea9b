// The access check through the script chain, with the grammar and the standard library, over one
// in-memory module whose declarations carry the access annotations; and the permits rule on its own,
// for units that a script cannot be compiled as.
#include <string>
#include <vector>

#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "visibility/AccessCheckPhase.h"

namespace korvane::visibility::test {
namespace {

namespace ast = parser::ast;
namespace phase = parser::phase;
using phase::test::LibraryPipeline;

// Each declaration carries one form of annotation. For @Internal the forms are an empty permits
// list, no permits, a string instead of an array, two prefixes, and a list with an empty string.
// The warning annotations also stand on a variable, a type, a namespace and an annotation, so that
// every kind of reference has something to find.
constexpr const char* ACCESS_MODULE = R"(%zr 2.0
@Internal(permits = [])
fun closed() = 1
@Internal
fun unlisted() = 1
@Internal(permits = "zr::")
fun notAnArray() = 1
@Internal(permits = ["zr::", "pim::"])
fun zrOnly() = 1
@Internal(permits = ["x", ""])
fun everyone() = 1
@Experimental()
@Deprecated(since = "2.1.0", replacement = "fresh")
fun old() = 1
@Deprecated()
fun sinceless() = 1
@Deprecated(since = "2.2.0", replacement = "   ")
fun blankReplacement() = 1
@Experimental()
var limit = 10
@Experimental()
type Box = String
@Experimental()
ns exp http://example.com/
@Experimental()
annotation Marker(v: Number)
)";

// Built on first use and shared by all tests here, so the library is set up once. The messages
// belong to the pipeline, and a caller has to read them before the next compile.
LibraryPipeline& pipeline() {
  static LibraryPipeline shared({{"lib/Access.zrl", ACCESS_MODULE}});
  return shared;
}

// The script's own messages, for a body after an import of lib::Access.
std::vector<std::string> check(const std::string& header, const std::string& body) {
  pipeline().compile("%zr 2.0\nimport * from lib::Access\n" + header + "---\n" + body);
  return pipeline().messages();
}

// The common end of the experimental warning. It begins with a space because the name in backticks
// is put directly before it.
const std::string EXPERIMENTAL =
    " is experimental this means that it may change or even be removed in the future. Use it at "
    "your own risk.";

TEST(AccessCheck, InternalDeclarationsOfAModuleAreRefusedToUnitsTheirPermitsDoNotCover) {
  // An empty permits list has no prefix to name, so the message names the declaring module
  // instead. The script itself is the unit `anonymous`.
  EXPECT_EQ(
      check("", "closed()"),
      std::vector<std::string>{
          "error 4:1 [closed] `closed` can not be access from `anonymous` as it is constrained to: `lib::Access` subdomain."});
  // With several permits the message lists them all, joined by "or", in the order they are
  // written.
  EXPECT_EQ(
      check("", "zrOnly()"),
      std::vector<std::string>{
          "error 4:1 [zrOnly] `zrOnly` can not be access from `anonymous` as it is constrained to: `zr::` or `pim::` "
          "subdomain."});
  // Three different reasons admit the script: no permits at all, permits that are not an array,
  // and an empty string, which is a prefix of every name.
  for (const char* free : {"unlisted()", "notAnArray()", "everyone()"}) {
    SCOPED_TRACE(free);
    EXPECT_EQ(check("", free), std::vector<std::string>{});
  }
}

TEST(AccessCheck, ExperimentalAndDeprecatedDeclarationsAreWarnedAboutInAnnotationOrder) {
  // old() carries both annotations, @Experimental first, and the warnings must keep that order.
  // The parentheses around the expected list stop the macro from splitting its arguments at the
  // comma between the two messages.
  EXPECT_EQ(
      check("", "old()"),
      (std::vector<std::string>{
          "warning 4:1 [old] `old`" + EXPERIMENTAL,
          "warning 4:1 [old] `lib::Access::old` has been deprecated since `2.1.0` and has been replaced with "
          "`fresh`. We strongly advice to use new functionality."}));
  // Without a since argument the warning is still given, with nothing between the backticks.
  EXPECT_EQ(check("", "sinceless()"),
            std::vector<std::string>{
                "warning 4:1 [sinceless] `lib::Access::sinceless` has been deprecated since ``"});
  // A replacement of three spaces counts as none, so the message ends after the version.
  EXPECT_EQ(
      check("", "blankReplacement()"),
      std::vector<std::string>{
          "warning 4:1 [blankReplacement] `lib::Access::blankReplacement` has been deprecated since `2.2.0`"});
  // A qualified reference names the declaration as written; the deprecation its full name.
  EXPECT_EQ(
      check("", "lib::Access::sinceless()"),
      std::vector<std::string>{
          "warning 4:1 [lib::Access::sinceless] `lib::Access::sinceless` has been deprecated since ``"});
}

// Variable references, type references (also as type arguments), annotations and their arguments,
// default values and namespace prefixes are all looked at.
TEST(AccessCheck, ReferencesAreFoundWhereverTheyStand) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"var v = limit\n", {"warning 3:9 [limit] `limit`" + EXPERIMENTAL}},
      {"fun f(a: Array<Box>) = a\n", {"warning 3:16 [Box] `Box`" + EXPERIMENTAL}},
      {"fun f(a = limit) = a\n", {"warning 3:11 [limit] `limit`" + EXPERIMENTAL}},
      {"@Marker(v = limit)\nvar v = 1\n",
       {"warning 3:1 [@Marker(v = limit)] `Marker`" + EXPERIMENTAL,
        "warning 3:13 [limit] `limit`" + EXPERIMENTAL}},
      {"var v = {exp#a: 1}\n", {"warning 3:10 [exp#] `exp`" + EXPERIMENTAL}},
  };
  for (const auto& [header, expected] : cases) {
    SCOPED_TRACE(header);
    // The body is a plain number that refers to nothing, so every message comes from the header.
    EXPECT_EQ(check(header, "1"), expected);
  }
}

// The unit's own declarations are never examined, whatever they carry; writing `@Internal` is
// itself warned about, as the core module marks that annotation experimental.
TEST(AccessCheck, TheUnitsOwnDeclarationsAreNeverExamined) {
  // If own declarations were examined, mine() would be refused for its empty permits and warned
  // about as deprecated. The single message concerns the use of @Internal.
  EXPECT_EQ(check("@Internal(permits = [])\n@Deprecated(since = \"1.0\")\nfun mine() = 1\n", "mine()"),
            std::vector<std::string>{"warning 3:1 [@Internal(permits = [])] `Internal`" + EXPERIMENTAL});
}

// The permits rule alone, for the units a script cannot be compiled as.
TEST(AccessCheck, PermitsArePlainPrefixesOfTheUnitName) {
  // Holds the loader context, the unit names and the context of each case, so it is declared
  // before all of them.
  utils::Arena arena;
  // This context only serves to load the module through the shared manager; each case below is
  // judged in a context of its own.
  phase::ParsingContext& loader =
      *phase::ParsingContext::apply(arena, *ast::NameIdentifier::ANONYMOUS_NAME(), &pipeline().manager());
  const ast::NameIdentifier moduleName(u"lib::Access");
  auto module = pipeline().manager().scopeCheckModule(moduleName, loader);
  ASSERT_TRUE(module.has_value() && module->hasResult());
  // Looks for a function by name among the top-level elements of the module's tree. It returns
  // null for an unknown name, which the loop below turns into a test failure.
  auto declaration = [&](const char16_t* name) -> const ast::FunctionDirectiveNode* {
    for (ast::DirectiveNode* d : ast::cast<ast::ModuleNode>(module->getResult().astNode)->elements)
      if (auto* f = ast::dyn_cast<ast::FunctionDirectiveNode>(d); f != nullptr && f->variable->name == name)
        return f;
    return nullptr;
  };

  struct Case {
    const char16_t* unit;
    const char16_t* declaration;
    const char* message; // empty: admitted
  };
  // The comparison is by plain text and case: `Zr::x` fails on its capital letter, and `zr` fails
  // because it is shorter than `zr::`. `lib::Other` shares only the first part of the declaring
  // module's name, which is not enough. The empty unit name passes for everyone because the empty
  // permit is a prefix of it too.
  const Case cases[] = {
      {u"zr::core::Strings", u"zrOnly", ""},
      {u"zr::Core", u"zrOnly", ""},
      {u"pim::x", u"zrOnly", ""},
      {u"anonymous", u"zrOnly",
       "`zrOnly` can not be access from `anonymous` as it is constrained to: `zr::` or `pim::` subdomain."},
      {u"Zr::x", u"zrOnly",
       "`zrOnly` can not be access from `Zr::x` as it is constrained to: `zr::` or `pim::` subdomain."},
      {u"zr", u"zrOnly",
       "`zrOnly` can not be access from `zr` as it is constrained to: `zr::` or `pim::` subdomain."},
      {u"lib::Other", u"closed",
       "`closed` can not be access from `lib::Other` as it is constrained to: `lib::Access` subdomain."},
      {u"zr::Core", u"unlisted", ""},
      {u"anonymous", u"notAnArray", ""},
      {u"", u"everyone", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(korvane::test::u8(c.unit) + " " + korvane::test::u8(c.declaration));
    const ast::FunctionDirectiveNode* f = declaration(c.declaration);
    ASSERT_NE(f, nullptr);
    // A new context per case carries the unit's name and starts with no messages. It has no module
    // manager, as the rule needs only the names and the annotation.
    phase::ParsingContext& ctx =
        *phase::ParsingContext::apply(arena, *arena.make<ast::NameIdentifier>(c.unit), nullptr);
    // Index 0 is the @Internal annotation, the only one on the functions used here. A declaration
    // with another annotation in front would need a different index.
    AccessCheckPhase::validateInternalFunctionCall(*f->variable, *f->codeAnnotations.at(0), ctx, *f,
                                                   moduleName);
    std::vector<std::string> messages;
    for (const parser::MessageEntry& e : ctx.messageCollector().errorMessages())
      messages.push_back(korvane::test::u8(e.second->message()));
    // An empty text stands for an empty list, so admitted units must produce no message at all.
    EXPECT_EQ(messages,
              *c.message == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

} // namespace
} // namespace korvane::visibility::test

// The parsing validations, run through the script chain on hand-built trees located over their
// source text: the recorded messages, their texts, locations and order.
#include "parser/ErrorAstNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/ParsingValidations.h"
#include "PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;

// ---- tree helpers: each node located over the n-th occurrence of its own source text ----

DocumentNode* document(TreeBuilder& b, std::vector<DirectiveNode*> directives, AstNode* body) {
  // An empty directive list still gets a header node. The document, its header and an unlocated
  // body carry no source range, so a test can only expect a location for nodes it placed through
  // the builder's `at`.
  return b.make<DocumentNode>(b.make<HeaderNode>(std::move(directives)), body);
}
// The text serves twice, as the literal's value and as the fragment searched for in the source.
// Occurrences count from zero, so the default is the first match.
AstNode* number(TreeBuilder& b, std::string_view text, int occurrence = 0) {
  return b.at(b.make<NumberNode>(u16(text)), text, occurrence);
}
// `var <name> = 1` written as `fragment`.
VarDirective* var(TreeBuilder& b, std::string_view name, std::string_view fragment, int occurrence = 0) {
  // The value is the number 1 whatever the fragment says: `var a = 2` still holds 1. Expected
  // messages take their bracketed text from the located range, and the name checks need only the
  // name.
  return b.at(b.make<VarDirective>(b.name(name), b.make<NumberNode>(u"1"), nullptr, CodeAnnotations{}),
              fragment, occurrence);
}
// The URI is `urn:x` even when the fragment reads `urn:y`, so a test built on this helper can tell
// directives apart by prefix and location only.
NamespaceDirective* ns(TreeBuilder& b, std::string_view prefix, std::string_view fragment,
                       int occurrence = 0) {
  return b.at(b.make<NamespaceDirective>(b.name(prefix), b.make<UriNode>(u"urn:x"), CodeAnnotations{}),
              fragment, occurrence);
}
// The location is the first occurrence of the fragment, so a second parameter of the same name has
// to be placed by explicit offsets. Without a default the value pointer is null, which is how a
// mandatory parameter is built here.
FunctionParameter* param(TreeBuilder& b, std::string_view name, bool withDefault, std::string_view fragment) {
  return b.at(b.make<FunctionParameter>(b.name(name), withDefault ? b.make<NumberNode>(u"1") : nullptr),
              fragment);
}
// The body is the number 1, and neither the function nor its parameter list gets a location. The
// reports of the parameter checks are expected at the parameters, which the caller has already
// placed.
FunctionNode* function(TreeBuilder& b, std::vector<FunctionParameter*> params) {
  return b.make<FunctionNode>(b.make<FunctionParameters>(std::move(params)), b.make<NumberNode>(u"1"));
}
// The function is built without parameters, even for a fragment like `fun f(a) = a`. Two such
// nodes of one name differ only in their location.
FunctionDirectiveNode* fun(TreeBuilder& b, std::string_view name, std::string_view fragment,
                           int occurrence = 0) {
  return b.at(b.make<FunctionDirectiveNode>(b.name(name), function(b, {}), CodeAnnotations{}), fragment,
              occurrence);
}
// The caller chooses the type node, and the built-in type test depends on that choice: a reference
// to a type and a native type node lead to different reports under the same kind of directive.
TypeDirective* typeDecl(TreeBuilder& b, std::string_view name, TarnelTypeNode* type,
                        std::string_view fragment) {
  return b.at(b.make<TypeDirective>(b.name(name), nullptr, type, CodeAnnotations{}), fragment);
}
TarnelTypeNode* typeRef(TreeBuilder& b, std::string_view name) {
  return b.make<TypeReferenceNode>(b.name(name), std::nullopt, nullptr, nullptr);
}
// The numbers are passed apart from the fragment, and nothing here compares the two. Keep them
// equal, or a message will quote one version while the node holds another.
VersionDirective* version(TreeBuilder& b, std::string_view major, std::string_view minor,
                          std::string_view fragment, int occurrence = 0) {
  return b.at(b.make<VersionDirective>(b.make<VersionMajor>(u16(major)), b.make<VersionMinor>(u16(minor)),
                                       CodeAnnotations{}),
              fragment, occurrence);
}
OutputDirective* output(TreeBuilder& b, std::string_view fragment) {
  return b.at(b.make<OutputDirective>(nullptr, b.make<ContentType>(u"application/json"), std::nullopt,
                                      nullptr, CodeAnnotations{}),
              fragment);
}
// Unlike an output directive, an input declares a name, which lets the built-in type test give it
// a reserved one.
InputDirective* input(TreeBuilder& b, std::string_view name, std::string_view fragment) {
  return b.at(b.make<InputDirective>(b.name(name), nullptr, b.make<ContentType>(u"application/json"),
                                     std::nullopt, nullptr, CodeAnnotations{}),
              fragment);
}
// The element list is empty, so the import names a module and nothing taken from it.
ImportDirective* import(TreeBuilder& b, std::string_view module, std::string_view fragment) {
  return b.at(b.make<ImportDirective>(b.make<ImportedElement>(b.name(module), nullptr),
                                      b.make<ImportedElements>(std::vector<ImportedElement*>{}),
                                      CodeAnnotations{}),
              fragment);
}
// The reference has no location and need not resolve: these tests expect no report about the names
// used in a body.
AstNode* ref(TreeBuilder& b, std::string_view name) {
  return b.make<VariableReferenceNode>(b.name(name));
}

// The fixture adds nothing to its base and only gives the suite its name. The script runner, the
// context with the message collector and the list of recorded messages come from the base.
class ParsingValidations : public PipelineFixture {};

// ---- the array ----

TEST_F(ParsingValidations, TheTenRunInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const AstNodeTransformer* t : parsingValidations()) {
    const auto& v = *t;
    names.push_back(typeid(v).name());
  }
  // The comparison is by address, so each validation has to be the one shared instance. The order
  // matters beyond this test: the expected lists below rely on it, for instance where namespace
  // duplicates precede variable duplicates on the same header.
  const AstNodeTransformer* expected[] = {&ErrorsNodeValidation::instance(),
                                          &LiteralValidation::instance(),
                                          &NamespaceValidator::instance(),
                                          &DoBlockDirectivesValidation::instance(),
                                          &UniqueNameVariablesDeclarationValidation::instance(),
                                          &UniqueNameFunctionParametersValidation::instance(),
                                          &FunctionDefaultValueLocationValidation::instance(),
                                          &PatternMatcherWithMoreThanOneDefaultValidation::instance(),
                                          &TypeDeclValidation::instance(),
                                          &SyntaxDirectiveValidation::instance()};
  // The size is asserted first, because the loop indexes ten entries and must not run on a shorter
  // list.
  ASSERT_EQ(parsingValidations().size(), 10u);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(parsingValidations()[i], expected[i]) << i;
}

// Parent before children, all ten validations on a node before its children: the duplicate found
// at the header comes before the placeholder inside the first directive.
TEST_F(ParsingValidations, ReportEverythingInWalkOrder) {
  runScript("var a = \nvar a = 2\n---\na", [](TreeBuilder& b) {
    auto* missing = b.at(b.make<MissingExpressionErrorAstNode>(u"Missing expression e.g 1 + 2"), 8, 8);
    auto* first = b.at(b.make<VarDirective>(b.name("a"), missing, nullptr, CodeAnnotations{}), "var a =");
    return document(b, {first, var(b, "a", "var a = 2")}, ref(b, "a"));
  });
  // The validation phase yields its input even so: the collector tells that the compilation failed.
  EXPECT_TRUE(ctx_->messageCollector().hasErrors());
  // An entry reads severity, line and column counted from 1, the source text of the range in
  // brackets, then the message. Comparing whole lists checks the order and the absence of further
  // messages at once.
  EXPECT_EQ(recorded(), (Strings{"error 1:1 [var a =] Duplicated variable: `a`.",
                                 "error 2:1 [var a = 2] Duplicated variable: `a`.",
                                 "error 1:9 [] Missing expression e.g 1 + 2"}));
}

TEST_F(ParsingValidations, MessagesCarryTheirSourceSnippet) {
  runScript("%zr 2.0\nvar a = 1\nvar a = 2\n---\na", [](TreeBuilder& b) {
    return document(b, {version(b, "2", "0", "%zr 2.0"), var(b, "a", "var a = 1"), var(b, "a", "var a = 2")},
                    ref(b, "a"));
  });
  const auto& errors = ctx_->messageCollector().errorMessages();
  // This has to stop the test on a wrong count, since the next statement reads the second entry.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(u8(MessageCollector::toMessageString(errors[1])), "Duplicated variable: `a`.\n"
                                                              "\n"
                                                              "3| var a = 2\n"
                                                              "   ^^^^^^^^^\n"
                                                              "Location:\n"
                                                              "anonymous (line: 3, column:1)");
}

TEST_F(ParsingValidations, AScriptWithoutFindingsPassesWithItsTree) {
  // The root is kept outside the callback so that it can be compared by address after the run: a
  // script without findings must come back as the very tree that went in, not as a rebuilt one.
  ast::AstNode* root = nullptr;
  auto result = runScript("%zr 2.0\nvar a = 1\n---\na", [&root](TreeBuilder& b) {
    root = document(b, {version(b, "2", "0", "%zr 2.0"), var(b, "a", "var a = 1")}, ref(b, "a"));
    return root;
  });
  ASSERT_TRUE(result.hasResult());
  EXPECT_EQ(result.getResult().astNode, root);
  EXPECT_EQ(recorded(), Strings{});
}

// ---- placeholders ----

TEST_F(ParsingValidations, EveryPlaceholderReportsItsOwnMessage) {
  runScript("%zr .\n---\n(1 + ", [](TreeBuilder& b) {
    // The dot is at offset 4, so the missing major sits just before it (column 5) and the missing
    // minor just after it (column 6). Both ranges are empty because there is no text to quote.
    auto* major = b.at(b.make<MissingVersionMajor>(), 4, 4);
    auto* minor = b.at(b.make<MissingVersionMinor>(), 5, 5);
    // The directive is expected to report with the text of its first child, here the missing
    // major, over the whole `%zr .`. The two children then report for themselves, which makes
    // three messages for one broken line.
    auto* broken = b.at(b.make<ErrorDirectiveNode>(NodeList{major, minor}, CodeAnnotations{}), "%zr .");
    auto* missing = b.at(b.make<MissingTokenErrorAstNode>(u"Missing `)`", u")"), 14, 14);
    return document(b, {broken}, missing);
  });
  EXPECT_EQ(recorded(),
            (Strings{"error 1:1 [%zr .] Missing Version major", "error 1:5 [] Missing Version major",
                     "error 1:6 [] Missing Version minor", "error 3:5 [] Missing `)`"}));
}

// ---- regular expressions ----

TEST_F(ParsingValidations, RegexLiteralsMustCompile) {
  runScript("/[a-/ ++ /a/b/ ++ /(x/", [](TreeBuilder& b) {
    // The node holds the pattern without its slashes, while the located fragment includes them.
    // The message therefore quotes `/[a-/` although `[a-` is what fails to compile.
    auto* bad = b.at(b.make<RegexNode>(u"[a-"), "/[a-/");
    auto* escaped = b.at(b.make<RegexNode>(u"a/b"), "/a/b/");
    auto* unclosed = b.at(b.make<RegexNode>(u"(x"), "/(x/");
    // The array stands in for the `++` expression of the source. It only has to hold the three
    // literals as children, in order, so that the walk reaches each one.
    return document(b, {}, b.make<ArrayNode>(std::vector<AstNode*>{bad, escaped, unclosed}));
  });
  // The middle literal `a/b` is a valid pattern and leaves no entry, which also shows that one bad
  // literal does not end the walk. The third starts at offset 18, hence column 19.
  EXPECT_EQ(recorded(), (Strings{"error 1:1 [/[a-/] Invalid Regex: missing terminating ] for character class",
                                 "error 1:19 [/(x/] Invalid Regex: missing closing parenthesis"}));
  const auto* message = dyn_cast<DefaultMessage>(ctx_->messageCollector().errorMessages()[0].second);
  // The cast gives null for another message class, so this must hold before the fields are read.
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->kind, u"InvalidRegex");
  EXPECT_EQ(message->category, MessageCategory::CanonicalPhaseCategory);
}

// ---- namespaces ----

TEST_F(ParsingValidations, EveryNamespaceDirectiveOfARepeatedPrefixIsReported) {
  runScript("ns a urn:x\nns b urn:x\nns a urn:y\nns a urn:z\n---\n1", [](TreeBuilder& b) {
    return document(b,
                    {ns(b, "a", "ns a urn:x"), ns(b, "b", "ns b urn:x"), ns(b, "a", "ns a urn:y"),
                     ns(b, "a", "ns a urn:z")},
                    number(b, "1", 0));
  });
  EXPECT_EQ(recorded(), (Strings{"error 1:1 [ns a urn:x] Duplicated namespace `a` definition.",
                                 "error 3:1 [ns a urn:y] Duplicated namespace `a` definition.",
                                 "error 4:1 [ns a urn:z] Duplicated namespace `a` definition.",
                                 // A prefix is a declared name as well.
                                 "error 1:1 [ns a urn:x] Duplicated variable: `a`.",
                                 "error 3:1 [ns a urn:y] Duplicated variable: `a`.",
                                 "error 4:1 [ns a urn:z] Duplicated variable: `a`."}));
}

TEST_F(ParsingValidations, DistinctPrefixesPass) {
  // Both directives carry one URI on purpose: sharing a URI is no conflict as long as the prefixes
  // differ.
  auto result = runScript("ns a urn:x\nns b urn:x\n---\n1", [](TreeBuilder& b) {
    return document(b, {ns(b, "a", "ns a urn:x"), ns(b, "b", "ns b urn:x")}, number(b, "1"));
  });
  EXPECT_TRUE(result.hasResult());
  EXPECT_EQ(recorded(), Strings{});
}

// ---- do blocks ----

TEST_F(ParsingValidations, ADoBlockAcceptsOnlyDeclarationsAndImports) {
  runScript("do {\nvar a = 1\nfun f() = 1\ntype T = String\nimport zr::Strings\ninput x application/json\n"
            "output application/json\n%zr\n---\na }",
            [](TreeBuilder& b) {
              // The `%zr` line starts at offset 111, so 114 is the point right after it and shows
              // as 8:4. Changing any earlier line of the source moves this offset.
              auto* broken =
                  b.at(b.make<ErrorDirectiveNode>(NodeList{b.at(b.make<MissingVersionMajor>(), 114, 114)},
                                                  CodeAnnotations{}),
                       "%zr");
              // The first four directives are of accepted kinds and must stay silent. The last
              // three are an input, an output and a broken directive, and each is rejected.
              auto* header = b.make<HeaderNode>(std::vector<DirectiveNode*>{
                  var(b, "a", "var a = 1"), fun(b, "f", "fun f() = 1"),
                  typeDecl(b, "T", typeRef(b, "String"), "type T = String"),
                  import(b, "zr::Strings", "import zr::Strings"), input(b, "x", "input x application/json"),
                  output(b, "output application/json"), broken});
              // The document's own header is left empty, so each report has to come from the
              // header of the do block.
              return document(b, {}, b.make<DoBlockNode>(header, ref(b, "a")));
            });
  const std::string expected = "Expected directives are: `var, fun, ns, type, import``";
  // The three rejections come first because they are found at the do block itself. The placeholder
  // messages follow when the walk goes down to the broken directive, which is thus reported both
  // as a disallowed kind and as a placeholder.
  EXPECT_EQ(
      recorded(),
      (Strings{"error 6:1 [input x application/json] Invalid `input` directive in do block. " + expected,
               "error 7:1 [output application/json] Invalid `output` directive in do block. " + expected,
               "error 8:1 [%zr] Invalid `Error directive node` directive in do block. " + expected,
               // The placeholder directive, then the placeholder it holds.
               "error 8:1 [%zr] Missing Version major", "error 8:4 [] Missing Version major"}));
}

// ---- unique names ----

TEST_F(ParsingValidations, DeclarationsOfOneListShareOneNameSpace) {
  runScript("var a = 1\nns a urn:x\ntype T = Number\nvar T = 2\nvar c = 3\n---\ndo { var c = 4 --- c }",
            [](TreeBuilder& b) {
              // The inner header is a list of its own. Its `c` may repeat the outer `c`, so
              // neither of them appears among the expected reports.
              auto* inner = b.make<HeaderNode>(std::vector<DirectiveNode*>{var(b, "c", "var c = 4")});
              return document(b,
                              {var(b, "a", "var a = 1"), ns(b, "a", "ns a urn:x"),
                               typeDecl(b, "T", typeRef(b, "Number"), "type T = Number"),
                               var(b, "T", "var T = 2"), var(b, "c", "var c = 3")},
                              b.make<DoBlockNode>(inner, ref(b, "c")));
            });
  // The pairs mix kinds on purpose: a variable with a namespace prefix, and a type with a
  // variable. Each declaration of a repeated name is reported, the first one included.
  EXPECT_EQ(recorded(), (Strings{"error 1:1 [var a = 1] Duplicated variable: `a`.",
                                 "error 2:1 [ns a urn:x] Duplicated variable: `a`.",
                                 "error 3:1 [type T = Number] Duplicated variable: `T`.",
                                 "error 4:1 [var T = 2] Duplicated variable: `T`."}));
}

// Past a few names the check finds them through a table of its own: the same reports, the names in
// the order of their first declaration, each name's declarations in source order, and a function
// that takes a declared name.
TEST_F(ParsingValidations, ALongHeaderReportsItsRepeatsByFirstDeclaration) {
  std::string source = "var b = 1\nvar a = 1\n";
  for (int i = 0; i < 12; ++i)
    source += "var x" + std::to_string(i) + " = 0\n";
  source += "var a = 2\nvar b = 2\nfun x7() = 1\nvar a = 3\n---\na";
  runScript(source, [](TreeBuilder& b) {
    std::vector<DirectiveNode*> directives{var(b, "b", "var b = 1"), var(b, "a", "var a = 1")};
    // The fragments must match the text generated above. The blank before `=` keeps them
    // unambiguous: `var x1 = 0` does not match inside `var x10 = 0`.
    for (int i = 0; i < 12; ++i) {
      const std::string name = "x" + std::to_string(i);
      directives.push_back(var(b, name, "var " + name + " = 0"));
    }
    directives.insert(directives.end(), {var(b, "a", "var a = 2"), var(b, "b", "var b = 2"),
                                         fun(b, "x7", "fun x7() = 1"), var(b, "a", "var a = 3")});
    return document(b, std::move(directives), ref(b, "a"));
  });
  EXPECT_EQ(recorded(), (Strings{"error 1:1 [var b = 1] Duplicated variable: `b`.",
                                 "error 16:1 [var b = 2] Duplicated variable: `b`.",
                                 "error 2:1 [var a = 1] Duplicated variable: `a`.",
                                 "error 15:1 [var a = 2] Duplicated variable: `a`.",
                                 "error 18:1 [var a = 3] Duplicated variable: `a`.",
                                 "error 17:1 [fun x7() = 1] Function `x7` is already used by a variable.",
                                 "error 10:1 [var x7 = 0] Function `x7` is already used by a variable."}));
}

TEST_F(ParsingValidations, AFunctionMayNotTakeAVariableName) {
  // `g` is declared twice, but only as a function, and leaves no report: functions may share a
  // name with each other. Both nodes are built without parameters, so differing signatures are not
  // what lets them pass.
  runScript("var f = 1\nfun f() = 2\nfun f(a) = a\nfun g() = 1\nfun g(a) = a\n---\nf()", [](TreeBuilder& b) {
    return document(b,
                    {var(b, "f", "var f = 1"), fun(b, "f", "fun f() = 2"), fun(b, "f", "fun f(a) = a"),
                     fun(b, "g", "fun g() = 1"), fun(b, "g", "fun g(a) = a")},
                    ref(b, "f"));
  });
  // The clash is reported at each function and at the variable; the variable's second report is an
  // equal pair and is recorded once.
  EXPECT_EQ(recorded(), (Strings{"error 2:1 [fun f() = 2] Function `f` is already used by a variable.",
                                 "error 1:1 [var f = 1] Function `f` is already used by a variable.",
                                 "error 3:1 [fun f(a) = a] Function `f` is already used by a variable."}));
}

TEST_F(ParsingValidations, UsingBlocksAndModulesAreDirectiveListsToo) {
  runScript("using (a = 1, b = 2, a = 3) a", [](TreeBuilder& b) {
    // Each assignment holds the value 1, and only its name and location matter. The fragment `a =
    // 1` or `a = 3` picks out the right one of the two `a` entries.
    auto assign = [&b](std::string_view name, std::string_view fragment) {
      return b.at(b.make<UsingVariableAssignment>(b.name(name), b.make<NumberNode>(u"1")), fragment);
    };
    auto* assignments = b.make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{
        assign("a", "a = 1"), assign("b", "b = 2"), assign("a", "a = 3")});
    // The assignments belong to a using node in the body, under an empty document header, so the
    // uniqueness check has to visit this kind of list too.
    return document(b, {}, b.make<UsingNode>(assignments, ref(b, "a")));
  });
  EXPECT_EQ(recorded(), (Strings{"error 1:8 [a = 1] Duplicated variable: `a`.",
                                 "error 1:22 [a = 3] Duplicated variable: `a`."}));
}

TEST_F(ParsingValidations, ModuleElementsAreChecked) {
  runScript("var m = 1\nvar m = 2", [](TreeBuilder& b) {
    // A module is the root here, with no document or header around its directives. The duplicates
    // must be found in the module's own element list.
    return b.make<ModuleNode>(
        b.name("zr::M"), std::vector<DirectiveNode*>{var(b, "m", "var m = 1"), var(b, "m", "var m = 2")});
  });
  EXPECT_EQ(recorded(), (Strings{"error 1:1 [var m = 1] Duplicated variable: `m`.",
                                 "error 2:1 [var m = 2] Duplicated variable: `m`."}));
}

TEST_F(ParsingValidations, ParametersOfOneFunctionHaveDistinctNames) {
  // The second `a` is at offset 7 and is placed by offsets, because a search for its text would
  // find the first one at offset 1. These offsets give columns 8 and 2.
  runScript("(a, b, a) -> a", [](TreeBuilder& b) {
    return document(b, {},
                    function(b, {param(b, "a", false, "a"), param(b, "b", false, "b"),
                                 b.at(b.make<FunctionParameter>(b.name("a")), 7, 8)}));
  });
  EXPECT_EQ(recorded(), (Strings{"error 1:2 [a] Duplicated parameter `a` name.",
                                 "error 1:8 [a] Duplicated parameter `a` name."}));
}

// ---- default values ----

struct DefaultsCase {
  // Parameters must be separated by exactly one comma and one blank, since the test steps over
  // both by a fixed distance. A default is recognised by its `=`.
  std::string source;      // the parameter list, e.g. "a, b = 1, c"
  // The expected column comes from the first match of this text in the list, so it must not also
  // occur earlier in the source.
  std::string misplacedAt; // the parameter reported, or "" when the list passes
};

// The base supplies the script runner and the second parent the case, so each case runs on a
// fixture of its own.
class DefaultValueLocation : public PipelineFixture, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(DefaultValueLocation, DefaultsFormARunAtTheHeadOrAtTheTail) {
  const DefaultsCase& c = GetParam();
  runScript("(" + c.source + ") -> 1", [&c](TreeBuilder& b) {
    std::vector<FunctionParameter*> params;
    // `pos` is an offset in the whole script, where the opening parenthesis shifts the list by
    // one. Indexing the bare list therefore takes `pos - 1`.
    size_t pos = 1;
    while (pos < c.source.size() + 1) {
      size_t end = c.source.find(',', pos - 1);
      // The last parameter has no comma after it and runs to the end of the list.
      if (end == std::string::npos)
        end = c.source.size();
      std::string text = c.source.substr(pos - 1, end - (pos - 1));
      // A parameter without a default contains no blank. The search then finds nothing and the
      // whole text is taken as the name.
      std::string name = text.substr(0, text.find(' '));
      auto* p = b.make<FunctionParameter>(
          b.name(name), text.find('=') != std::string::npos ? b.make<NumberNode>(u"1") : nullptr);
      params.push_back(b.at(p, static_cast<int32_t>(pos), static_cast<int32_t>(pos + text.size())));
      // `end` is an index in the bare list, so the step is 1 for the parenthesis plus 2 for comma
      // and blank. For `a, b = 1, c` the first `end` is 1 and the next `pos` is 4, where `b`
      // stands in the script. After the last parameter the result lies past the loop's limit.
      pos = end + 3;
    }
    return document(b, {}, function(b, std::move(params)));
  });
  // The added 2 is one for the parenthesis and one for columns counting from 1. In `a, b = 1, c`
  // the `c` has index 10 and is reported at column 12.
  if (c.misplacedAt.empty())
    EXPECT_EQ(recorded(), Strings{});
  else
    EXPECT_EQ(recorded(),
              Strings{"error 1:" + std::to_string(c.source.find(c.misplacedAt) + 2) + " [" + c.misplacedAt +
                      "] Functions can only have head or tail default function values."});
}

// Read from left to right, a list may change once between parameters with and without a default.
// The report falls on the parameter that makes the second change: `c` in `a, b = 1, c`, and `c =
// 2` in `a = 1, b, c = 2, d = 3`. A third change, as at `d = 2` in the last case, adds no further
// report.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultValueLocation,
    ::testing::Values(DefaultsCase{"a, b = 1, c = 2", ""}, DefaultsCase{"a = 1, b = 2, c", ""},
                      DefaultsCase{"a, b = 1, c", "c"}, DefaultsCase{"a = 1, b, c = 2", "c = 2"},
                      DefaultsCase{"a = 1, b, c = 2, d = 3", "c = 2"}, DefaultsCase{"a = 1, b = 2", ""},
                      DefaultsCase{"a", ""}, DefaultsCase{"a, b = 1, c, d = 2", "c"}));

TEST_F(ParsingValidations, AFunctionWithoutParametersPasses) {
  // The parameter list node exists but is empty, which the checks on parameter names and defaults
  // have to accept.
  auto result = runScript("() -> 1", [](TreeBuilder& b) { return document(b, {}, function(b, {})); });
  EXPECT_TRUE(result.hasResult());
}

// ---- match ----

TEST_F(ParsingValidations, AMatchHasAtMostOneDefaultCase) {
  runScript("x match { case 1 -> 1 else -> 2 else -> 3 }", [](TreeBuilder& b) {
    // An ordinary case comes first so that the check has to count default cases rather than cases.
    // It leaves no report.
    auto* one =
        b.at(b.make<LiteralPatternNode>(b.make<NumberNode>(u"1"), b.name("$"), b.make<NumberNode>(u"1")),
             "case 1 -> 1");
    auto* first = b.at(b.make<DefaultPatternNode>(b.make<NumberNode>(u"2"), b.name("$")), "else -> 2");
    auto* second = b.at(b.make<DefaultPatternNode>(b.make<NumberNode>(u"3"), b.name("$")), "else -> 3");
    auto* cases = b.make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{one, first, second});
    return document(b, {}, b.make<PatternMatcherNode>(ref(b, "x"), cases));
  });
  // Both defaults are reported, the first as well as the surplus one, in source order.
  EXPECT_EQ(recorded(), (Strings{"error 1:23 [else -> 2] Default can be only one.",
                                 "error 1:33 [else -> 3] Default can be only one."}));
}

TEST_F(ParsingValidations, OneDefaultCasePasses) {
  auto result = runScript("x match { else -> 2 }", [](TreeBuilder& b) {
    // This is the limit from below: a single default is accepted even when it is the only case of
    // the match.
    auto* only = b.at(b.make<DefaultPatternNode>(b.make<NumberNode>(u"2"), b.name("$")), "else -> 2");
    auto* cases = b.make<PatternExpressionsNode>(std::vector<PatternExpressionNode*>{only});
    return document(b, {}, b.make<PatternMatcherNode>(ref(b, "x"), cases));
  });
  EXPECT_TRUE(result.hasResult());
}

// ---- built-in type names ----

TEST_F(ParsingValidations, BuiltInTypeNamesCannotBeDeclared) {
  runScript(
      "type String = ???\ntype Strings = ???\ntype Number = String\nvar Number = 1\nfun Key() = 1\nns Key urn:x\n"
      "var number = 1\ntype Mine = String\ninput Date application/json\n---\nusing (Uri = 1) 2",
      [](TreeBuilder& b) {
        auto native = [&b](std::string_view name) { return b.make<NativeTypeNode>(u16(name), nullptr); };
        auto* assignments = b.make<UsingVariableAssignments>(std::vector<UsingVariableAssignment*>{
            b.at(b.make<UsingVariableAssignment>(b.name("Uri"), b.make<NumberNode>(u"1")), "Uri = 1")});
        // Several entries are there to pass: `number` differs from the reserved name in case,
        // `Mine` only refers to a built-in type, and the input named `Date` draws no report. The
        // assignment `Uri` shows that using blocks are checked as well.
        return document(b,
                        {typeDecl(b, "String", native("String"), "type String = ???"),
                         typeDecl(b, "Strings", native("Strings"), "type Strings = ???"),
                         typeDecl(b, "Number", typeRef(b, "String"), "type Number = String"),
                         var(b, "Number", "var Number = 1"), fun(b, "Key", "fun Key() = 1"),
                         ns(b, "Key", "ns Key urn:x"), var(b, "number", "var number = 1"),
                         typeDecl(b, "Mine", typeRef(b, "String"), "type Mine = String"),
                         input(b, "Date", "input Date application/json")},
                        b.make<UsingNode>(assignments, number(b, "2")));
      });
  // (The type and the variable named Number are also one name declared twice, and the function
  // Key takes the name of the prefix Key.)
  EXPECT_EQ(
      recorded(),
      (Strings{
          "error 3:1 [type Number = String] Duplicated variable: `Number`.",
          "error 4:1 [var Number = 1] Duplicated variable: `Number`.",
          "error 5:1 [fun Key() = 1] Function `Key` is already used by a variable.",
          "error 6:1 [ns Key urn:x] Function `Key` is already used by a variable.",
          "error 2:1 [type Strings = ???] Native type `Strings` doesn't exist.",
          "error 3:1 [type Number = String] Cannot use `Number` as a type name. It is a system reserved type.",
          "error 4:1 [var Number = 1] Cannot use `Number` as a variable name. It is a system reserved type.",
          "error 5:1 [fun Key() = 1] Cannot use `Key` as a function name. It is a system reserved type.",
          "error 6:1 [ns Key urn:x] Cannot use `Key` as a function name. It is a system reserved type.",
          "error 11:8 [Uri = 1] Cannot use `Uri` as a variable name. It is a system reserved type."}));
  // Index 4 is the report about `Strings`, after the four name clashes. All messages of this run
  // are errors, so positions in the error list and in the recorded list agree. The category here
  // is the type phase, unlike that of the regex message.
  const auto* message = dyn_cast<DefaultMessage>(ctx_->messageCollector().errorMessages()[4].second);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->kind, u"InvalidTypeDeclaration");
  EXPECT_EQ(message->category, MessageCategory::TypePhaseCategory);
}

// No script is run: the lookup is called directly, so a failure here points at the table of names
// and not at the walk.
TEST(ReservedTypeNames, AreTheTwentyNineBuiltInTypesCaseSensitively) {
  for (const char16_t* name : {u"Any",     u"Array",         u"Attributes",    u"Binary",
                               u"Boolean", u"Date",          u"DateTime",      u"Function",
                               u"Key",     u"KeyValuePair",  u"LocalDateTime", u"LocalTime",
                               u"Name",    u"NameValuePair", u"Namespace",     u"Nothing",
                               u"Null",    u"Number",        u"Object",        u"Period",
                               u"Range",   u"Regex",         u"Schema",        u"SchemaProperty",
                               u"String",  u"Time",          u"TimeZone",      u"Type",
                               u"Uri"})
    EXPECT_TRUE(isReservedTypeName(name)) << u8(name);
  // The near misses cover another case (`string`, `URI`), a longer word that begins with a
  // reserved name, the empty name, and a plausible type name that is not in the table.
  for (const char16_t* name : {u"string", u"Strings", u"", u"Int", u"URI"})
    EXPECT_FALSE(isReservedTypeName(name));
}

// ---- the version directive ----

struct VersionCase {
  // Only the directive lines are given here. The test appends the separator and the body, so
  // offsets in this text are also offsets in the script.
  std::string source;
  // Errors are listed before warnings whatever the order of recording. In the `%zr 1.9` case the
  // version error is raised after the placement warning and still comes first.
  Strings expected;
};

class SyntaxDirective : public PipelineFixture, public ::testing::WithParamInterface<VersionCase> {};

// Each line of the source is one directive: "%zr M.m" a version, anything else an output directive.
TEST_P(SyntaxDirective, ComesFirstAndOnceWithTheSeverityOfTheFirst) {
  const VersionCase& c = GetParam();
  runScript(c.source + "\n---\n1", [&c](TreeBuilder& b) {
    std::vector<DirectiveNode*> directives;
    size_t start = 0;
    while (start < c.source.size()) {
      size_t end = c.source.find('\n', start);
      if (end == std::string::npos)
        end = c.source.size();
      std::string line = c.source.substr(start, end - start);
      DirectiveNode* d;
      // Searching backwards from position 0 can match only at the start, which makes this a test
      // for the prefix.
      if (line.rfind("%zr ", 0) == 0) {
        std::string v = line.substr(4);
        // The split is at the first dot, and both parts stay text. Signs and oversized numbers
        // thus reach the node unchanged: `-1.-1` gives `-1` twice.
        d = b.make<VersionDirective>(b.make<VersionMajor>(u16(v.substr(0, v.find('.')))),
                                     b.make<VersionMinor>(u16(v.substr(v.find('.') + 1))), CodeAnnotations{});
      } else {
        d = b.make<OutputDirective>(nullptr, b.make<ContentType>(u"application/json"), std::nullopt, nullptr,
                                    CodeAnnotations{});
      }
      directives.push_back(b.at(d, static_cast<int32_t>(start), static_cast<int32_t>(end)));
      // This steps over the line break. After the last line `start` is one past the size, which
      // ends the loop.
      start = end + 1;
    }
    return document(b, std::move(directives), number(b, "1"));
  });
  EXPECT_EQ(recorded(), c.expected);
}

const std::string kDuplicated = "Duplicated syntax directive";
// A script can break both rules. The repeats are then reported before the misplaced first
// directive, as in the case that starts with an output and goes on with 3.1, 2.0 and 2.1.
const std::string kPlacement = "Syntax directive must be at the top of the script";

// The first version directive sets the severity for all reports: a warning up to 2.4, an error
// from 2.5. So `%zr 2.4` followed by 2.6 only warns, while 3.1 followed by 2.0 gives errors. The
// major number counts first, which makes 3.0 an error despite its minor 0. The value 99999999999
// exceeds 32 bits and still ranks above 2.5, and -1.-1 ranks below it. After an error the version
// check adds no message of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyntaxDirective,
    ::testing::Values(
        VersionCase{"%zr 2.0", {}},
        VersionCase{"%zr 2.0\noutput application/json\n%zr 2.0", {"warning 3:1 [%zr 2.0] " + kDuplicated}},
        VersionCase{"%zr 2.5\noutput application/json\n%zr 2.0", {"error 3:1 [%zr 2.0] " + kDuplicated}},
        VersionCase{"output application/json\n%zr 2.4", {"warning 2:1 [%zr 2.4] " + kPlacement}},
        VersionCase{"output application/json\n%zr 2.5", {"error 2:1 [%zr 2.5] " + kPlacement}},
        VersionCase{"output application/json\n%zr 3.0", {"error 2:1 [%zr 3.0] " + kPlacement}},
        // Only warnings: the version check runs next and rejects 1.9.
        VersionCase{"output application/json\n%zr 1.9",
                    {"error 2:1 [%zr 1.9] Invalid tarnel version `1.9`. Supported version is `2.7``",
                     "warning 2:1 [%zr 1.9] " + kPlacement}},
        VersionCase{"%zr 2.4\n%zr 2.6", {"warning 2:1 [%zr 2.6] " + kDuplicated}},
        VersionCase{"output application/json\n%zr 3.1\n%zr 2.0\n%zr 2.1",
                    {"error 3:1 [%zr 2.0] " + kDuplicated, "error 4:1 [%zr 2.1] " + kDuplicated,
                     "error 2:1 [%zr 3.1] " + kPlacement}},
        VersionCase{"%zr 99999999999.0\n%zr 2.0", {"error 2:1 [%zr 2.0] " + kDuplicated}},
        VersionCase{"%zr -1.-1\n%zr 2.0",
                    {"error 1:1 [%zr -1.-1] Invalid tarnel version `-1.-1`. Supported version is `2.7``",
                     "warning 2:1 [%zr 2.0] " + kDuplicated}}));

TEST_F(ParsingValidations, WarningsAloneLetTheChainGoOn) {
  auto result = runScript("output application/json\n%zr 2.0\n---\n1", [](TreeBuilder& b) {
    return document(b, {output(b, "output application/json"), version(b, "2", "0", "%zr 2.0")},
                    number(b, "1"));
  });
  // Having a result shows that a warning does not stop the phases that follow, and the list below
  // shows that the warning is kept all the same.
  EXPECT_TRUE(result.hasResult());
  EXPECT_EQ(recorded(), Strings{"warning 2:1 [%zr 2.0] " + kPlacement});
}

} // namespace
} // namespace korvane::parser::phase::test

// The implicit inputs, imports and output, run through the canonical chains on hand-built trees:
// the directives added (their order, content and marks), the clash warning, the import of zr::Core
// into scripts and modules, and the trees the transformations must leave alone.
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/AstNodeHelper.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "parser/phase/ImplicitTransformers.h"
#include "scope/Reference.h"
#include "scope/ScopesNavigator.h"
#include "ts/SystemTarnelTypes.h"
#include "HeaderListing.h"
#include "PipelineTestSupport.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;
using annotation::InjectedNodeAnnotation;

// ---- tree helpers: directives located over their own text ----

VersionDirective* version(TreeBuilder& b) {
  // The fragment has to be spelled as in the script's source text, because the node takes its
  // location from it.
  return b.at(
      b.make<VersionDirective>(b.make<VersionMajor>(u"2"), b.make<VersionMinor>(u"0"), CodeAnnotations{}),
      "%zr 2.0");
}
// The value is the number 1 whatever the fragment says, so a caller varies only the name and the
// text the directive is located over. That text is what a clash warning quotes.
VarDirective* var(TreeBuilder& b, std::string_view name, std::string_view fragment) {
  return b.at(b.make<VarDirective>(b.name(name), b.make<NumberNode>(u"1"), nullptr, CodeAnnotations{}),
              fragment);
}
// The star is not a special node: it is one imported element named "*" without an alias, and the
// module is an element of the same type. The core import test expects the injected directive to
// have this same shape.
ImportDirective* importAll(TreeBuilder& b, std::string_view module, std::string_view fragment) {
  auto* all =
      b.make<ImportedElements>(std::vector<ImportedElement*>{b.make<ImportedElement>(b.name("*"), nullptr)});
  return b.at(
      b.make<ImportDirective>(b.make<ImportedElement>(b.name(module), nullptr), all, CodeAnnotations{}),
      fragment);
}

// A header with one directive of each kind that an implicit input can meet.
constexpr std::string_view DECLARING_SCRIPT = "%zr 2.0\n"
                                              "input i application/json\n"
                                              "var v = 1\n"
                                              "ns p urn:x\n"
                                              "type T = String\n"
                                              "---\n"
                                              "1";

DocumentNode* declaringScript(TreeBuilder& b) {
  auto* input = b.at(b.make<InputDirective>(b.name("i"), nullptr, b.make<ContentType>(u"application/json"),
                                            std::nullopt, nullptr, CodeAnnotations{}),
                     "input i application/json");
  auto* ns = b.at(b.make<NamespaceDirective>(b.name("p"), b.make<UriNode>(u"urn:x"), CodeAnnotations{}),
                  "ns p urn:x");
  auto* type =
      b.at(b.make<TypeDirective>(b.name("T"), nullptr,
                                 b.make<TypeReferenceNode>(b.name("String"), std::nullopt, nullptr, nullptr),
                                 CodeAnnotations{}),
           "type T = String");
  return b.make<DocumentNode>(
      b.make<HeaderNode>(std::vector<DirectiveNode*>{version(b), input, var(b, "v", "var v = 1"), ns, type}),
      b.make<NumberNode>(u"1"));
}

// Adds to the pipeline fixture the two ways of running a tree, as a script or as a module. Both
// change the tree in place, so the tests check the nodes they built and not a returned copy.
class ImplicitTransformers : public PipelineFixture {
 protected:
  // Runs the script chain through the canonical phases and lists the script's header.
  Strings scriptHeader(std::string_view source, std::function<DocumentNode*(TreeBuilder&)> build) {
    // The tree can only be built inside the callback, which supplies the builder, so the root is
    // kept here to be listed once the run is over. If nothing was built, the empty list makes the
    // caller's comparison fail instead of dereferencing null.
    DocumentNode* root = nullptr;
    auto result = runScript(source, [&](TreeBuilder& b) { return root = build(b); });
    EXPECT_TRUE(result.hasResult());
    return root != nullptr ? directiveLines(root->header->directives) : Strings{};
  }

  // Runs the module canonical phases on a module tree, in a context for the module derived from the
  // script's (so it inherits the script's implicit inputs).
  PhaseResult<ParsingResultWithDummyScopeNavigator> runModule(ModuleNode& module) {
    // The child context has its own message collector, which is why it is kept: warnings from a
    // module run are read from it and not from the script's context.
    ParsingContext& moduleCtx = *ctx_->child(*module.name, arena_);
    moduleCtx_ = &moduleCtx;
    // The source text is empty, which suits module trees whose directives carry no location. A
    // test that expects a located message would need real text here.
    auto* resource = arena_.make<TarnelResource>(u"module", u"");
    auto* input = arena_.make<ParsingContentInput>(*resource, moduleCtx.nameIdentifier());
    auto chain = ModuleParser::canonicalPhasePhases();
    return chain->call(*arena_.make<ParsingResult>(*input, module), moduleCtx);
  }
  // The nodes come straight from the arena and not from a TreeBuilder, so the module and its
  // directives have no source position.
  ModuleNode* module(std::string_view name, std::vector<DirectiveNode*> elements) {
    return arena_.make<ModuleNode>(arena_.make<NameIdentifier>(u16(name)), std::move(elements));
  }
  VarDirective* moduleVar(std::string_view name) {
    return arena_.make<VarDirective>(arena_.make<NameIdentifier>(u16(name)), arena_.make<NumberNode>(u"1"),
                                     nullptr, CodeAnnotations{});
  }

  // Null until runModule is called, then the context of the latest run. A test that loops over
  // modules has to read it before the next run replaces it.
  ParsingContext* moduleCtx_ = nullptr;
};

// ---- implicit inputs ----

struct InputCase {
  // Shown through SCOPED_TRACE, so a failure inside the loop tells which row it belongs to.
  const char* title;
  // The order matters: the inputs are registered in it, and both the added directives and the
  // warnings depend on it.
  std::vector<ImplicitInputData> implicitInputs;
  // The whole header expected after the run, in the form directiveLines gives, where "(injected)"
  // marks a directive the script did not write.
  Strings header;
  // The warnings in the order they are recorded, which follows the input list and not the header.
  Strings messages;
};

// Builds the full warning text from the position, source text and name of the clashing directive.
// For "3:1", "var v = 1" and "v" it starts "warning 3:1 [var v = 1] Variable`v` is being used".
// The missing space before the backtick is part of the expected message.
std::string clash(const char* at, const char* text, const char* name) {
  return std::string("warning ") + at + " [" + text + "] Variable`" + name +
         "` is being used as a variable and implicit input. Implicit input will be ignored in favor of variable `" +
         name + "` definition.";
}

// DECLARING_SCRIPT as directiveLines lists it. It must stay above INPUT_CASES: objects in one
// source file are initialized from top to bottom, and the rows read this list through withWritten
// while they are being built.
const Strings WRITTEN = {"%zr", "input i application/json", "var v", "ns p", "type T"};
// Puts the expected additions before the written directives and the core import after them. One
// added input gives seven lines: the input, the five written directives and the import. The
// argument is taken by value, so it can be extended and returned.
Strings withWritten(Strings front) {
  front.insert(front.end(), WRITTEN.begin(), WRITTEN.end());
  front.push_back("import * from zr::Core (injected)");
  return front;
}

const InputCase INPUT_CASES[] = {
    {"no implicit input", {}, withWritten({}), {}},
    {"each added input goes first, so they stand in reverse order",
     {{u"a"}, {u"b"}, {u"c"}},
     withWritten({"input c internal/internal (injected)", "input b internal/internal (injected)",
                  "input a internal/internal (injected)"}),
     {}},
    {"an input the script declares is not added and not reported", {{u"i"}}, withWritten({}), {}},
    {"a var of the name is warned about", {{u"v"}}, withWritten({}), {clash("3:1", "var v = 1", "v")}},
    {"a namespace prefix of the name is warned about",
     {{u"p"}},
     withWritten({}),
     {clash("4:1", "ns p urn:x", "p")}},
    {"a type of the name is warned about", {{u"T"}}, withWritten({}), {clash("5:1", "type T = String", "T")}},
    {"names compare with their letter case",
     {{u"V"}},
     withWritten({"input V internal/internal (injected)"}),
     {}},
    {"a name listed twice is added once",
     {{u"a"}, {u"a"}},
     withWritten({"input a internal/internal (injected)"}),
     {}},
    {"the empty name is added like any other",
     {{u""}},
     withWritten({"input  internal/internal (injected)"}),
     {}},
    {"a known format becomes the content type",
     {{u"a", std::nullopt, u"text/csv"}},
     withWritten({"input a text/csv (injected)"}),
     {}},
    {"an input's type is not written into its directive",
     {{u"a", ts::holdType(*ts::SystemTarnelTypes::simpleType(u"Number")), std::nullopt}},
     withWritten({"input a internal/internal (injected)"}),
     {}},
    {"clashes and additions in list order",
     {{u"T"}, {u"a"}, {u"p"}, {u"b"}},
     withWritten({"input b internal/internal (injected)", "input a internal/internal (injected)"}),
     {clash("5:1", "type T = String", "T"), clash("4:1", "ns p urn:x", "p")}},
};

TEST_F(ImplicitTransformers, InputsAreDeclaredUnlessTheScriptDeclaresTheName) {
  for (const InputCase& c : INPUT_CASES) {
    SCOPED_TRACE(c.title);
    // A new context for each row keeps the inputs and warnings of one row out of the next.
    ctx_ = newContext();
    for (const ImplicitInputData& input : c.implicitInputs)
      ctx_->addImplicitInput(input);
    // This call also runs the chain, so the messages can only be compared after it.
    EXPECT_EQ(scriptHeader(DECLARING_SCRIPT, declaringScript), c.header);
    EXPECT_EQ(recorded(), c.messages);
  }
}

// A long input list takes the lookup tables instead of scanning the header: the same additions
// (the extra inputs, added last, stand first) and the same warnings.
TEST_F(ImplicitTransformers, ALongInputListDeclaresAndWarnsLikeAShortOne) {
  // It has to stay large enough for the list to take the lookup path. With a small number the test
  // would still pass, but would only repeat the one before it.
  constexpr int kExtra = 64;
  for (const InputCase& c : INPUT_CASES) {
    SCOPED_TRACE(c.title);
    ctx_ = newContext();
    for (const ImplicitInputData& input : c.implicitInputs)
      ctx_->addImplicitInput(input);
    Strings header;
    // The extras are registered after the row's own inputs. Registered first, they would end up
    // behind them in the header and the expectation below would not hold.
    for (int i = 0; i < kExtra; ++i)
      ctx_->addImplicitInput({u"extra" + korvane::utils::toText(i)});
    // The condition tests i before lowering it, so the body sees 63 down to 0. This is the order
    // in the header, since each input is put in front of the one before: extra63 comes first and
    // extra0 stands just before the row's own lines.
    for (int i = kExtra; i-- > 0;)
      header.push_back("input extra" + std::to_string(i) + " internal/internal (injected)");
    header.insert(header.end(), c.header.begin(), c.header.end());
    EXPECT_EQ(scriptHeader(DECLARING_SCRIPT, declaringScript), header);
    EXPECT_EQ(recorded(), c.messages);
  }
}

// Headers the parsing validations would refuse (one name declared twice), given to the
// transformations directly: a written input wins over everything, and each clashing declaration
// gets its own warning.
TEST_F(ImplicitTransformers, EveryDeclarationOfAClashingNameIsWarnedAbout) {
  ctx_->addImplicitInput({u"a"});
  ctx_->addImplicitInput({u"x"});
  resource_ = arena_.make<TarnelResource>(u"anonymous",
                                          u"input a application/json\nvar a = 1\nvar x = 1\ntype x = String");
  auto* input = arena_.make<ParsingContentInput>(*resource_, ctx_->nameIdentifier());
  TreeBuilder b(*input, arena_);
  auto* header = b.make<HeaderNode>(std::vector<DirectiveNode*>{
      b.at(b.make<InputDirective>(b.name("a"), nullptr, b.make<ContentType>(u"application/json"),
                                  std::nullopt, nullptr, CodeAnnotations{}),
           "input a application/json"),
      var(b, "a", "var a = 1"), var(b, "x", "var x = 1"),
      b.at(b.make<TypeDirective>(b.name("x"), nullptr,
                                 b.make<TypeReferenceNode>(b.name("String"), std::nullopt, nullptr, nullptr),
                                 CodeAnnotations{}),
           "type x = String")});
  auto* root = b.make<DocumentNode>(header, b.make<NumberNode>(u"1"));
  // Runs just the list of transformations as one phase, so the duplicate names reach the code
  // under test.
  AstNodeTransformationPhase<ParsingResult> transformations(MappingParser::compilationTransformations());
  EXPECT_TRUE(transformations.call(*arena_.make<ParsingResult>(*input, *root), *ctx_).hasResult());
  EXPECT_EQ(directiveLines(header->directives), (Strings{"input a application/json", "var a", "var x",
                                                         "type x", "import * from zr::Core (injected)"}));
  // Neither message is about a: its written input settles the name, although a var a follows it.
  // The name x has no written input, so its var and its type are each reported, in header order,
  // and no input x is added.
  EXPECT_EQ(recorded(), (Strings{clash("3:1", "var x = 1", "x"), clash("4:1", "type x = String", "x")}));
}

TEST_F(ImplicitTransformers, AnInputDirectiveGoesEvenBeforeTheVersionDirective) {
  ctx_->addImplicitInput({u"a"});
  // The added input takes the very first position, so "%zr" is no longer the first directive. Code
  // that looks for the version at index 0 after this step would find the input instead.
  EXPECT_EQ(scriptHeader("%zr 2.0\n---\n1",
                         [](TreeBuilder& b) {
                           return b.make<DocumentNode>(
                               b.make<HeaderNode>(std::vector<DirectiveNode*>{version(b)}),
                               b.make<NumberNode>(u"1"));
                         }),
            (Strings{"input a internal/internal (injected)", "%zr", "import * from zr::Core (injected)"}));
}

// Looks at the nodes themselves, since the listing shows the mark of the directive but not the
// marks or locations of its parts.
TEST_F(ImplicitTransformers, TheAddedInputDirectiveIsUnlocatedAndOnlyItAndItsNameAreMarked) {
  ctx_->addImplicitInput({u"a"});
  DocumentNode* root = nullptr;
  runScript("1", [&](TreeBuilder& b) {
    return root = b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{}),
                                       b.make<NumberNode>(u"1"));
  });
  ASSERT_NE(root, nullptr);
  // Two directives are expected, the input and the core import. The check has to be fatal because
  // the next line indexes the list.
  ASSERT_EQ(root->header->directives.size(), 2u);
  auto* input = dyn_cast<InputDirective>(root->header->directives[0]);
  ASSERT_NE(input, nullptr);
  // Counts the marks instead of asking whether there is one, so an input marked twice would fail
  // too.
  EXPECT_EQ(input->annotationsBy<InjectedNodeAnnotation>().size(), 1u);
  EXPECT_EQ(input->storedLocation(), nullptr);
  ASSERT_NE(input->variable, nullptr);
  EXPECT_EQ(input->variable->name, u"a");
  EXPECT_EQ(input->variable->loader, std::nullopt);
  EXPECT_TRUE(input->variable->hasAnnotation<InjectedNodeAnnotation>());
  EXPECT_EQ(input->variable->storedLocation(), nullptr);
  // The data format node stays empty. The input's format is carried by the content type, which is
  // "internal/internal" when the implicit input names none, as here.
  EXPECT_EQ(input->dataFormat, nullptr);
  ASSERT_NE(input->mime, nullptr);
  EXPECT_EQ(input->mime->mime, u"internal/internal");
  EXPECT_TRUE(input->mime->annotations().empty());
  EXPECT_FALSE(input->options.has_value());
  EXPECT_EQ(input->wtype, nullptr);
  EXPECT_TRUE(input->codeAnnotations.empty());
}

// ---- implicit imports ----

TEST_F(ImplicitTransformers, TheCoreImportIsUnlocatedAndOnlyTheDirectiveIsMarked) {
  DocumentNode* root = nullptr;
  runScript("1", [&](TreeBuilder& b) {
    return root = b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{}),
                                       b.make<NumberNode>(u"1"));
  });
  ASSERT_NE(root, nullptr);
  // The context has no implicit input, so the core import is alone in the header and sits at index
  // 0.
  ASSERT_EQ(root->header->directives.size(), 1u);
  auto* import = dyn_cast<ImportDirective>(root->header->directives[0]);
  ASSERT_NE(import, nullptr);
  EXPECT_TRUE(import->hasAnnotation<InjectedNodeAnnotation>());
  EXPECT_EQ(import->storedLocation(), nullptr);
  EXPECT_TRUE(import->codeAnnotations.empty());
  // Nothing inside the directive is marked.
  for (const AstNode* n : AstNodeHelper::collectChildren(import, [](const AstNode*) { return true; }))
    EXPECT_TRUE(n->annotations().empty()) << u8(n->toString());
  ASSERT_NE(import->importedModule, nullptr);
  // Compares with the shared core name as a whole identifier, loader included, and not with a
  // piece of text.
  EXPECT_TRUE(import->importedModule->elementName->equals(NameIdentifier::CORE_MODULE()));
  EXPECT_EQ(import->importedModule->alias, nullptr);
  ASSERT_EQ(import->subElements->elements.size(), 1u);
  EXPECT_EQ(import->subElements->elements[0]->elementName->name, u"*");
  EXPECT_EQ(import->subElements->elements[0]->elementName->loader, std::nullopt);
  EXPECT_EQ(import->subElements->elements[0]->alias, nullptr);
}

// The import is added without looking for an equal one, so it stands twice: once where the script
// wrote it and once, marked, at the end. The repetition gives no warning. The body is the number 1
// although the text says a, which does no harm because only the header is compared.
TEST_F(ImplicitTransformers, AScriptThatImportsTheCoreItselfStillGetsTheImplicitImport) {
  EXPECT_EQ(scriptHeader("%zr 2.0\nimport * from zr::Core\nvar a = 1\n---\na",
                         [](TreeBuilder& b) {
                           return b.make<DocumentNode>(
                               b.make<HeaderNode>(std::vector<DirectiveNode*>{
                                   version(b), importAll(b, "zr::Core", "import * from zr::Core"),
                                   var(b, "a", "var a = 1")}),
                               b.make<NumberNode>(u"1"));
                         }),
            (Strings{"%zr", "import * from zr::Core", "var a", "import * from zr::Core (injected)"}));
  EXPECT_EQ(recorded(), Strings{});
}

// The block is the body of a document with an empty header. That outer header receives the input
// and the import, which shows that the transformations did run and passed over the inner header.
TEST_F(ImplicitTransformers, TheHeaderOfADoBlockIsNeverTouched) {
  ctx_->addImplicitInput({u"a"});
  DoBlockNode* block = nullptr;
  auto header = scriptHeader("do {\nvar d = 1\n---\nd\n}", [&](TreeBuilder& b) {
    block = b.make<DoBlockNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{var(b, "d", "var d = 1")}),
                                b.make<VariableReferenceNode>(b.name("d")));
    return b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{}), block);
  });
  EXPECT_EQ(header, (Strings{"input a internal/internal (injected)", "import * from zr::Core (injected)"}));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(directiveLines(block->header->directives), Strings{"var d"});
}

TEST_F(ImplicitTransformers, EveryModuleButTheCoreImportsTheCoreLastAndGetsNoImplicitInput) {
  // The module's context inherits the script's implicit inputs; a module never declares them.
  ctx_->addImplicitInput({u"a"});
  // The names probe how the core is recognized. "zr::core::Strings" differs in letter case and
  // "zr::CoreExtras" merely starts with the same text. Both get the import, so a prefix test or a
  // comparison that ignores case would break this test. Only "zr::Core" itself is left without it,
  // as it would import itself.
  struct Case {
    const char* module;
    Strings elements;
  };
  for (const Case& c :
       {Case{"zr::Core", {"var x"}}, Case{"zr::M", {"var x", "import * from zr::Core (injected)"}},
        Case{"zr::core::Strings", {"var x", "import * from zr::Core (injected)"}},
        Case{"zr::CoreExtras", {"var x", "import * from zr::Core (injected)"}}}) {
    SCOPED_TRACE(c.module);
    // A fresh tree for each case, because the run appends to the module's elements.
    ModuleNode* root = module(c.module, {moduleVar("x")});
    auto result = runModule(*root);
    EXPECT_TRUE(result.hasResult());
    // A module has no header: its directives are its elements, so the import is added to that
    // list, after the var.
    EXPECT_EQ(directiveLines(root->elements), c.elements);
    // The qualified name reaches the free function that takes a collector. The unqualified one
    // would find the fixture's recorded(), which reports on the script's context.
    EXPECT_EQ(test::recorded(moduleCtx_->messageCollector()), Strings{});
  }
}

TEST_F(ImplicitTransformers, TheCoreDeclarationsResolveInAScriptThatDoesNotImportTheCore) {
  // The default context is replaced by one whose core module declares upper, so that the name has
  // something to resolve to.
  CoreModuleManager manager({u"upper"});
  ctx_ = newContext(&manager);
  NameIdentifier* used = nullptr;
  auto result = runScript("upper", [&](TreeBuilder& b) {
    // This identifier is kept because the lookup below starts from the very node placed in the
    // tree, located over the whole source.
    used = b.at(b.name("upper"), "upper");
    return b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{}),
                                b.make<VariableReferenceNode>(used));
  });
  ASSERT_TRUE(result.hasResult());
  const scope::ScopesNavigator& graph = *result.getResult().dummyScopesNavigator;
  // No reference is left unresolved, and the check below shows where upper leads: to
  // zr::Core::upper, through the injected import, since the header was built empty.
  EXPECT_TRUE(graph.invalidRefs().empty());
  std::optional<scope::Reference> reference = graph.resolveVariable(*used);
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(reference->fqnReferenceName(), u"zr::Core::upper");
  EXPECT_EQ(recorded(), Strings{});
}

// ---- implicit output ----

TEST_F(ImplicitTransformers, AnOutputFormatIsDeclaredOnlyForAScriptWithoutOutput) {
  // Calls the output step directly, with the format as an argument, because a default context
  // supplies none. No other step runs, so the expected headers have no core import.
  struct Case {
    const char* title;
    std::optional<utils::Text> mimeType;
    bool withOutput;
    Strings header;
  };
  const Case cases[] = {
      {"a format and no output directive",
       u"application/json",
       false,
       {"output application/json (injected)", "%zr", "var a"}},
      {"no format", std::nullopt, false, {"%zr", "var a"}},
      {"an output directive", u"application/json", true, {"%zr", "output text/csv", "var a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<DirectiveNode*> directives{arena_.make<VersionDirective>(
        arena_.make<VersionMajor>(u"2"), arena_.make<VersionMinor>(u"0"), CodeAnnotations{})};
    // The written output uses text/csv and the prescribed format is application/json, so the
    // listing tells them apart: the written one must stay as it is, with nothing added in front.
    if (c.withOutput)
      directives.push_back(arena_.make<OutputDirective>(nullptr, arena_.make<ContentType>(u"text/csv"),
                                                        std::nullopt, nullptr, CodeAnnotations{}));
    directives.push_back(moduleVar("a"));
    auto* root =
        arena_.make<DocumentNode>(arena_.make<HeaderNode>(directives), arena_.make<NumberNode>(u"1"));
    ImplicitOutputTransformer::addOutput(root, c.mimeType, arena_);
    EXPECT_EQ(directiveLines(root->header->directives), c.header);
  }
}

TEST_F(ImplicitTransformers, NoContextPrescribesAnOutputFormat) {
  // States the premise first: with no format in the context, the full chain has no output to
  // declare and the header gains just the core import.
  EXPECT_EQ(ctx_->implicitOutputMimeType(), std::nullopt);
  EXPECT_EQ(scriptHeader("%zr 2.0\n---\n1",
                         [](TreeBuilder& b) {
                           return b.make<DocumentNode>(
                               b.make<HeaderNode>(std::vector<DirectiveNode*>{version(b)}),
                               b.make<NumberNode>(u"1"));
                         }),
            (Strings{"%zr", "import * from zr::Core (injected)"}));
}

TEST_F(ImplicitTransformers, TheWholeCanonicalOrderOfAScriptHeader) {
  // Overloads are grouped first; then the inputs go in front and the core import at the end.
  ctx_->addImplicitInput({u"a"});
  ctx_->addImplicitInput({u"b"});
  constexpr std::string_view source = "%zr 2.0\nfun f(x) = 1\nvar v = 1\nfun f(x, y) = 2\n---\nv";
  auto header = scriptHeader(source, [](TreeBuilder& b) {
    // Each function is named f and has the body 1, whatever its fragment says. Only the parameters
    // differ, which is enough for two overloads, and the listing does not show bodies.
    auto fun = [&b](std::string_view fragment, std::vector<std::string_view> params) {
      std::vector<FunctionParameter*> list;
      for (std::string_view p : params)
        list.push_back(b.make<FunctionParameter>(b.name(p)));
      auto* function =
          b.make<FunctionNode>(b.make<FunctionParameters>(std::move(list)), b.make<NumberNode>(u"1"));
      return b.at(b.make<FunctionDirectiveNode>(b.name("f"), function, CodeAnnotations{}), fragment);
    };
    return b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{
                                    version(b), fun("fun f(x) = 1", {"x"}), var(b, "v", "var v = 1"),
                                    fun("fun f(x, y) = 2", {"x", "y"})}),
                                b.make<VariableReferenceNode>(b.name("v")));
  });
  // From %zr, f(x), v, f(x, y), the grouping leaves %zr, v and one f with two overloads, so f now
  // follows v. Then a goes to the front, b goes before a, and the import is appended.
  EXPECT_EQ(header, (Strings{"input b internal/internal (injected)", "input a internal/internal (injected)",
                             "%zr", "var v", "fun f[2]", "import * from zr::Core (injected)"}));
  EXPECT_EQ(recorded(), Strings{});
}

} // namespace
} // namespace korvane::parser::phase::test

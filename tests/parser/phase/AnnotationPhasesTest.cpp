// Source annotations taking effect: the processor phases of the three stages, the default
// arguments of usages, the target check and the since versions, over whole scripts read by the
// grammar and run through the script chain with the standard library (plus small in-memory
// modules), and the processors and the parsing stage on hand-built trees.
#include "parser/annotation/Marks.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/functions/OverloadedFunctionNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/DocumentNode.h"
#include "parser/phase/AnnotationProcessorPhases.h"
#include "parser/phase/AnnotationScopePhases.h"
#include "parser/phase/LibraryPipelineSupport.h"
#include "parser/phase/ScopeGraphPhases.h"
#include "parser/phase/StreamingCapableVariableMarkerPhase.h"
#include "parser/phase/TailRecursiveMarkerPhase.h"
#include "scope/AstNavigator.h"
#include "versioncheck/LanguageLevelVersionCheckPhase.h"

namespace korvane::parser::phase::test {
namespace {

using namespace ast;
using Strings = std::vector<std::string>;

// The marks this feature adds, as text, in the node's order.
Strings marks(const AstNode* node) {
  Strings out;
  for (const annotation::AstNodeAnnotation* mark : node->annotations()) {
    auto kind = mark->kind();
    // Marks of other kinds are passed over, so an expected list names the labels, internal and
    // since marks alone and does not change when another phase marks the same node.
    if (kind == annotation::MarkKind::InternalAstNodeAnnotation ||
        kind == annotation::MarkKind::LabelsAstNodeAnnotation ||
        kind == annotation::MarkKind::SinceAstNodeAnnotation)
      out.push_back(u8(mark->toString()));
  }
  return out;
}

// Functions and annotation declarations hold their name in a field of their own; any other
// directive goes through `declaredVariableName`. The result can be null, which `declaration`
// checks for before comparing.
const NameIdentifier* nameOf(const DirectiveNode* d) {
  if (auto* f = dyn_cast<FunctionDirectiveNode>(d))
    return f->variable;
  if (auto* a = dyn_cast<AnnotationDirectiveNode>(d))
    return a->nameIdentifier;
  return declaredVariableName(d);
}

// The directive of the root's header (or module) that declares `name`.
DirectiveNode* declaration(const AstNode* root, std::string_view name) {
  // A module keeps its directives in `elements`, a script in its header. Any root that is not a
  // ModuleNode is cast to DocumentNode, so pass in a whole tree, not a part of one.
  const NodeSeq<DirectiveNode>& directives = root->kind() == Kind::ModuleNode
                                                 ? cast<ModuleNode>(root)->elements
                                                 : cast<DocumentNode>(root)->header->directives;
  // The first match wins. That is enough for overloads, because the tests find a whole group as
  // one outer directive and then open it with `overloadsOf`.
  for (DirectiveNode* d : directives)
    if (const NameIdentifier* n = nameOf(d); n != nullptr && u8(n->name) == name)
      return d;
  // ADD_FAILURE records the failure without ending the test, so the null goes on to the caller.
  ADD_FAILURE() << "no declaration of " << name;
  return nullptr;
}
// For a plain function only: when the literal is an overload group the inner `dyn_cast` gives
// null. The outer `cast` requires a `fun` directive, so check the kind first if a variable is
// possible.
FunctionNode* literalOf(const DirectiveNode* d) {
  return dyn_cast<FunctionNode>(cast<FunctionDirectiveNode>(d)->literal);
}
// The counterpart of `literalOf` for groups: each overload is a function directive with
// annotations of its own, while the outer directive stands for the whole group.
std::vector<FunctionDirectiveNode*> overloadsOf(const DirectiveNode* d) {
  std::vector<FunctionDirectiveNode*> out;
  for (AstNode* o : cast<OverloadedFunctionNode>(cast<FunctionDirectiveNode>(d)->literal)->functionDirectives)
    out.push_back(cast<FunctionDirectiveNode>(o));
  return out;
}
AnnotationNode* usage(const DirectiveNode* d, size_t index = 0) {
  return d->codeAnnotations.at(index);
}
// A usage without an argument list has null `args` and gives an empty result here, just as an
// empty list would. Tests to which the difference matters look at `args` itself.
Strings argumentNames(const AnnotationNode* a) {
  Strings out;
  if (a->args != nullptr)
    for (const AnnotationArgumentNode* arg : a->args->args)
      out.push_back(u8(arg->name->name));
  return out;
}

// Holds the library pipeline and one in-memory module, lib::Ann. Tests either compile a whole
// script with `compiled`, or take a context from `newRequest` and run the stages one by one to
// look at the tree between them.
class AnnotationPhases : public ::testing::Test {
 protected:
  // Compiles the script; it must pass the whole chain without an error (warnings are allowed).
  AstNode& compiled(const std::string& script) {
    // Both checks below are EXPECTs with the script as their text, so a failing row of a table
    // shows its own source.
    auto result = library_.compile(script);
    EXPECT_FALSE(library_.last().messageCollector().hasErrors()) << script;
    EXPECT_TRUE(result.hasResult()) << script;
    return *result.getResult().astNode;
  }

  // A request context over the fixture's module manager.
  ParsingContext& newRequest() {
    // Every context made here works over the same module manager, so lib::Ann is one tree for all
    // of them. The pointer comparisons in the default-argument tests depend on that.
    return *ParsingContext::apply(arena_, *NameIdentifier::ANONYMOUS_NAME(), &library_.manager());
  }
  // The tree of lib::Ann, as the module manager keeps it.
  const AstNode* moduleRoot() {
    // Asks for the scope-checked module, not merely the parsed one, so the usage on `m` already
    // has its defaults: written as `y` alone, it reads y, x, z.
    auto scoped = library_.manager().scopeCheckModule(NameIdentifier(u"lib::Ann"), newRequest());
    return scoped->getResult().astNode;
  }

  // Owns the contexts, resources and collectors the tests make, which therefore live until the
  // fixture ends. It is declared before `library_` and so is destroyed after it.
  utils::Arena arena_;
  // In `Three` the parameter without a default stands between two that have one, so appended
  // arguments can be told from plain declaration order. `Plain` has no defaults at all, and `m` is
  // a usage inside the module itself.
  LibraryPipeline library_{{"lib/Ann.zrl", "annotation Three(x: String = \"dx\", y: String, z: Number = 3)\n"
                                           "annotation Plain(a: String)\n"
                                           "@Three(y = \"in the module\")\nvar m = 1\n"}};
};

// ---- canonical stage: @Labels and @Internal ----

TEST_F(AnnotationPhases, LabelsAndInternalMarks) {
  // A mark lands on the function literal for `fun` and on the directive for `var`. An unusable
  // `labels` value still gives a mark, with an empty list. In `["a", x]` the reference is dropped
  // although `x` holds "b", leaving List(a). In the last row the name resolves to the script's own
  // declaration instead of zr::Core::Labels, so no processor is found.
  const struct {
    const char* what;
    const char* script;
    const char* declared;
    Strings onDirective;
    Strings onLiteral; // the function literal of a `fun` directive
  } rows[] = {
      {"labels go to the function literal",
       "@Labels(labels = [\"a\", \"b\"])\nfun f() = 1\n---\n1",
       "f",
       {},
       {"LabelsAstNodeAnnotation(List(a,b))"}},
      {"no argument", "@Labels\nfun f() = 1\n---\n1", "f", {}, {"LabelsAstNodeAnnotation(List())"}},
      {"a text instead of an array",
       "@Labels(labels = \"a\")\nfun f() = 1\n---\n1",
       "f",
       {},
       {"LabelsAstNodeAnnotation(List())"}},
      {"a non-literal element is skipped",
       "var x = \"b\"\n@Labels(labels = [\"a\", x])\nfun f() = 1\n---\n1",
       "f",
       {},
       {"LabelsAstNodeAnnotation(List(a))"}},
      {"on a variable, the directive itself",
       "@Labels(labels = [\"a\"])\nvar v = 1\n---\nv",
       "v",
       {"LabelsAstNodeAnnotation(List(a))"},
       {}},
      {"through a qualified name",
       "@zr::Core::Labels(labels = [\"q\"])\nvar v = 1\n---\nv",
       "v",
       {"LabelsAstNodeAnnotation(List(q))"},
       {}},
      {"two internal usages, two marks",
       "@Internal(permits = [])\n@Internal(permits = [])\nvar v = 1\n---\nv",
       "v",
       {"InternalAstNodeAnnotation()", "InternalAstNodeAnnotation()"},
       {}},
      {"a script's own Labels runs nothing",
       "annotation Labels(labels: Array<String>)\n@Labels(labels = [\"a\"])\nfun f() = 1\n---\n1",
       "f",
       {},
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const DirectiveNode* d = declaration(&compiled(row.script), row.declared);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(marks(d), row.onDirective);
    // A variable has no function literal to read, so `onLiteral` is compared for `fun` rows only.
    if (d->kind() == Kind::FunctionDirectiveNode) {
      EXPECT_EQ(marks(literalOf(d)), row.onLiteral);
    }
  }
}

// The canonical processors only append marks: the provisional graph still stands for the tree,
// and the scope phases keep it (the marks are there, the references resolve through it).
TEST_F(AnnotationPhases, MarksKeepTheProvisionalGraph) {
  // The first script puts the mark on a function literal, the second on a variable whose neighbour
  // carries an internal mark. Both have references that must resolve after the marking.
  const struct {
    const char* script;
    const char* declared;
  } rows[] = {
      {"@Labels(labels = [\"a\"])\nfun f(x) = x\n---\nf(1)", "f"},
      {"@Internal(permits = [])\nvar v = 1\n@Labels(labels = [\"b\"])\nvar w = v\n---\nw", "w"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    // The two stages are run by hand, in one context, because the checks concern what the first
    // hands to the second; `compiled` would show the final tree only.
    ParsingContext& ctx = newRequest();
    auto* resource = arena_.make<TarnelResource>(u"anonymous", u16(row.script));
    auto canonical = MappingParser::parse(
        *MappingParser(grammar::GrammarDocumentParser::script()).canonicalAstPhase(), *resource, ctx);
    ASSERT_TRUE(canonical.hasResult());
    // A graph found under the tree facts means the canonical stage still counts it as valid for
    // this tree after the processors have run.
    EXPECT_NE(canonical.getResult().facts.scopeGraph(ScopeGraphPhase::kTreeFacts), nullptr);
    const DirectiveNode* d = declaration(canonical.getResult().astNode, row.declared);
    ASSERT_NE(d, nullptr);
    const AstNode* marked =
        d->kind() == Kind::FunctionDirectiveNode ? static_cast<const AstNode*>(literalOf(d)) : d;
    // Checked before the scope phases run, which shows that the mark comes from the canonical
    // stage.
    EXPECT_EQ(marks(marked).size(), 1u);
    auto scoped = MappingParser::scopePhasePhases()->call(canonical.getResult(), ctx);
    ASSERT_TRUE(scoped.hasResult());
    // The scope result has to hold the very navigator of the canonical stage. A graph built afresh
    // would resolve the names equally well but fail here.
    EXPECT_EQ(scoped.getResult().scope, canonical.getResult().dummyScopesNavigator);
    EXPECT_FALSE(ctx.messageCollector().hasErrors());
  }
}

// Hand-built `@Labels var v = 1`: the canonical stage dispatches on what the name resolves to in
// the provisional graph, whatever kind of declaration that is, and skips a name that resolves
// nowhere without a message.
class CanonicalStage : public PipelineFixture {
 protected:
  // The manager passed in decides what zr::Core declares, and with it whether `Labels` resolves.
  // The tree is the same for each call.
  VarDirective* run(ModuleParsingPhasesManager& core) {
    ctx_ = newContext(&core);
    VarDirective* var = nullptr;
    // `var` is filled while the callback builds the tree and read once the chain has run. This
    // works because a processor marks the node in place instead of replacing it.
    auto result = runScript("@Labels\nvar v = 1\n---\n1", [&var](TreeBuilder& b) {
      auto* labels = b.at(b.make<AnnotationNode>(b.at(b.name("Labels"), "Labels")), "@Labels");
      var = b.at(b.make<VarDirective>(b.at(b.name("v"), "v"), b.make<NumberNode>(u"1"), nullptr,
                                      CodeAnnotations{labels}),
                 "var v = 1");
      return b.make<DocumentNode>(b.make<HeaderNode>(std::vector<DirectiveNode*>{var}),
                                  b.make<NumberNode>(u"1"));
    });
    EXPECT_TRUE(result.hasResult());
    // Holds for both callers: an annotation name that resolves nowhere leaves no message, not even
    // a warning.
    EXPECT_EQ(recorded(), Strings{});
    return var;
  }
};

TEST_F(CanonicalStage, DispatchesOnTheResolvedNameOnly) {
  // The two runs differ only in whether zr::Core has the name. With it, the usage without
  // arguments gives a mark with an empty list; without it, the processor is not reached and the
  // variable stays unmarked.
  CoreModuleManager declaresLabels({u"Labels"});
  EXPECT_EQ(marks(run(declaresLabels)), Strings{"LabelsAstNodeAnnotation(List())"});
  CoreModuleManager declaresNothing;
  EXPECT_EQ(marks(run(declaresNothing)), Strings{});
}

// An overload group reached as one node: one mark object for every overload's literal.
TEST(AnnotationProcessors, LabelsOnAGroupShareOneMark) {
  utils::Arena arena;
  // Each call makes a separate directive with its own literal, without parameters and with a null
  // body; the processor needs no more than the literal to put its mark on.
  auto overload = [&arena] {
    return arena.make<FunctionDirectiveNode>(
        arena.make<NameIdentifier>(u"f"),
        arena.make<FunctionNode>(arena.make<FunctionParameters>(std::vector<FunctionParameter*>{}), nullptr),
        CodeAnnotations{});
  };
  auto* group = arena.make<OverloadedFunctionNode>(NodeList{overload(), overload()});
  auto* outer = arena.make<FunctionDirectiveNode>(arena.make<NameIdentifier>(u"f"), group, CodeAnnotations{});
  auto* labels = arena.make<AnnotationNode>(arena.make<NameIdentifier>(u"Labels"));
  scope::AstNavigator navigator(outer);
  MessageCollector collector;
  // Called directly, without the chain, so that the directive it receives is the outer one of the
  // group and not one of the overloads.
  LabelsAnnotationProcessor::instance().run(*outer, navigator, nullptr, collector, *labels, arena);
  std::vector<FunctionNode*> literals = group->functions();
  ASSERT_EQ(literals[0]->annotations().size(), 1u);
  ASSERT_EQ(literals[1]->annotations().size(), 1u);
  // Compares addresses, not text: both literals must hold the same mark object. Two equal marks
  // would read alike through `marks` and fail here.
  EXPECT_EQ(literals[0]->annotations()[0], literals[1]->annotations()[0]);
  EXPECT_EQ(marks(literals[0]), Strings{"LabelsAstNodeAnnotation(List())"});
  EXPECT_TRUE(outer->annotations().empty());
}

// ---- parsing stage ----

TEST(ParsingAnnotationProcessorPhaseTest,
     AnEmptyTableLeavesTheInputAsItIsAndARegisteredProcessorGoesByLocalName) {
  utils::Arena arena;
  // No module manager is given, since this stage runs before names are resolved. For the same
  // reason `w` below needs no declaration.
  ParsingContext& ctx = *ParsingContext::apply(arena, *NameIdentifier::ANONYMOUS_NAME(), nullptr);
  auto* mine = arena.make<AnnotationNode>(arena.make<NameIdentifier>(u"lib::Mine"));
  auto* var = arena.make<VarDirective>(arena.make<NameIdentifier>(u"v"), arena.make<NameIdentifier>(u"w"),
                                       nullptr, CodeAnnotations{mine});
  auto* root = arena.make<DocumentNode>(arena.make<HeaderNode>(std::vector<DirectiveNode*>{var}), var->value);
  auto* resource = arena.make<TarnelResource>(u"anonymous", u"");
  auto* input = arena.make<ParsingContentInput>(*resource, ctx.nameIdentifier());
  ParsingResult parsed(*input, *root);

  ASSERT_TRUE(ctx.parsingPhaseAnnotationProcessors().empty());
  auto result = ParsingAnnotationProcessorPhase().call(parsed, ctx);
  // With no processor registered the phase hands back the result it was given, the same object and
  // not a copy.
  EXPECT_EQ(&result.getResult(), &parsed);
  EXPECT_TRUE(var->annotations().empty());

  // Registered as `Mine`, while the usage is written `lib::Mine`. Without a scope the phase cannot
  // resolve the name and matches its last part; the canonical table, in contrast, is keyed by
  // fully qualified names.
  ctx.parsingPhaseAnnotationProcessors().put(*arena.make<NameIdentifier>(u"Mine"),
                                             InternalAnnotationProcessor::instance());
  // The result is the same object even though a processor ran, because the mark is added to the
  // existing node. The first call left no mark, so exactly one is expected afterwards.
  EXPECT_EQ(&ParsingAnnotationProcessorPhase().call(parsed, ctx).getResult(), &parsed);
  EXPECT_EQ(marks(var), Strings{"InternalAstNodeAnnotation()"});
  EXPECT_FALSE(ctx.messageCollector().hasErrors());
}

TEST(AnnotationProcessors, EveryContextStartsWithTheLanguagesRegistrations) {
  utils::Arena arena;
  ParsingContext& root = *ParsingContext::apply(arena, *NameIdentifier::ANONYMOUS_NAME(), nullptr);
  // The child has another name and must hold the same entries as its root, so a nested context
  // handles annotations no differently.
  ParsingContext& child = *root.child(*arena.make<NameIdentifier>(u"zr::M"), arena);
  for (ParsingContext* ctx : {&root, &child}) {
    EXPECT_EQ(ctx->canonicalPhaseAnnotationProcessorFor().find(u"zr::Core::Labels"),
              &LabelsAnnotationProcessor::instance());
    EXPECT_EQ(ctx->canonicalPhaseAnnotationProcessorFor().find(u"zr::Core::Internal"),
              &InternalAnnotationProcessor::instance());
    EXPECT_EQ(ctx->scopePhaseAnnotationProcessors().find(u"zr::Core::Since"),
              &SinceAnnotationProcessor::instance());
    EXPECT_EQ(ctx->scopePhaseAnnotationProcessors().find(u"zr::Core::TailRec"),
              &TailRecValidatorAnnotationProcessor::instance());
    EXPECT_EQ(ctx->scopePhaseAnnotationProcessors().find(u"zr::Core::StreamCapable"),
              &StreamValidatorAnnotationProcessor::instance());
    // The sizes pin the tables down: a processor added to the language's registrations fails here
    // until the counts, and a lookup for it, are brought up to date.
    EXPECT_EQ(ctx->canonicalPhaseAnnotationProcessorFor().size(), 2u);
    EXPECT_EQ(ctx->scopePhaseAnnotationProcessors().size(), 3u);
    EXPECT_TRUE(ctx->parsingPhaseAnnotationProcessors().empty());
  }
  // Local names and loaders do not reach a fully qualified entry.
  EXPECT_EQ(root.canonicalPhaseAnnotationProcessorFor().find(u"Labels"), nullptr);
  EXPECT_EQ(root.canonicalPhaseAnnotationProcessorFor().find(NameIdentifier(u"zr::Core::Labels", u"zr")),
            nullptr);
}

TEST(AnnotationProcessors, AMarkIsNeverAppendedToAFrozenNode) {
  utils::Arena arena;
  NameIdentifier open(u"a"), frozen(u"b");
  frozen.markFrozen();
  annotation::InternalAstNodeAnnotation mark;
  EXPECT_TRUE(appendMark(open, mark));
  // In a debug build the call must die with this text, and it does so in a child process, leaving
  // this one untouched. With NDEBUG it simply runs here, and the next line then checks that
  // nothing was appended.
  EXPECT_DEBUG_DEATH(appendMark(frozen, mark), "published module tree");
  EXPECT_TRUE(frozen.annotations().empty());
}

// ---- scope stage: default arguments ----

TEST_F(AnnotationPhases, DefaultArgumentsAreTheDeclarationsOwnNodes) {
  // Written arguments keep their order and the missing defaults follow in declaration order. For
  // `@Three(z = 1, y = "g")` the list starts as z, y; then x is missing and appended, while z is
  // present and skipped. A parameter without a default is never made up: plain `@Three` gets x and
  // z but no y, and still compiles without an error.
  const struct {
    const char* what;
    const char* usage;
    Strings arguments;
    size_t injected;
  } rows[] = {
      {"a given argument first, then the defaults in declaration order",
       "@Three(y = \"g\")",
       {"y", "x", "z"},
       2},
      {"z and y given: only x appended", "@Three(z = 1, y = \"g\")", {"z", "y", "x"}, 1},
      {"no argument list at all", "@Three", {"x", "z"}, 2},
      {"undeclared arguments stay", "@Three(w = 1, y = \"g\")", {"w", "y", "x", "z"}, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    AstNode& root = compiled(std::string("import * from lib::Ann\n") + row.usage + "\nvar v = 1\n---\nv");
    const AnnotationNode* three = usage(declaration(&root, "v"));
    EXPECT_EQ(argumentNames(three), row.arguments);
    // The bare `@Three` was written without a list, so injection has to create one.
    ASSERT_NE(three->args, nullptr);
    // Only the added arguments carry the injected mark, not the list around them. The list has no
    // stored location, even in the rows where the script wrote one.
    EXPECT_FALSE(three->args->hasAnnotation<annotation::InjectedNodeAnnotation>());
    EXPECT_EQ(three->args->storedLocation(), nullptr);
    const auto* declared = cast<AnnotationDirectiveNode>(declaration(moduleRoot(), "Three"));
    size_t injected = 0;
    for (const AnnotationArgumentNode* arg : three->args->args) {
      if (!arg->hasAnnotation<annotation::InjectedNodeAnnotation>())
        continue;
      ++injected;
      EXPECT_EQ(arg->storedLocation(), nullptr);
      // Only x and z have defaults, so an injected argument that is not x must be z, the third
      // parameter.
      const AnnotationParameterNode* param =
          arg->name->name == u"x" ? declared->params->paramList[0] : declared->params->paramList[2];
      // Name and value are the declaration's own nodes, shared by address with the module's tree.
      // A later phase must therefore not change an injected argument's value for one usage, as it
      // would change it for all.
      EXPECT_EQ(arg->name, param->nameIdentifier);
      EXPECT_EQ(arg->value, param->defaultValue);
    }
    EXPECT_EQ(injected, row.injected);
  }
}

TEST_F(AnnotationPhases, AUsageWithNothingToInjectKeepsItsArguments) {
  // Four ways of having nothing to add: all given, no defaults declared, neither list nor
  // defaults, and a name that resolves to a function. All four must leave `args` exactly as
  // parsed.
  const struct {
    const char* what;
    const char* usage;
  } rows[] = {
      {"every parameter given", "@Three(x = \"1\", y = \"2\", z = 4)"},
      {"a declaration without defaults", "@Plain(a = \"p\")"},
      {"no list and nothing to add", "@Plain"},
      {"a name that is no annotation", "@f"},
  };
  const auto* module = cast<ModuleNode>(moduleRoot());
  // The module's state is captured before any row runs and compared after the last, so a change
  // made by any of the scripts would show.
  const AnnotationNode* inModule = usage(declaration(module, "m"));
  const AnnotationArgumentsNode* moduleArgs = inModule->args;
  const NodeSeq<AnnotationParameterNode>& params =
      cast<AnnotationDirectiveNode>(declaration(module, "Three"))->params->paramList;
  // One entry per parameter, with 0 where there is no default, so the indexes match those of
  // `params` in the loop at the end.
  std::vector<size_t> markCounts;
  for (const AnnotationParameterNode* param : params)
    markCounts.push_back(param->defaultValue != nullptr ? param->defaultValue->annotations().size() : 0);
  EXPECT_EQ(argumentNames(inModule), (Strings{"y", "x", "z"}));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ParsingContext& ctx = newRequest();
    auto* resource =
        arena_.make<TarnelResource>(u"anonymous", u16(std::string("import * from lib::Ann\nfun f() = 1\n") +
                                                      row.usage + "\nvar v = 1\n---\nv"));
    // The stages are run apart because the pointer to the written arguments has to be taken after
    // parsing and before the scope stage, where injection happens.
    auto canonical = MappingParser::parse(
        *MappingParser(grammar::GrammarDocumentParser::script()).canonicalAstPhase(), *resource, ctx);
    ASSERT_TRUE(canonical.hasResult());
    const AnnotationNode* written = usage(declaration(canonical.getResult().astNode, "v"));
    const AnnotationArgumentsNode* before = written->args;
    auto scoped = MappingParser::scopePhasePhases()->call(canonical.getResult(), ctx);
    ASSERT_TRUE(scoped.hasResult());
    EXPECT_FALSE(ctx.messageCollector().hasErrors());
    // For `@Plain` and `@f` both sides are null, so this also shows that no empty list is created.
    EXPECT_EQ(written->args, before);
  }
  // The module's tree is as it was: its own usage, and no mark on the shared default values.
  EXPECT_TRUE(module->isFrozen());
  // The same list object with the same three names: the defaults were neither added again nor put
  // into a new list.
  EXPECT_EQ(inModule->args, moduleArgs);
  EXPECT_EQ(argumentNames(inModule), (Strings{"y", "x", "z"}));
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i]->defaultValue != nullptr) {
      EXPECT_EQ(params[i]->defaultValue->annotations().size(), markCounts[i]);
    }
  }
}
// ---- scope stage: @Since and the target check ----

const char* const OVERLOADS = "@Since(version = \"2.5.0\")\nfun f(a: String) = 1\n"
                              "%s\nfun f(a: Number) = 2\n"
                              "@Since(version = \"2.4.0\")\nfun f(a: Boolean) = 3\n---\n1";

// Gives the middle overload its annotation. The outer two have 2.5.0 and 2.4.0, so a middle
// version of 2.3.0 is the lowest without being first or last, and picking by position would give a
// wrong answer.
std::string overloads(const char* middleAnnotation) {
  std::string script = OVERLOADS;
  script.replace(script.find("%s"), 2, middleAnnotation);
  return script;
}

// The version is written with commas here, as the mark prints it: `since("2,4,0")` stands for
// `@Since(version = "2.4.0")`.
std::string since(const char* version) {
  return std::string("SinceAstNodeAnnotation(SVersion(") + version + "))";
}

TEST_F(AnnotationPhases, SinceMarksTheDeclaration) {
  // Only a text with three parts gives a mark. "2.4" and the number 2.4 are passed over without an
  // error, since `compiled` would fail on one. Unlike labels, the mark of a function goes on the
  // directive, not on its literal.
  const struct {
    const char* what;
    const char* script;
    Strings expected;
  } rows[] = {
      {"a three-part version", "@Since(version = \"2.4.0\")\nfun f() = 1\n---\n1", {since("2,4,0")}},
      {"a two-part text", "@Since(version = \"2.4\")\nfun f() = 1\n---\n1", {}},
      {"a number", "@Since(version = 2.4)\nfun f() = 1\n---\n1", {}},
      {"on a variable", "@Since(version = \"2.0.1\")\nvar f = 1\n---\nf", {since("2,0,1")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(marks(declaration(&compiled(row.script), "f")), row.expected);
  }
}

TEST_F(AnnotationPhases, AnOverloadGroupTakesTheEarliestVersionWhenEveryOverloadSaysSince) {
  // From 2.5.0, 2.3.0 and 2.4.0 the group takes 2.3.0. One overload without a version leaves the
  // group unmarked. So does one written with the qualified name, even though that overload gets
  // its own mark: the group needs the short form on every overload.
  const struct {
    const char* what;
    const char* middle;
    Strings outer;
    std::vector<Strings> overloads;
  } rows[] = {
      {"all three",
       "@Since(version = \"2.3.0\")",
       {since("2,3,0")},
       {{since("2,5,0")}, {since("2,3,0")}, {since("2,4,0")}}},
      {"one without", "", {}, {{since("2,5,0")}, {}, {since("2,4,0")}}},
      {"one qualified",
       "@zr::Core::Since(version = \"2.3.0\")",
       {},
       {{since("2,5,0")}, {since("2,3,0")}, {since("2,4,0")}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const DirectiveNode* outer = declaration(&compiled(overloads(row.middle)), "f");
    EXPECT_EQ(marks(outer), row.outer);
    std::vector<FunctionDirectiveNode*> members = overloadsOf(outer);
    // An ASSERT, because the loop below indexes `row.overloads` by the number of members found.
    ASSERT_EQ(members.size(), row.overloads.size());
    for (size_t i = 0; i < members.size(); ++i) {
      EXPECT_EQ(marks(members[i]), row.overloads[i]) << "overload " << i;
      // The group's mark is an object of its own.
      if (!row.outer.empty()) {
        EXPECT_NE(outer->annotation<annotation::SinceAstNodeAnnotation>(),
                  members[i]->annotation<annotation::SinceAstNodeAnnotation>());
      }
    }
  }
}

TEST_F(AnnotationPhases, AScriptsOwnTargetListIsCheckedAndRunsNoProcessor) {
  const char* declared = "@AnnotationTarget(targets = [\"Function\"])\nannotation Mine()\n";
  EXPECT_EQ(marks(declaration(&compiled(std::string(declared) + "@Mine\nfun f() = 1\n---\n1"), "f")),
            Strings{});

  // Compiled directly and not through `compiled`, which would fail the test on the error wanted
  // here.
  auto failed = library_.compile(std::string(declared) + "@Mine\nvar v = 1\n---\nv");
  EXPECT_FALSE(failed.hasResult());
  EXPECT_EQ(library_.messages(),
            Strings{"error 3:1 [@Mine] Annotation is only valid on: `Function` targets."});
}

// ---- language level ----

class LanguageLevel : public AnnotationPhases {
 protected:
  // Uses the constructor in order to pass the level. Each context gets a collector of its own, so
  // the messages of one row do not reach the next; nullopt stands for a context without a level.
  ParsingContext& withLevel(std::optional<versioncheck::SVersion> level) {
    return *arena_.make<ParsingContext>(arena_, *NameIdentifier::ANONYMOUS_NAME(),
                                        *arena_.make<MessageCollector>(), &library_.manager(),
                                        std::vector<const NameIdentifier*>{}, true, 5, true, nullptr, level,
                                        DefaultParsingContextSettings::instance());
  }
  // Stops after the canonical stage, leaving each test to choose the script's or the module's
  // scope phases for the same tree.
  PhaseResult<ParsingResultWithDummyScopeNavigator> canonical(const std::string& script,
                                                              ParsingContext& ctx) {
    auto* resource = arena_.make<TarnelResource>(u"anonymous", u16(script));
    return MappingParser::parse(*MappingParser(grammar::GrammarDocumentParser::script()).canonicalAstPhase(),
                                *resource, ctx);
  }
  // Errors only: warnings recorded in the same context are left out of the comparison.
  static Strings errors(const ParsingContext& ctx) {
    Strings out;
    for (const MessageEntry& e : ctx.messageCollector().errorMessages())
      out.push_back(describe("error", e));
    return out;
  }

  // Uses namesOf of zr::Core (overloads since 2.3.0 and 2.4.0) and a literal type (2.5.0).
  const std::string script_ = "var t: \"a\" = \"a\"\n---\nnamesOf({a: t})";
};

TEST_F(LanguageLevel, WithoutALevelThePhaseChangesNothing) {
  ParsingContext& ctx = withLevel(std::nullopt);
  auto result = canonical(script_, ctx);
  ASSERT_TRUE(result.hasResult());
  // The module chain is used on purpose: it has no check for new constructs, so the phase under
  // test runs just once, by hand, below.
  auto scoped = ModuleParser::scopePhasePhases()->call(result.getResult(), ctx);
  ASSERT_TRUE(scoped.hasResult());
  // Counted just before the phase, so messages from earlier phases do not matter and only what it
  // adds itself would show.
  const size_t errors = ctx.messageCollector().errorMessages().size();
  const size_t warnings = ctx.messageCollector().warningMessages().size();
  auto checked = versioncheck::LanguageLevelVersionCheckPhase().call(scoped.getResult(), ctx);
  // Without a level the phase must return the same result object and the context's own collector,
  // not copies of them.
  EXPECT_EQ(&checked.getResult(), &scoped.getResult());
  EXPECT_EQ(checked.messageCollector(), &ctx.messageCollector());
  EXPECT_EQ(ctx.messageCollector().errorMessages().size(), errors);
  EXPECT_EQ(ctx.messageCollector().warningMessages().size(), warnings);
}

TEST_F(LanguageLevel, ALibraryDeclarationLaterThanTheLevelIsAnError) {
  // The version reported for `namesOf` is 2.3.0, the earlier of its two overload versions. A level
  // of 2.2.0 is below it and fails; 2.3.0 is equal to it and passes, so the comparison is
  // inclusive.
  const struct {
    versioncheck::SVersion level;
    Strings expected;
  } rows[] = {
      {{2, 2, 0},
       {"error 1:1 [namesOf] `namesOf` requires runtime version `2.3.0`, but your version level is `2.2.0`."}},
      {{2, 3, 0}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(u8(row.level.toString()));
    ParsingContext& ctx = withLevel(row.level);
    auto result = canonical("namesOf({})", ctx);
    ASSERT_TRUE(result.hasResult());
    // The result is not used, since it may be a failure; the errors are read from the context.
    MappingParser::scopePhasePhases()->call(result.getResult(), ctx);
    EXPECT_EQ(errors(ctx), row.expected);
  }
}

// Below 2.5.0 a literal type is an error in the script chain; the module chain has no such check.
TEST_F(LanguageLevel, ANewerConstructBelowItsVersionFailsScriptsOnly) {
  // 2.4.9 lies just below 2.5.0: the minor version decides and the higher patch number does not
  // help. The script passes at exactly 2.5.0. The module row repeats the failing level to show
  // that the chain makes the difference.
  const struct {
    const char* chain;
    versioncheck::SVersion level;
    Strings expected;
  } rows[] = {
      {"script",
       {2, 4, 9},
       {"error 1:8 [\"a\"] `LiteralTypeNode` was introduced on version `2.5.0`, but your version level is `2.4.9`.`"}},
      {"script", {2, 5, 0}, {}},
      {"module", {2, 4, 9}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.chain) + " " + u8(row.level.toString()));
    ParsingContext& ctx = withLevel(row.level);
    auto result = canonical("var t: \"a\" = \"a\"\n---\nt", ctx);
    ASSERT_TRUE(result.hasResult());
    // Both chains receive a tree parsed by the script rule from the same text, so differing errors
    // can only come from the level or the chain.
    auto chain = std::string(row.chain) == "script" ? MappingParser::scopePhasePhases()
                                                    : ModuleParser::scopePhasePhases();
    chain->call(result.getResult(), ctx);
    EXPECT_EQ(errors(ctx), row.expected);
  }
}

} // namespace
} // namespace korvane::parser::phase::test

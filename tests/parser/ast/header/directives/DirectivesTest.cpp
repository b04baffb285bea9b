/*
 * Checks the nodes for a script's header directives: their names, the order of their children,
 * equality and hashing, annotations, placeholders for missing parts, locations and text forms. No
 * source is parsed here; helpers of the fixture build small trees by hand, and locations are set
 * from plain indexes. All these nodes live in the fixture's arena, so they point to each other
 * with raw pointers and nothing is deleted by hand. The larger tests are tables of cases run in a
 * loop, where a trace label names the failing row and the other rows still run.
 */
#include <functional>

#include "TestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/Message.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/NamespaceDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/module/ModuleNode.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

using annotation::InjectedNodeAnnotation;
using Options = std::vector<DirectiveOption*>;

// Google Test makes a new fixture object for each test, so the arena and the input start fresh and
// are destroyed with it. Pointers from the helpers must not outlive the test that asked for them,
// for example in a static table.
class Directives : public ::testing::Test {
 protected:
  // Each call makes a separate node. Two calls with one text therefore give nodes that are equal
  // by value but differ as pointers, and the tests rely on that to tell the two kinds of
  // comparison apart.
  NameIdentifier* name(const char16_t* text) { return arena.make<NameIdentifier>(text); }
  // A source annotation written before a directive.
  AnnotationNode* sourceAnnotation(const char16_t* text) { return arena.make<AnnotationNode>(name(text)); }
  // The optional parts of the reference stay absent, so two references made here from the same
  // text compare equal.
  TypeReferenceNode* ref(const char16_t* text) {
    return arena.make<TypeReferenceNode>(name(text), std::nullopt, nullptr, nullptr);
  }
  // A null alias means the element is imported under its own name; children() then lists one node
  // instead of two.
  ImportedElement* element(const char16_t* text, const char16_t* alias = nullptr) {
    return arena.make<ImportedElement>(name(text), alias ? name(alias) : nullptr);
  }
  // With no argument this gives a list node that holds nothing, which is not the same as a null
  // pointer: an import still shows it as a child.
  ImportedElements* elements(std::vector<ImportedElement*> list = {}) {
    return arena.make<ImportedElements>(std::move(list));
  }
  // The two numbers get nodes of different kinds, and a major never equals a minor, even with the
  // same text. Keep the argument order when adding cases.
  VersionDirective* version(const char16_t* major, const char16_t* minor, CodeAnnotations annotations = {}) {
    return arena.make<VersionDirective>(arena.make<VersionMajor>(major), arena.make<VersionMinor>(minor),
                                        std::move(annotations));
  }
  // Makes a location from a start and an end index. Both positions are given the address of the
  // fixture's input, so keep the indexes inside its 100 characters; the largest used in these
  // tests is 50.
  const location::TarnelLocation* loc(int32_t s, int32_t e) {
    return arena.make<location::TarnelLocation>(location::Position::indexed(s, &input),
                                                location::Position::indexed(e, &input),
                                                NameIdentifier::ANONYMOUS_NAME());
  }
  // Adds the two things that equality has to ignore, a location and a mark, to the node itself
  // rather than to a copy. It hands back the same pointer with its own type, so it can be wrapped
  // around a constructor argument.
  template <class T> T* located(T* node, int32_t s, int32_t e) {
    node->setLocation(loc(s, e));
    node->annotate(arena.make<InjectedNodeAnnotation>());
    return node;
  }

  // Owns the nodes and locations made by the helpers. Since no node owns its children, one child
  // may be placed under several parents.
  utils::Arena arena;
  // The text itself carries no meaning; it is there so that indexed positions have an input to
  // refer to.
  SafeStringBasedParserInput input{utils::Text(100, u'x')};
};

// name() answers with the directive's keyword and not with the identifier the user wrote: an input
// called payload gives "input". The error directive has no keyword and gives a fixed phrase
// instead.
TEST_F(Directives, NameIsTheKeywordTextWhateverTheFields) {
  struct Case {
    DirectiveNode* node;
    const char16_t* text;
  };
  // Optional parts are mostly null, nullopt or empty here, so the rows also show that the name can
  // be read from a sparsely filled node.
  const Case cases[] = {
      {version(u"2", u"0"), u"%zr"},
      {arena.make<ImportDirective>(element(u"m"), elements(), CodeAnnotations{}), u"import"},
      {arena.make<NamespaceDirective>(name(u"p"), arena.make<UriNode>(u"http://x"), CodeAnnotations{}),
       u"ns"},
      {arena.make<ErrorDirectiveNode>(NodeList{arena.make<MissingVersionMajor>()}, CodeAnnotations{}),
       u"Error directive node"},
      {arena.make<InputDirective>(name(u"payload"), nullptr, nullptr, std::nullopt, nullptr,
                                  CodeAnnotations{}),
       u"input"},
      {arena.make<OutputDirective>(arena.make<DataFormatId>(u"json"), nullptr, std::nullopt, nullptr,
                                   CodeAnnotations{}),
       u"output"},
      {arena.make<VarDirective>(name(u"a"), name(u"b"), nullptr, CodeAnnotations{}), u"var"},
      {arena.make<FunctionDirectiveNode>(name(u"f"), arena.make<UndefinedExpressionNode>(),
                                         CodeAnnotations{}),
       u"fun"},
      {arena.make<TypeDirective>(name(u"T"), nullptr, ref(u"String"), CodeAnnotations{}), u"type"},
      {arena.make<AnnotationDirectiveNode>(
           name(u"A"), arena.make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{}),
           CodeAnnotations{}),
       u"annotation"},
  };
  for (const Case& c : cases) {
    // The rows have no label of their own, so the class name tells which kind of directive failed.
    SCOPED_TRACE(c.node->className());
    EXPECT_EQ(c.node->name(), c.text);
    EXPECT_TRUE(isa<DirectiveNode>(c.node));
  }
}

// children() has to give the fields that are present, in an order set for each kind, and to leave
// out null ones without a gap. Code that walks the tree by position depends on this, so a change
// of order in a node has to be made here as well.
TEST_F(Directives, ChildrenFollowTheFixedOrderOfEachKind) {
  // The parts are built first and kept in variables because each pointer is needed twice: once to
  // build the node and once in the expected list. An equal copy of a part would not pass.
  AnnotationNode* a1 = sourceAnnotation(u"A1");
  AnnotationNode* a2 = sourceAnnotation(u"A2");
  auto* major = arena.make<VersionMajor>(u"2");
  auto* minor = arena.make<VersionMinor>(u"1");
  ImportedElement* module = element(u"zr::core::Strings");
  // Stands for an import of the whole module. The empty list node must still turn up among the
  // children, between the module and the annotations.
  ImportedElements* noneListed = elements();
  ImportedElement* listedA = element(u"a");
  ImportedElement* listedB = element(u"b", u"c");
  // element() creates the alias node internally, so its pointer has to be read back from the
  // finished element.
  NameIdentifier* alias = listedB->alias;
  ImportedElements* listed = elements({listedA, listedB});
  NameIdentifier* prefix = name(u"p");
  auto* uri = arena.make<MissingUri>();
  auto* missingMajor = arena.make<MissingVersionMajor>();
  auto* missingMinor = arena.make<MissingVersionMinor>();
  NameIdentifier* payload = name(u"payload");
  auto* mime = arena.make<ContentType>(u"application/json");
  auto* format = arena.make<DataFormatId>(u"csv");
  auto* optName = arena.make<DirectiveOptionName>(u"header");
  auto* optValue = arena.make<BooleanNode>(u"true");
  auto* opt1 = arena.make<DirectiveOption>(optName, optValue);
  auto* opt2 =
      arena.make<DirectiveOption>(arena.make<DirectiveOptionName>(u"sep"), arena.make<NumberNode>(u"1"));
  // Shared by the input, output, var and type rows and by both annotation parameters, which works
  // because the arena and not the parent owns it.
  TypeReferenceNode* type = ref(u"Object");
  NameIdentifier* var = name(u"v");
  AstNode* value = arena.make<NumberNode>(u"1");
  AstNode* literal = arena.make<UndefinedExpressionNode>();
  auto* typeParams = arena.make<TypeParametersListNode>(
      std::vector<TypeParameterNode*>{arena.make<TypeParameterNode>(name(u"T"), nullptr)});
  // This parameter has no default and so two children, its name and its type; the next one has a
  // default and lists it third.
  auto* param = arena.make<AnnotationParameterNode>(name(u"p"), type, nullptr);
  auto* paramWithDefault = arena.make<AnnotationParameterNode>(name(u"q"), type, value);
  auto* params =
      arena.make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{param, paramWithDefault});
  auto* emptyParams = arena.make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{});
  // This directive and the next serve twice: as rows of their own and as the contents of the
  // module row.
  auto* varDirective = arena.make<VarDirective>(var, value, nullptr, CodeAnnotations{});
  auto* typeDirective = arena.make<TypeDirective>(var, nullptr, type, CodeAnnotations{});

  struct Case {
    const char* label;
    AstNode* node;
    NodeList expected;
  };
  // The order of children is not the order of constructor arguments. InputDirective takes name,
  // format, content type, but the content type is listed first: payload, null, mime, options opt1
  // and opt2, type and a1 become mime, payload, opt1, opt2, type, a1. OutputDirective likewise
  // takes the format first and lists it second. Options are spread out one by one instead of being
  // wrapped in a list, and annotations close each list that has them. A module leaves its own name
  // out and lists just its directives.
  const Case cases[] = {
      {"version with two annotations",
       arena.make<VersionDirective>(major, minor, CodeAnnotations{a1, a2}),
       {major, minor, a1, a2}},
      {"whole-module import keeps its empty list",
       arena.make<ImportDirective>(module, noneListed, CodeAnnotations{a1}),
       {module, noneListed, a1}},
      {"listed names", listed, {listedA, listedB}},
      {"element with alias", listedB, {listedB->elementName, alias}},
      {"element without alias", listedA, {listedA->elementName}},
      {"namespace", arena.make<NamespaceDirective>(prefix, uri, CodeAnnotations{a1}), {prefix, uri, a1}},
      {"error directive",
       arena.make<ErrorDirectiveNode>(NodeList{missingMajor, missingMinor}, CodeAnnotations{a1}),
       {missingMajor, missingMinor, a1}},
      {"input: content type before the name, type after the options",
       arena.make<InputDirective>(payload, nullptr, mime, Options{opt1, opt2}, type, CodeAnnotations{a1}),
       {mime, payload, opt1, opt2, type, a1}},
      {"input with a data format",
       arena.make<InputDirective>(payload, format, nullptr, std::nullopt, nullptr, CodeAnnotations{}),
       {payload, format}},
      {"output with both formats",
       arena.make<OutputDirective>(format, mime, Options{opt1}, type, CodeAnnotations{a1, a2}),
       {mime, format, opt1, type, a1, a2}},
      {"option", opt1, {optName, optValue}},
      {"var without type", varDirective, {var, value}},
      {"var with type",
       arena.make<VarDirective>(var, value, type, CodeAnnotations{a1}),
       {var, value, type, a1}},
      {"fun with two annotations",
       arena.make<FunctionDirectiveNode>(var, literal, CodeAnnotations{a1, a2}),
       {var, literal, a1, a2}},
      {"type with parameters",
       arena.make<TypeDirective>(var, typeParams, type, CodeAnnotations{a1}),
       {var, typeParams, type, a1}},
      {"type without parameters", typeDirective, {var, type}},
      {"annotation directive",
       arena.make<AnnotationDirectiveNode>(var, emptyParams, CodeAnnotations{a1}),
       {var, emptyParams, a1}},
      {"annotation parameters", params, {param, paramWithDefault}},
      {"parameter without default", param, {param->nameIdentifier, type}},
      {"parameter with default", paramWithDefault, {paramWithDefault->nameIdentifier, type, value}},
      {"module: declarations only",
       arena.make<ModuleNode>(name(u"zr::Core"), std::vector<DirectiveNode*>{varDirective, typeDirective}),
       {varDirective, typeDirective}},
      {"empty parameter list", emptyParams, {}},
      {"version number", major, {}},
      {"content type", mime, {}},
      {"format placeholder", arena.make<MissingFormatDefinition>(u"m"), {}},
      {"option name", optName, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The lists hold pointers, so this checks that the very same nodes come back, in order and
    // with no extra entry.
    EXPECT_EQ(c.node->children(), c.expected);
  }
}

// Two directives are equal when the values they were built from are equal; location and marks play
// no part. A placeholder equals a plain node of its base kind that holds the same value. Error
// directives are the exception, as they equal nothing but themselves.
TEST_F(Directives, EqualityCoversConstructorFieldsOnly) {
  // Imitates an import read from source: the star, the list around it and the directive carry
  // locations and marks. The star and the list share the span 7 to 8, since the star is all there
  // is in the list.
  auto writtenCoreImport = [&] {
    ImportedElement* star = located(element(u"*"), 7, 8);
    return located(
        arena.make<ImportDirective>(element(u"zr::Core"), located(elements({star}), 7, 8), CodeAnnotations{}),
        0, 20);
  };
  // Imitates an import added by the parser: the same values, a mark on the directive alone and no
  // locations at all. It has to equal the written one, so that the two can be recognised as the
  // same import.
  auto injectedCoreImport = [&] {
    auto* d = arena.make<ImportDirective>(element(u"zr::Core"), elements({element(u"*")}), CodeAnnotations{});
    d->annotate(arena.make<InjectedNodeAnnotation>());
    return d;
  };
  // Takes the content type before the data format, the reverse of the constructor's order, and
  // swaps them in the call below. Mind this when adding rows, as the two kinds are not
  // interchangeable.
  auto input = [&](ContentType* mime, DataFormatId* format, CodeAnnotations annotations) {
    return arena.make<InputDirective>(name(u"payload"), format, mime, std::nullopt, nullptr,
                                      std::move(annotations));
  };
  // Both error directives in the table get this same placeholder, so their inequality cannot come
  // from different contents.
  auto* errorPart = arena.make<MissingVersionMinor>();
  auto* errorDirective = arena.make<ErrorDirectiveNode>(NodeList{errorPart}, CodeAnnotations{});
  // Builds a new version directive on each call, so the modules in the equal row share no child
  // pointers and have to be compared by value.
  auto module = [&](const char16_t* moduleName) {
    return arena.make<ModuleNode>(name(moduleName), std::vector<DirectiveNode*>{version(u"2", u"0")});
  };

  // Both sides are held by the base type because several rows pair nodes of different kinds.
  struct Case {
    const char* label;
    AstNode* a;
    AstNode* b;
    bool equal;
  };
  // Some rows need a closer look. MissingVersionMajor holds "-1", so it equals VersionMajor("-1"),
  // while a major "2" and a minor "2" differ because their base kinds differ. Data-format
  // placeholders with the texts "a" and "b" are equal, since the text is a message and not a
  // value. Absent options (nullopt) and an empty option list are two different states. A native
  // type and a type reference, both named String, also stay apart.
  const Case cases[] = {
      {"default version and a located, marked 2.0", VersionDirective::createDefault(arena),
       located(version(u"2", u"0"), 0, 7), true},
      {"versions differing in annotations", version(u"2", u"0"),
       version(u"2", u"0", {sourceAnnotation(u"A")}), false},
      {"major -1 and the missing-major placeholder", arena.make<VersionMajor>(u"-1"),
       arena.make<MissingVersionMajor>(), true},
      {"minor -1 and the missing-minor placeholder", arena.make<VersionMinor>(u"-1"),
       arena.make<MissingVersionMinor>(), true},
      {"major and minor with the same text", arena.make<VersionMajor>(u"2"), arena.make<VersionMinor>(u"2"),
       false},
      {"content type and the format placeholder", arena.make<ContentType>(u"invalid/mime"),
       arena.make<MissingFormatDefinition>(u"Missing output definition"), true},
      {"data-format placeholders with different texts", arena.make<MissingDataFormatDefinition>(u"a"),
       arena.make<MissingDataFormatDefinition>(u"b"), true},
      {"data format and its placeholder", arena.make<DataFormatId>(u"invalid"),
       arena.make<MissingDataFormatDefinition>(u"x"), true},
      {"content type and data format with one text", arena.make<ContentType>(u"json"),
       arena.make<DataFormatId>(u"json"), false},
      {"injected and written core import", injectedCoreImport(), writtenCoreImport(), true},
      {"imports differing only in an alias",
       arena.make<ImportDirective>(element(u"m", u"S"), elements(), CodeAnnotations{}),
       arena.make<ImportDirective>(element(u"m"), elements(), CodeAnnotations{}), false},
      {"imports differing only in annotations",
       arena.make<ImportDirective>(element(u"m"), elements(), CodeAnnotations{sourceAnnotation(u"A")}),
       arena.make<ImportDirective>(element(u"m"), elements(), CodeAnnotations{}), false},
      {"error directives over the same placeholders", errorDirective,
       arena.make<ErrorDirectiveNode>(NodeList{errorPart}, CodeAnnotations{}), false},
      {"an error directive and itself", errorDirective, errorDirective, true},
      {"namespaces with equal fields",
       arena.make<NamespaceDirective>(name(u"p"), arena.make<UriNode>(u"u"),
                                      CodeAnnotations{sourceAnnotation(u"A")}),
       located(arena.make<NamespaceDirective>(name(u"p"), arena.make<UriNode>(u"u"),
                                              CodeAnnotations{sourceAnnotation(u"A")}),
               0, 5),
       true},
      {"namespaces with different URIs",
       arena.make<NamespaceDirective>(name(u"p"), arena.make<UriNode>(u"u"), CodeAnnotations{}),
       arena.make<NamespaceDirective>(name(u"p"), arena.make<MissingUri>(), CodeAnnotations{}), false},
      {"inputs differing in location and marks", input(arena.make<ContentType>(u"a/b"), nullptr, {}),
       located(input(arena.make<ContentType>(u"a/b"), nullptr, {}), 3, 9), true},
      {"inputs differing only in annotations", input(nullptr, nullptr, {}),
       input(nullptr, nullptr, {sourceAnnotation(u"A")}), false},
      {"input by content type and by data format", input(arena.make<ContentType>(u"x"), nullptr, {}),
       input(nullptr, arena.make<DataFormatId>(u"x"), {}), false},
      {"input options absent and present",
       arena.make<InputDirective>(name(u"i"), nullptr, nullptr, std::nullopt, nullptr, CodeAnnotations{}),
       arena.make<InputDirective>(name(u"i"), nullptr, nullptr, Options{}, nullptr, CodeAnnotations{}),
       false},
      {"input and output",
       arena.make<InputDirective>(name(u"i"), nullptr, nullptr, std::nullopt, nullptr, CodeAnnotations{}),
       arena.make<OutputDirective>(nullptr, nullptr, std::nullopt, nullptr, CodeAnnotations{}), false},
      {"vars differing in location",
       arena.make<VarDirective>(name(u"a"), name(u"b"), nullptr, CodeAnnotations{}),
       located(arena.make<VarDirective>(name(u"a"), name(u"b"), nullptr, CodeAnnotations{}), 1, 9), true},
      {"var with and without a type",
       arena.make<VarDirective>(name(u"a"), name(u"b"), ref(u"T"), CodeAnnotations{}),
       arena.make<VarDirective>(name(u"a"), name(u"b"), nullptr, CodeAnnotations{}), false},
      {"var and type of one name",
       arena.make<VarDirective>(name(u"T"), ref(u"String"), nullptr, CodeAnnotations{}),
       arena.make<TypeDirective>(name(u"T"), nullptr, ref(u"String"), CodeAnnotations{}), false},
      {"type over ??? and over a reference of the same name",
       arena.make<TypeDirective>(name(u"String"), nullptr, arena.make<NativeTypeNode>(u"String", nullptr),
                                 CodeAnnotations{}),
       arena.make<TypeDirective>(name(u"String"), nullptr, ref(u"String"), CodeAnnotations{}), false},
      {"annotation directives differing in location",
       arena.make<AnnotationDirectiveNode>(
           name(u"A"),
           arena.make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{
               arena.make<AnnotationParameterNode>(name(u"p"), ref(u"String"), nullptr)}),
           CodeAnnotations{}),
       located(arena.make<AnnotationDirectiveNode>(
                   name(u"A"),
                   arena.make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{
                       arena.make<AnnotationParameterNode>(name(u"p"), ref(u"String"), nullptr)}),
                   CodeAnnotations{}),
               0, 30),
       true},
      {"annotation parameters with and without a default",
       arena.make<AnnotationParameterNode>(name(u"p"), ref(u"String"), nullptr),
       arena.make<AnnotationParameterNode>(name(u"p"), ref(u"String"), arena.make<NumberNode>(u"1")), false},
      {"modules with one name", module(u"zr::Core"), located(module(u"zr::Core"), 0, 50), true},
      {"modules with different names", module(u"zr::Core"), module(u"zr::Runtime"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a->equals(c.b), c.equal);
    // Asked in both directions because a placeholder and its plain base node are different
    // classes, and an equality written in one of them could easily work one way round and fail the
    // other.
    EXPECT_EQ(c.b->equals(c.a), c.equal);
    // Equal nodes need equal hashes to work as keys in a hashed container. Unequal nodes may share
    // a hash by chance, so nothing is checked for them.
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
}

// Annotations can be changed after a directive is built, and equality must follow the current
// list. It follows that changing them while a directive is a key in a hashed container would be
// unsound.
TEST_F(Directives, SetAnnotationsReplacesTheListAndItsPartInEquality) {
  VersionDirective* plain = version(u"2", u"0");
  AnnotationNode* a = sourceAnnotation(u"A");
  VersionDirective* annotated = version(u"2", u"0", {a});
  EXPECT_FALSE(plain->equals(annotated));
  // A new annotation of the same name is used instead of the existing one, so the next check
  // passes by value and not because both directives share a pointer. The former empty list is
  // replaced.
  plain->setAnnotations({sourceAnnotation(u"A")});
  EXPECT_TRUE(plain->equals(annotated));
  annotated->setAnnotations({});
  EXPECT_TRUE(annotated->codeAnnotations.empty());
  // With the annotations gone, the major and the minor number are what is left.
  EXPECT_EQ(annotated->children().size(), 2u);
}

// Looks up an annotation on a directive by name and expects the node itself back, or null when no
// name matches.
TEST_F(Directives, CodeAnnotationFindsTheFirstOfAName) {
  AnnotationNode* internal = sourceAnnotation(u"Internal");
  AnnotationNode* since = sourceAnnotation(u"Since");
  AnnotationNode* secondInternal = sourceAnnotation(u"Internal");
  // The order matters: Since comes first, so finding Internal means going past a mismatch, and the
  // second Internal shows that the search keeps the earlier match.
  auto* directive = arena.make<VarDirective>(name(u"a"), name(u"b"), nullptr,
                                             CodeAnnotations{since, internal, secondInternal});
  // The name asked for is a temporary on the stack and not the annotation's own name node, so the
  // match is made by value.
  EXPECT_EQ(directive->codeAnnotation(NameIdentifier(u"Internal")), internal);
  EXPECT_EQ(directive->codeAnnotation(NameIdentifier(u"Since")), since);
  // The loader is part of a name. Internal with a loader does not match the plain Internal on the
  // directive, and the answer is null rather than a near match.
  EXPECT_EQ(directive->codeAnnotation(NameIdentifier(u"Internal", u"loader")), nullptr);
  EXPECT_EQ(directive->codeAnnotation(NameIdentifier(u"Deprecated")), nullptr);
}

// A version placeholder keeps two things apart: the value "-1", which takes part in equality and
// text forms, and a fixed message for the user, which does not. Major and minor have their own
// message each.
TEST_F(Directives, VersionPlaceholdersHoldMinusOneAndTheirOwnText) {
  auto* major = arena.make<MissingVersionMajor>();
  auto* minor = arena.make<MissingVersionMinor>();
  EXPECT_EQ(major->v, u"-1");
  EXPECT_EQ(minor->v, u"-1");
  EXPECT_EQ(major->literalValue(), u"Missing Version major");
  // errorMessage() returns a pointer, which has to be followed to read the text. It is null for a
  // node that is no placeholder, as the check on the plain major below shows.
  EXPECT_EQ(*minor->errorMessage(), u"Missing Version minor");
  EXPECT_TRUE(isa<VersionMajor>(major));
  // Each placeholder belongs to its own base kind, so code that asks for a major number accepts
  // the missing major but not the missing minor.
  EXPECT_FALSE(isa<VersionMajor>(minor));
  EXPECT_TRUE(major->is(family::Placeholder));
  EXPECT_EQ(arena.make<VersionMajor>(u"2")->errorMessage(), nullptr);
  // The text form uses the base kind's name, so a placeholder prints exactly like a real major
  // number with the value -1. Use isa or errorMessage() to tell them apart, not this string.
  EXPECT_EQ(major->toString(), u"VersionMajor(-1)");

  // A missing number still makes an ordinary version directive.
  auto* directive = arena.make<VersionDirective>(major, arena.make<VersionMinor>(u"0"), CodeAnnotations{});
  // List() at the end is the empty annotation list, which is printed and not left out.
  EXPECT_EQ(directive->toString(), u"VersionDirective(VersionMajor(-1),VersionMinor(0),List())");
}

// Format placeholders get their message from whoever creates them, unlike the version placeholders
// with their fixed texts. Their value is fixed instead: "invalid/mime" for a content type and
// "invalid" for a data format.
TEST_F(Directives, FormatPlaceholdersStandForTheirBaseKinds) {
  auto* format = arena.make<MissingFormatDefinition>(
      u"Missing output definition i.e. output application/json or output json");
  auto* dataFormat = arena.make<MissingDataFormatDefinition>(
      u"Missing output definition i.e. output application/csv with octet-stream");
  EXPECT_EQ(format->mime, u"invalid/mime");
  EXPECT_EQ(dataFormat->id, u"invalid");
  EXPECT_EQ(format->literalValue(), u"Missing output definition i.e. output application/json or output json");
  // Both calls give the one text passed to the constructor, so it does not matter which of them a
  // caller uses for reporting.
  EXPECT_EQ(*dataFormat->errorMessage(), dataFormat->literalValue());
  EXPECT_TRUE(isa<ContentType>(format));
  EXPECT_TRUE(isa<DataFormatId>(dataFormat));
  // FormatExpression covers content types and data formats, including their placeholders. A bare
  // identifier is none, even when it spells the same word, such as json.
  EXPECT_TRUE(isa<FormatExpression>(format));
  EXPECT_TRUE(isa<FormatExpression>(arena.make<DataFormatId>(u"json")));
  EXPECT_FALSE(isa<FormatExpression>(name(u"json")));
  EXPECT_EQ(format->toString(), u"ContentType(invalid/mime)");
  // The placeholder's text is no field: nothing of it in the plain content type's literal.
  EXPECT_TRUE(arena.make<ContentType>(u"a/b")->literalValue().empty());
}

// An error directive can collect several placeholders but reports a single text, that of the first
// one in the list.
TEST_F(Directives, ErrorDirectiveTakesItsTextFromTheFirstPlaceholder) {
  auto* minor = arena.make<MissingVersionMinor>();
  auto* major = arena.make<MissingVersionMajor>();
  // Major stands before minor here, so "Missing Version major" is expected from both accessors;
  // the minor's message does not appear.
  auto* directive = arena.make<ErrorDirectiveNode>(NodeList{major, minor}, CodeAnnotations{});
  EXPECT_EQ(directive->literalValue(), u"Missing Version major");
  EXPECT_EQ(*directive->errorMessage(), u"Missing Version major");
  EXPECT_TRUE(directive->is(family::Placeholder | family::Directive | family::LiteralValue));
  // Asking twice must give one answer. As this kind is compared by identity, no second directive
  // is needed that would have to share the hash.
  EXPECT_EQ(directive->hash(), directive->hash());

  // The text is fixed when the node is built.
  directive->errors = {minor};
  // The list of errors now starts with the minor, yet the text is still the major's: assigning the
  // public field does not refresh it.
  EXPECT_EQ(directive->literalValue(), u"Missing Version major");

  // Never built without placeholders by the grammar; should it be, the text is empty.
  auto* empty = arena.make<ErrorDirectiveNode>(NodeList{}, CodeAnnotations{});
  EXPECT_TRUE(empty->literalValue().empty());
  // An empty list must not be read for its first element; the directive then has no text and no
  // children.
  EXPECT_TRUE(empty->children().empty());
}

// Follows a placeholder's text on its way into a message: the error directive takes it over when
// built, and ErrorAstNode::message turns the directive into a message of the parsing phase.
TEST_F(Directives, ErrorDirectiveReportsTheTextOfItsPlaceholders) {
  // A version directive without its ".": the separator's placeholder between two good numbers.
  auto* separator = arena.make<MissingTokenErrorAstNode>(u"Missing Version Separator i.e. %zr 2.0", u".");
  auto* directive = arena.make<ErrorDirectiveNode>(NodeList{separator}, CodeAnnotations{});
  // The reported identifier differs from the class name: ErrorDirectiveNode is reported as
  // ErrorDirective. It is also what the message carries as its kind.
  EXPECT_EQ(ErrorAstNode::kindIdentifier(directive->kind()), u"ErrorDirective");
  const DefaultMessage* first = ErrorAstNode::message(*directive, arena);
  // A second message is made from the same node to show that messages with the same contents do
  // not equal each other. Duplicates therefore cannot be found with equals().
  const DefaultMessage* second = ErrorAstNode::message(*directive, arena);
  EXPECT_EQ(first->message(), separator->literalValue());
  EXPECT_EQ(first->kind, u"ErrorDirective");
  EXPECT_EQ(first->category, MessageCategory::ParsingPhaseCategory);
  EXPECT_FALSE(first->equals(*second));
  // A placeholder can also be turned into a message directly, without an error directive around
  // it.
  EXPECT_EQ(ErrorAstNode::message(*arena.make<MissingVersionMinor>(), arena)->message(),
            u"Missing Version minor");
  // The identifier depends on the kind alone, so it can be asked for without a node at hand.
  EXPECT_EQ(ErrorAstNode::kindIdentifier(Kind::MissingDataFormatDefinition), u"MissingDataFormatDefinition");
}

// Gives the name under which an imported element is known in the script: its alias if there is
// one, or else the last part of its name.
TEST_F(Directives, AliasOrLocalName) {
  ImportedElement* aliased = element(u"zr::core::Strings", u"S");
  // With an alias the existing node is returned and nothing is made, so a change to the result
  // would change the import itself.
  EXPECT_EQ(aliased->aliasOrLocalName(arena), aliased->alias);

  struct Case {
    NameIdentifier* elementName;
    const char16_t* expected;
  };
  // "zr::core::Strings" is cut after its last "::" and gives "Strings"; "a::b" gives "b" and loses
  // its loader; "*" has no separator and stays whole. The first name has a location as well, to
  // show that it is not passed on.
  const Case cases[] = {
      {located(name(u"zr::core::Strings"), 7, 24), u"Strings"},
      {arena.make<NameIdentifier>(u"a::b", u"loader"), u"b"},
      {name(u"*"), u"*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.elementName->name));
    auto* e = arena.make<ImportedElement>(c.elementName, nullptr);
    NameIdentifier* local = e->aliasOrLocalName(arena);
    // The result is a new node even for "*", where no text is cut off. Callers can thus change it
    // without touching the element's name.
    EXPECT_NE(local, c.elementName);
    EXPECT_EQ(local->name, c.expected);
    EXPECT_FALSE(local->loader.has_value());
    // Nothing is stored because the short name was not written in the source as a name of its own.
    EXPECT_EQ(local->storedLocation(), nullptr);
    EXPECT_NE(e->aliasOrLocalName(arena), local); // made anew on each call
  }
}

// An imported element without a location of its own answers with that of its children. The list,
// namespace, module and input below do not: each stays unknown although a child has a location, so
// whoever builds one has to call setLocation on it.
TEST_F(Directives, OnlyHeadersAndImportedElementsTakeTheSpanOfTheirChildren) {
  // The span is 17 long, from 10 to 27, which is the length of "zr::core::Strings".
  NameIdentifier* moduleName = located(name(u"zr::core::Strings"), 10, 27);
  auto* fromModule = arena.make<ImportedElement>(moduleName, nullptr);
  EXPECT_EQ(fromModule->location(), moduleName->location());
  // When the name has no location either, there is nothing to take over and the shared unknown
  // location is returned.
  EXPECT_TRUE(element(u"zr::Core")->location().isUnknownSingleton());

  ImportedElements* list = elements({located(element(u"a"), 7, 8)});
  EXPECT_TRUE(list->location().isUnknownSingleton());
  auto* ns =
      arena.make<NamespaceDirective>(located(name(u"p"), 3, 4), arena.make<UriNode>(u"u"), CodeAnnotations{});
  EXPECT_TRUE(ns->location().isUnknownSingleton());
  // The one directive covers 0 to 7, but the module does not widen to it.
  auto* module =
      arena.make<ModuleNode>(name(u"m"), std::vector<DirectiveNode*>{located(version(u"2", u"0"), 0, 7)});
  EXPECT_TRUE(module->location().isUnknownSingleton());
  auto* input = arena.make<InputDirective>(located(name(u"payload"), 6, 13), nullptr, nullptr, std::nullopt,
                                           nullptr, CodeAnnotations{});
  EXPECT_TRUE(input->location().isUnknownSingleton());
}

// Text forms list the fields in constructor order, which is not the order of children(). Absent
// fields are printed as None, so the number of positions stays the same for each kind.
TEST_F(Directives, TextForms) {
  auto* input = arena.make<InputDirective>(name(u"payload"), arena.make<DataFormatId>(u"json"), nullptr,
                                           std::nullopt, nullptr, CodeAnnotations{});
  // Read by position: name, data format, content type, options, type, annotations. Of these just
  // the name and the data format are set; the annotation list is empty but present, hence List()
  // and not None.
  EXPECT_EQ(input->toString(), u"InputDirective(payload,DataFormatId(json),None,None,None,List())");
  auto* output = arena.make<OutputDirective>(
      nullptr, arena.make<ContentType>(u"application/csv"),
      Options{arena.make<DirectiveOption>(arena.make<DirectiveOptionName>(u"header"),
                                          arena.make<BooleanNode>(u"true"))},
      nullptr, CodeAnnotations{});
  // Options that are present appear inside List(...), whereas children() spreads them out.
  EXPECT_EQ(output->toString(),
            u"OutputDirective(None,ContentType(application/csv),"
            u"List(DirectiveOption(DirectiveOptionName(header),BooleanNode(true))),None,List())");
  auto* module = arena.make<ModuleNode>(name(u"zr::Core"), std::vector<DirectiveNode*>{});
  // The module's name is part of its text form even though it is not one of its children.
  EXPECT_EQ(module->toString(), u"ModuleNode(zr::Core,List())");
}

} // namespace
} // namespace korvane::parser::ast

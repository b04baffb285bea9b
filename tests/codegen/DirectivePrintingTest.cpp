// Headers, directives, function declarations and source annotations.
#include "PrinterTestSupport.h"

namespace korvane::codegen::test {
namespace {

// Builds directive trees node by node, without parsing a script, and compares their printed text
// exactly, trailing spaces and line ends included. The builders put the nodes together, with null
// or an empty list for a part left out, and the tests pass the trees to expectPrints as rows of
// name, node and expected text. A row may end with its own settings; by the expected texts, rows
// without them sort directives, put an empty line before a function and force no version. Trees
// that cannot be printed are checked separately, by the error that print throws.
class DirectivePrinting : public PrinterFixture {
 protected:
  VersionDirective* version(CodeAnnotations annotations = {}) {
    return make<VersionDirective>(make<VersionMajor>(u"2"), make<VersionMinor>(u"0"), std::move(annotations));
  }
  VarDirective* var(const char16_t* variable, AstNode* value, TarnelTypeNode* wtype = nullptr,
                    CodeAnnotations annotations = {}) {
    return make<VarDirective>(name(variable), value, wtype, std::move(annotations));
  }
  FunctionDirectiveNode* fun(const char16_t* function, AstNode* literal, CodeAnnotations annotations = {}) {
    return make<FunctionDirectiveNode>(name(function), literal, std::move(annotations));
  }
  ImportedElement* element(const char16_t* text, const char16_t* alias = nullptr) {
    return make<ImportedElement>(name(text), alias != nullptr ? name(alias) : nullptr);
  }
  // The elements node is made even for an empty list, and it is the empty list that gives the form
  // without "from": no elements print "import zr!zr::Core", while one element "*" prints "import *
  // from zr::Core".
  ImportDirective* import(ImportedElement* module, std::vector<ImportedElement*> elements = {}) {
    return make<ImportDirective>(module, make<ImportedElements>(std::move(elements)), CodeAnnotations{});
  }
  ContentType* mime(const char16_t* text) { return make<ContentType>(text); }
  DataFormatId* format(const char16_t* text) { return make<DataFormatId>(text); }
  // Either the format or the content type may be null, and both may be. With both set the content
  // type comes first and the format follows "with", unlike an input directive, which then prints
  // the format alone.
  OutputDirective* output(DataFormatId* dataFormat, ContentType* contentType,
                          TarnelTypeNode* wtype = nullptr) {
    return make<OutputDirective>(dataFormat, contentType, std::nullopt, wtype, CodeAnnotations{});
  }
  // An arguments node is made even when args is empty, so the annotation prints with parentheses,
  // as "@B()". The bare form "@Internal" needs an AnnotationNode built without that node.
  AnnotationNode* annotation(const char16_t* annotationName, std::vector<AnnotationArgumentNode*> args) {
    return make<AnnotationNode>(name(annotationName), make<AnnotationArgumentsNode>(std::move(args)));
  }
  AnnotationArgumentNode* argument(const char16_t* argumentName, AstNode* value) {
    return make<AnnotationArgumentNode>(name(argumentName), value);
  }
  // The settings are filled by position, so the three flags must stay in the order of the fields
  // of CodeGeneratorSettings. Infix handling and the last flag are the same for all callers.
  CodeGeneratorSettings with(bool alwaysInsertVersion, bool newLineBetweenFunctions, bool orderDirectives) {
    return {InfixOptions::KEEP, alwaysInsertVersion, newLineBetweenFunctions, orderDirectives, false};
  }
};

TEST_F(DirectivePrinting, PrintsEachDirectiveKind) {
  // The options are optional: the other directives here pass std::nullopt, and this list prints
  // after the format as "a=1, b=true", with no spaces around the equals sign.
  DirectiveOptions options = std::vector<DirectiveOption*>{
      make<DirectiveOption>(make<DirectiveOptionName>(u"a"), num(u"1")),
      make<DirectiveOption>(make<DirectiveOptionName>(u"b"), make<BooleanNode>(u"true")),
  };
  auto* pairType =
      make<ObjectTypeNode>(TypeNodeList{propertyType(u"a", type(u"A")), propertyType(u"b", type(u"B"))},
                           nullptr, nullptr, false, false);
  auto* typeParameters = make<TypeParametersListNode>(std::vector<TypeParameterNode*>{
      make<TypeParameterNode>(name(u"A"), nullptr), make<TypeParameterNode>(name(u"B"), nullptr)});
  // The third argument is the default value: null for x gives "x: String", and the number for y
  // gives "y: Number = 1".
  auto* annotationDeclaration = make<AnnotationDirectiveNode>(
      name(u"A"),
      make<AnnotationParametersNode>(std::vector<AnnotationParameterNode*>{
          make<AnnotationParameterNode>(name(u"x"), type(u"String"), nullptr),
          make<AnnotationParameterNode>(name(u"y"), type(u"Number"), num(u"1"))}),
      CodeAnnotations{});
  // The loader is held apart from the name, as the second argument of NameIdentifier, and the
  // printer joins the two with "!": "zr" and "zr::Core" become "zr!zr::Core".
  auto* loaderModule = make<ImportedElement>(make<NameIdentifier>(u"zr::Core", utils::Text(u"zr")), nullptr);
  expectPrints({
      {"version", version(), u"%zr 2.0\n"},
      {"import star", import(element(u"zr::Core"), {element(u"*")}), u"import * from zr::Core\n"},
      {"import names", import(element(u"m::N"), {element(u" a "), element(u"b", u"c")}),
       u"import a, b as c from m::N\n"},
      {"import module with alias", import(element(u"zr::core::Strings", u"S")),
       u"import zr::core::Strings as S\n"},
      {"import with loader", import(loaderModule), u"import zr!zr::Core\n"},
      {"input",
       make<InputDirective>(name(u"payload"), nullptr, mime(u"application/json"), std::nullopt,
                            type(u"Object"), CodeAnnotations{}),
       u"input payload: Object application/json  \n"},
      {"input prints only the data format",
       make<InputDirective>(name(u"x"), format(u"json"), mime(u"application/json"), std::nullopt, nullptr,
                            CodeAnnotations{}),
       u"input x json  \n"},
      {"input with options",
       make<InputDirective>(name(u"x"), format(u"json"), nullptr, options, nullptr, CodeAnnotations{}),
       u"input x json  a=1, b=true\n"},
      {"output content type", output(nullptr, mime(u"application/json")), u"output application/json  \n"},
      {"output data format", output(format(u"json"), nullptr), u"output json \n"},
      {"output both", output(format(u"json"), mime(u"application/json")),
       u"output application/json with json \n"},
      {"output with type", output(nullptr, mime(u"application/json"), type(u"Object")),
       u"output : Object application/json  \n"},
      {"namespace", make<NamespaceDirective>(name(u"xs"), make<UriNode>(u"http://x.org"), CodeAnnotations{}),
       u"ns xs http://x.org\n"},
      {"native type",
       make<TypeDirective>(name(u"T"), nullptr, make<NativeTypeNode>(u"T", nullptr), CodeAnnotations{}),
       u"type T = ???\n"},
      {"type with parameters",
       make<TypeDirective>(name(u"Pair"), typeParameters, pairType, CodeAnnotations{}),
       u"type Pair<A, B> = { a: A, b: B }\n"},
      {"var", var(u"x", num(u"1"), type(u"Number")), u"var x: Number = 1\n"},
      {"annotation declaration", annotationDeclaration, u"annotation A(x: String, y: Number = 1)\n"},
      {"annotated var", var(u"a", num(u"1"), nullptr, {annotation(u"A", {argument(u"x", num(u"1"))})}),
       u"@A(x = 1)\nvar a = 1\n"},
  });
}

TEST_F(DirectivePrinting, DirectivesWithoutAFormatPrintNoFormat) {
  // The grammar always supplies a format; a directive built without one prints none.
  expectPrints({
      {"input", make<InputDirective>(name(u"x"), nullptr, nullptr, std::nullopt, nullptr, CodeAnnotations{}),
       u"input x  \n"},
      {"output", output(nullptr, nullptr), u"output  \n"},
  });
}

TEST_F(DirectivePrinting, PrintsFunctionDeclarations) {
  // A call to the plain name "native" keeps the declaration on one line; the body decides the
  // layout, not the function's own name.
  auto* nativeBody = call(ref(u"native"), {str(u"system::Now")});
  auto* doBody = make<DoBlockNode>(HeaderNode::emptyHeader(arena), num(u"1"));
  auto* typeParameters = make<TypeParametersListNode>(
      std::vector<TypeParameterNode*>{make<TypeParameterNode>(name(u"T"), nullptr)});
  // A FunctionNode is built directly here because this case needs a return type and type
  // parameters, which print as ": T" after the parameters and "<T>" before them.
  auto* generic =
      make<FunctionNode>(params({param(u"x", type(u"T"))}), ref(u"x"), type(u"T"), typeParameters);
  // The same name with the loader "zr" no longer counts as the native form, so its body moves to
  // an indented line of its own.
  auto* qualifiedNative =
      call(make<VariableReferenceNode>(make<NameIdentifier>(u"native", utils::Text(u"zr"))), {});
  expectPrints({
      {"native call stays on the line", fun(u"now", lambda({}, nativeBody)),
       u"fun now() = native(\"system::Now\")\n"},
      {"do block stays on the line", fun(u"g", lambda({}, doBody)), u"fun g() = do {\n  1\n}\n"},
      {"other bodies go one level deeper", fun(u"id", generic), u"fun id<T>(x: T): T =\n  x\n"},
      {"native with a loader is an ordinary call", fun(u"n", lambda({}, qualifiedNative)),
       u"fun n() =\n  zr!native()\n"},
  });
}

TEST_F(DirectivePrinting, PrintsAnnotationsLeavingOutFilledInArguments) {
  // The injected mark is what keeps this argument out of the text. Alone it still leaves the
  // parentheses, "@Name()", and between x and y it adds no extra comma: "@A(x = 1, y = \"s\")".
  auto* filledIn = injected(argument(u"x", num(u"1")));
  expectPrints({
      {"all arguments filled in", var(u"a", num(u"1"), nullptr, {annotation(u"Name", {filledIn})}),
       u"@Name()\nvar a = 1\n"},
      {"without arguments", var(u"a", num(u"1"), nullptr, {make<AnnotationNode>(name(u"Internal"))}),
       u"@Internal\nvar a = 1\n"},
      {"written and filled-in arguments",
       var(u"a", num(u"1"), nullptr,
           {annotation(u"A", {argument(u"x", num(u"1")), filledIn, argument(u"y", str(u"s"))}),
            annotation(u"B", {})}),
       u"@A(x = 1, y = \"s\")\n@B()\nvar a = 1\n"},
  });
}

TEST_F(DirectivePrinting, PrintsHeaders) {
  // An injected version counts as not written: a header holding nothing else prints as empty text,
  // without even "---", until the settings force a version.
  auto* injectedVersion = injected(version());
  auto* f = fun(u"f", lambda({}, num(u"1")));
  // The directive is placed at 20..30 so that the comment at 0..10 lies before it and prints above
  // it.
  auto* documented = located(var(u"d", num(u"1")), 20, 30);
  documented->addComment(comment(u"doc", CommentType::DocComment, 0, 10));
  auto* outputJson = output(nullptr, mime(u"application/json"));
  auto* importM = import(element(u"m"), {element(u"*")});
  auto* a = var(u"a", num(u"1"));
  auto* b = var(u"b", num(u"2"));
  const CodeGeneratorSettings plain = with(false, false, false);
  // Forcing a version adds nothing to a header without directives. Sorting moves the version and
  // imports to the front and the output to the end, but variables and functions keep their written
  // order among themselves: f, b, a stays f, b, a. In the documented case the empty line comes
  // from the doc comment, since plain switches off the one for functions.
  expectPrints({
      {"only the injected version", header({injectedVersion}), u""},
      {"only the injected version, version forced", header({injectedVersion}), u"%zr 2.0\n---\n",
       with(true, false, false)},
      {"no directives", header({}), u"", with(true, true, true)},
      {"version forced in front", header({a}), u"%zr 2.0\nvar a = 1\n---\n", with(true, false, false)},
      {"ordered", header({outputJson, a, f, importM, version()}),
       u"%zr 2.0\nimport * from m\nvar a = 1\n\nfun f() =\n  1\noutput application/json  \n---\n"},
      {"variables stay after functions", header({f, b, a}), u"\nfun f() =\n  1\nvar b = 2\nvar a = 1\n---\n"},
      {"source order", header({outputJson, a, version()}),
       u"output application/json  \nvar a = 1\n%zr 2.0\n---\n", plain},
      {"documented directive", header({version(), documented}),
       u"%zr 2.0\n\n/**\n* doc\n**/\nvar d = 1\n---\n", plain},
  });
}

TEST_F(DirectivePrinting, OverloadsPrintAsDeclarationsOfTheirOwn) {
  auto* first = fun(u"f", lambda({param(u"a")}, num(u"1")));
  auto* second = fun(u"f", lambda({param(u"a"), param(u"b")}, num(u"2")));
  // The group prints no declaration of its own. Its members follow one another with a single empty
  // line before the first, and the annotation on the group does not appear in the expected text.
  auto* group = fun(u"f", make<OverloadedFunctionNode>(NodeList{first, second}), {annotation(u"A", {})});
  expectPrints({
      {"group in a header", header({version(), group}),
       u"%zr 2.0\n\nfun f(a) =\n  1\nfun f(a, b) =\n  2\n---\n"},
  });
  // A missing function body is an error, unlike a missing expression inside an array, which prints
  // as nothing.
  auto* broken =
      fun(u"g", make<parser::MissingFunctionDefinitionErrorAstNode>(u"Missing function definition"));
  EXPECT_THROW(print(broken), UnsupportedNodeError);
}

TEST_F(DirectivePrinting, DoBlockHeadersAreIndentedAndTakeNoVersion) {
  // The same block is printed alone and as the value of a variable, to show that its header is
  // treated as nested in both places.
  auto* block = make<DoBlockNode>(header({var(u"a", num(u"1"))}), ref(u"a"));
  const utils::Text expected = u"do {\n  var a = 1\n  ---\n  a\n}";
  // With a version forced, the script header gets "%zr 2.0" once at the top, while the header
  // inside the block stays without one. The block's lines remain one level deep under "var b = do
  // {".
  expectPrints({
      {"do block", block, expected},
      {"do block, version forced", block, expected, with(true, true, true)},
      {"script header, version forced", make<DocumentNode>(header({var(u"b", block)}), num(u"2")),
       u"%zr 2.0\nvar b = do {\n  var a = 1\n  ---\n  a\n}\n---\n2", with(true, true, true)},
  });
}

} // namespace
} // namespace korvane::codegen::test

/*
 * Runs the directive rules, and the smaller rules for formats and options, on short texts and
 * compares the printed node, its span and the unread rest. Table rows go through expectRule to
 * showRule, which sets syntax version 2.0 on a fresh harness, so rows do not affect each other.
 * Many rows hold broken input and pin which gaps a rule fills with a placeholder and which make it
 * fail. Two tests look into the node itself, for the message of an error directive and for the
 * locations of an import.
 */
#include "DocumentTestSupport.h"
#include "parser/ErrorAstNode.h"
#include "parser/Message.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// For a "no match" row the rest only documents the input, since expectRule compares it just for a
// rule that matched.
struct Case {
  const char* source;
  const char* value; // the one node pushed, or "no match"
  const char* rest;
};

// showRule reports a failure behind a cut as "cut" and a wrong number of pushed values as "values:
// ...". Neither equals an entry of these tables, so both fail the row instead of passing as an
// ordinary "no match".
void expectRule(GrammarHarness::RuleFn rule, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Shown s = showRule(c.source, rule);
    EXPECT_EQ(s.value, c.value) << c.source;
    // Where a failed rule stopped is of no interest: the caller's choice restores the cursor.
    if (s.value != "no match") {
      EXPECT_EQ(s.rest, c.rest) << c.source;
    }
  }
}

// A missing minor number keeps the version directive and gives it the minor -1, while a missing
// dot or a misspelt mark turns the whole into an error directive that lists its placeholders.
// Inner nodes print without their class, so the written -1 of "%zr -1.0" looks just like a
// placeholder's -1. Annotations belong to the span: 25 characters, a line break and "%zr 2.0" make
// 0-33.
TEST(DirectiveRules, VersionDirective) {
  expectRule(
      &Grammar::directive,
      {
          {"%zr 2.0", "VersionDirective(VersionMajor(2),VersionMinor(0),List()) @0-7", ""},
          {"%zr -1.0", "VersionDirective(VersionMajor(-1),VersionMinor(0),List()) @0-8", ""},
          {"%zr 2.\n", "VersionDirective(VersionMajor(2),VersionMinor(-1),List()) @0-6", "\n"},
          // No separator: the separator and minor placeholders, in this order.
          {"%zr 2\n",
           "ErrorDirectiveNode(List(MissingTokenErrorAstNode(Missing version separator i.e. %zr 2.0,.),"
           "VersionMinor(-1)),List()) @0-5",
           "\n"},
          {"%z 2.0",
           "ErrorDirectiveNode(List(MissingTokenErrorAstNode(Missing version token i.e. %zr,r)),List()) @0-6",
           ""},
          // The mark needs white space after it.
          {"%zr2.0", "no match", "%zr2.0"},
          {"@Since(version = \"2.3.0\")\n%zr 2.0",
           "VersionDirective(VersionMajor(2),VersionMinor(0),List(AnnotationNode(Since,AnnotationArgumentsNode("
           "AnnotationArgumentNode(version,StringNode(2.3.0)))))) @0-33",
           ""},
          {"x", "no match", "x"},
      });
}

// The fields print as name, format id, content type, options, type and annotations, although the
// type is written before the format. Without a format the line break is part of the directive, so
// "input payload\n---" ends at 14, and the same text without the break does not match. After a
// format the break stays unread: "input payload json\n" ends at 18.
TEST(DirectiveRules, InputDirective) {
  expectRule(
      &Grammar::directive,
      {
          {"input payload application/json\n",
           "InputDirective(payload,None,ContentType(application/json),None,None,List()) @0-30", "\n"},
          {"input payload json\n", "InputDirective(payload,DataFormatId(json),None,None,None,List()) @0-18",
           "\n"},
          {"input payload: Object json\n",
           "InputDirective(payload,DataFormatId(json),None,None,TypeReferenceNode(Object,None,None,None),List()) @0-26",
           "\n"},
          {"input payload :Object json\n",
           "InputDirective(payload,DataFormatId(json),None,None,TypeReferenceNode(Object,None,None,None),List()) @0-26",
           "\n"},
          {"input payload application/csv header=false\n",
           "InputDirective(payload,None,ContentType(application/csv),List(DirectiveOption(DirectiveOptionName(header),"
           "BooleanNode(false))),None,List()) @0-42",
           "\n"},
          {"input payload\n---", "InputDirective(payload,None,None,None,None,List()) @0-14", "---"},
          {"input payload", "no match", "input payload"},
          {"input payload:\n---", "no match", "input payload:\n---"},
          {"input 1payload json\n", "InputDirective(1payload,DataFormatId(json),None,None,None,List()) @0-19",
           "\n"},
          {"input : String json\n",
           "InputDirective(inserted_Tarnel_Fake_Variable_______,DataFormatId(json),None,None,"
           "TypeReferenceNode(String,None,None,None),List()) @0-19",
           "\n"},
          {"input null json", "no match", "input null json"},
      });
}

// A content type and a format id can stand together, the id coming after "with". Missing formats
// are filled in, as invalid/mime for the content type and invalid for the id, but only where a
// line break follows in these rows. The colon of a type needs white space before it, which it does
// not need after an input name.
TEST(DirectiveRules, OutputDirective) {
  expectRule(
      &Grammar::directive,
      {
          {"output application/json\n",
           "OutputDirective(None,ContentType(application/json),None,None,List()) @0-23", "\n"},
          {"output json\n", "OutputDirective(DataFormatId(json),None,None,None,List()) @0-11", "\n"},
          {"output application/csv with text\n",
           "OutputDirective(DataFormatId(text),ContentType(application/csv),None,None,List()) @0-32", "\n"},
          {"output : Object json\n",
           "OutputDirective(DataFormatId(json),None,None,TypeReferenceNode(Object,None,None,None),List()) @0-20",
           "\n"},
          {"output: Object json", "no match", "output: Object json"},
          {"output\n---", "OutputDirective(None,ContentType(invalid/mime),None,None,List()) @0-7", "---"},
          {"output application/csv with\n",
           "OutputDirective(DataFormatId(invalid),ContentType(application/csv),None,None,List()) @0-28", ""},
          {"output application/csv with octet-stream",
           "OutputDirective(DataFormatId(octet),ContentType(application/csv),None,None,List()) @0-33",
           "-stream"},
          {"output application/json indent=false, quote=true\n",
           "OutputDirective(None,ContentType(application/json),List(DirectiveOption(DirectiveOptionName(indent),"
           "BooleanNode(false)),DirectiveOption(DirectiveOptionName(quote),BooleanNode(true))),None,List()) @0-48",
           "\n"},
          // A following reserved word is neither an option nor an id.
          {"output json\nvar a = 1", "OutputDirective(DataFormatId(json),None,None,None,List()) @0-11",
           "\nvar a = 1"},
      });
}

TEST(DirectiveRules, FormatsAndOptions) {
  // The type keeps its letter case and stops before what cannot continue it: the ";" of a
  // parameter and a trailing hyphen are left unread. A hyphen before the slash makes the rule
  // fail.
  expectRule(&Grammar::contentType,
             {
                 {"application/vnd.api+json", "ContentType(application/vnd.api+json) @0-24", ""},
                 {"Application/JSON", "ContentType(Application/JSON) @0-16", ""},
                 {"text/plain;charset=UTF-8", "ContentType(text/plain) @0-10", ";charset=UTF-8"},
                 {"application/json-", "ContentType(application/json) @0-16", "-"},
                 {"x-custom/type", "no match", "x-custom/type"},
             });
  // An id ends at a hyphen, so "octet-stream" gives octet and leaves the rest to the caller.
  expectRule(&Grammar::dataFormat, {
                                       {"x12", "DataFormatId(x12) @0-3", ""},
                                       {"octet-stream", "DataFormatId(octet) @0-5", "-stream"},
                                       {"null", "no match", "null"},
                                   });
  // Once a name is read the option stands, and a missing "=" or value becomes a placeholder with
  // the text in question left unread. "==" does not count as "=", and a bare name such as yes is
  // no value. A name may start with a digit, but a reserved word such as type makes the rule fail.
  expectRule(
      &Grammar::option,
      {
          {"header = true", "DirectiveOption(DirectiveOptionName(header),BooleanNode(true)) @0-13", ""},
          {"2d=1", "DirectiveOption(DirectiveOptionName(2d),NumberNode(1)) @0-4", ""},
          {"header == true",
           "DirectiveOption(DirectiveOptionName(header),MissingTokenErrorAstNode(Missing assignment token (=).  "
           "i.e output application/csv header=true,=)) @0-7",
           "== true"},
          {"header=yes",
           "DirectiveOption(DirectiveOptionName(header),MissingExpressionErrorAstNode(Missing directive expression. "
           "i.e output application/csv header=true)) @0-7",
           "yes"},
          {"separator=','", "DirectiveOption(DirectiveOptionName(separator),StringNode(,)) @0-13", ""},
          {"since=|2020-01-01|",
           "DirectiveOption(DirectiveOptionName(since),LocalDateNode(2020-01-01)) @0-18", ""},
          {"type=1", "no match", "type=1"},
      });
  // One trailing comma is read with the list, so "a=1, b=2," leaves nothing while "a=1,," leaves
  // the second comma. The square brackets show that the rule pushes a single list value.
  expectRule(&Grammar::options,
             {
                 {"a=1, b=2,",
                  "[DirectiveOption(DirectiveOptionName(a),NumberNode(1)) @0-3, "
                  "DirectiveOption(DirectiveOptionName(b),NumberNode(2)) @5-8]",
                  ""},
                 {"a=1,,", "[DirectiveOption(DirectiveOptionName(a),NumberNode(1)) @0-3]", ","},
             });
}

TEST(DirectiveRules, DeclarationDirectives) {
  expectRule(
      &Grammar::directive,
      {
          {"var a = 1", "VarDirective(a,NumberNode(1),None,List()) @0-9", ""},
          {"var a:String=1",
           "VarDirective(a,NumberNode(1),TypeReferenceNode(String,None,None,None),List()) @0-14", ""},
          {"var a == 1",
           "VarDirective(a,MissingExpressionErrorAstNode(Missing Assignment and the Variable Expression i.e var a = 1),"
           "None,List()) @0-6",
           "== 1"},
          {"var 1a = 2", "VarDirective(1a,NumberNode(2),None,List()) @0-10", ""},
          {"var a =\n",
           "VarDirective(a,MissingExpressionErrorAstNode(Missing Variable Expression i.e var a = 1),None,List()) @0-8",
           ""},
          {"type T = ???", "TypeDirective(T,None,NativeTypeNode(T,None),List()) @0-12", ""},
          {"type = String", "ErrorDirectiveNode(List(inserted_Tarnel_Fake_Variable_______),List()) @0-13",
           ""},
          {"type T String",
           "ErrorDirectiveNode(List(MissingTokenErrorAstNode(Missing = token,=)),List()) @0-7", "String"},
          {"type T =\n",
           "TypeDirective(T,None,TypeReferenceNode(inserted_Tarnel_Fake_Variable_______,None,None,None),List()) @0-9",
           ""},
          {"fun f(a) = a",
           "FunctionDirectiveNode(f,FunctionNode(FunctionParameters(FunctionParameter(a,None,None)),"
           "VariableReferenceNode(a),None,None),List()) @0-12",
           ""},
          {"fun f\n",
           "FunctionDirectiveNode(f,MissingFunctionDefinitionErrorAstNode(Missing Function Body. e.g fun "
           "test(name: String) = name),List()) @0-6",
           ""},
          {"annotation A()", "AnnotationDirectiveNode(A,AnnotationParametersNode(List()),List()) @0-14", ""},
          {"annotation A(x: String, y: Number = 1)",
           "AnnotationDirectiveNode(A,AnnotationParametersNode(List(AnnotationParameterNode(x,TypeReferenceNode(String,"
           "None,None,None),None),AnnotationParameterNode(y,TypeReferenceNode(Number,None,None,None),NumberNode(1)))),"
           "List()) @0-38",
           ""},
          {"annotation A", "no match", "annotation A"},
      });
  // A trailing comma is given back; a parameter without a type is no parameter.
  EXPECT_EQ(GrammarHarness("annotation A(x: String,)").syntaxError(&Grammar::directive),
            "Invalid input ',', expected ')' for annotation declaration. (line 1, column 23):\n");
  // Columns count from one, so the "x" at offset 13 is reported in column 14.
  EXPECT_EQ(GrammarHarness("annotation A(x)").syntaxError(&Grammar::directive),
            "Invalid input 'x', expected ')' for annotation declaration. (line 1, column 14):\n");
}

TEST(DirectiveRules, TypeDirectiveErrorsAreErrorDirectives) {
  GrammarHarness h("type T String");
  auto* node = dyn_cast<parser::ast::ErrorDirectiveNode>(parseWith(h, &Grammar::directive));
  EXPECT_EQ(node, nullptr); // "String" is left over
  // Runs the rule again without the demand of parseWith that the whole text be read, so that the
  // directive pushed before the leftover "String" can be examined.
  RuleRun r = h.run(&Grammar::directive);
  ASSERT_TRUE(r.matched);
  auto* error = cast<parser::ast::ErrorDirectiveNode>(r.values[0].asNode());
  // Asked for its message, the directive answers with the text of the missing token it holds,
  // without the token itself, which the printed form adds after a comma.
  EXPECT_EQ(u8(parser::ErrorAstNode::message(*error, h.arena())->message()), "Missing = token");
}

TEST(DirectiveRules, ImportDirective) {
  // The module prints before the elements, the reverse of the list form's text. Without a "from"
  // in the right place the first name alone is taken as the module: "import a b from m" imports a
  // and leaves " b from m". "from" may itself be an element name, and a line break may stand
  // before the keyword. An alias is read after an element or a lone module, but not after the
  // module of the list form, where " as x" is left over.
  expectRule(
      &Grammar::directive,
      {
          {"import zr::core::Strings",
           "ImportDirective(ImportedElement(zr::core::Strings,None),ImportedElements(List()),List()) @0-24",
           ""},
          {"import zr::core::Strings as S",
           "ImportDirective(ImportedElement(zr::core::Strings,S),ImportedElements(List()),List()) @0-29", ""},
          {"import upper, lower as lc from zr::core::Strings",
           "ImportDirective(ImportedElement(zr::core::Strings,None),ImportedElements(List(ImportedElement(upper,None),"
           "ImportedElement(lower,lc))),List()) @0-48",
           ""},
          {"import *, upper from m",
           "ImportDirective(ImportedElement(m,None),ImportedElements(List(ImportedElement(*,None),"
           "ImportedElement(upper,None))),List()) @0-22",
           ""},
          {"import a\nfrom m",
           "ImportDirective(ImportedElement(m,None),ImportedElements(List(ImportedElement(a,None))),List()) @0-15",
           ""},
          {"import from from m",
           "ImportDirective(ImportedElement(m,None),ImportedElements(List(ImportedElement(from,None))),List()) @0-18",
           ""},
          {"import a b from m",
           "ImportDirective(ImportedElement(a,None),ImportedElements(List()),List()) @0-8", " b from m"},
          {"import a, from m",
           "ImportDirective(ImportedElement(a,None),ImportedElements(List()),List()) @0-8", ", from m"},
          {"import a from m as x",
           "ImportDirective(ImportedElement(m,None),ImportedElements(List(ImportedElement(a,None))),List()) @0-15",
           " as x"},
          {"import 1m", "ImportDirective(ImportedElement(1m,None),ImportedElements(List()),List()) @0-9", ""},
          {"import ---",
           "ImportDirective(ImportedElement(inserted_Tarnel_Fake_Variable_______,None),ImportedElements(List()),List()) @0-7",
           "---"},
          {"import m as\n",
           "ImportDirective(ImportedElement(m,inserted_Tarnel_Fake_Variable_______),ImportedElements(List()),List()) @0-12",
           ""},
          {"import", "no match", "import"},
      });
}

TEST(DirectiveRules, ImportLocations) {
  GrammarHarness h("import * from m");
  RuleRun r = h.run(&Grammar::importDirective);
  ASSERT_TRUE(r.matched);
  auto* import = cast<parser::ast::ImportDirective>(r.values[0].asNode());
  EXPECT_EQ(GrammarHarness::show(import->subElements->elements[0]->elementName), "NameIdentifier * @7-8");
  // The elements node covers the written elements, so with a single one it has the same span as
  // that element.
  EXPECT_EQ(GrammarHarness::show(import->subElements),
            "ImportedElements(List(ImportedElement(*,None))) @7-8");
  // The module of the list form has no location of its own: it spans its name.
  EXPECT_EQ(import->importedModule->storedLocation(), nullptr);
  // Code that needs a position for such a node must ask location(), because storedLocation() holds
  // just what was recorded and is null here.
  EXPECT_EQ(import->importedModule->location().startPosition.index(), 14);
}

} // namespace
} // namespace korvane::test

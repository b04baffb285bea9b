/*
 * Checks function types, the parameter lists that declare type parameters, and the type argument
 * lists of a call. Small string builders compose the expected dumps, which carry only the
 * outermost span; inner spans are read from the nodes after a cast. An empty expected text means
 * that the rule must not match, and a third entry is the input left over. The two list rules
 * differ on purpose in these cases: a declaration refuses "<>" and "<T,>", while an argument list
 * fills the gap with a placeholder.
 */
#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::FunctionParameterTypeNode;
using parser::ast::FunctionTypeNode;
using parser::ast::TypeParametersApplicationListNode;

// The three None entries are the absent type arguments, the schema in braces and the schema after
// "<~".
std::string ref(const std::string& name) {
  return "TypeReferenceNode(" + name + ",None,None,None)";
}
// An unnamed parameter is dumped with the word None in place of its name, so callers pass "None"
// for it.
std::string param(const std::string& name, const std::string& type, bool optional) {
  return "FunctionParameterTypeNode(" + name + "," + ref(type) + "," + (optional ? "true" : "false") + ")";
}
// The params text must already be joined by commas without blanks. The start is fixed at 0, so end
// equals the number of characters consumed: 12 for "() -> String", even when "  x" follows.
std::string fn(const std::string& params, const std::string& result, int end) {
  return "[FunctionTypeNode(List(" + params + ")," + ref(result) + ",None,None) @0-" + std::to_string(end) +
         "]";
}

TEST(FunctionTypes, ParametersNamedUnnamedAndOptional) {
  // The end 34 is the length of the spaced source "(a: String, b?: Number) -> Boolean"; the
  // compact and the wide spelling below give the same tree and differ only in the end, 29 and 39.
  const std::string named = fn(param("a", "String", false) + "," + param("b", "Number", true), "Boolean", 34);
  // The c_str() pointers refer to temporaries that live until this call ends, so the table has to
  // stay inside the call. Among the refused forms, "(a ?: String)" shows that "?" must touch the
  // name, though a blank may follow it, and "(a::B)" that a qualified type needs a parameter name
  // here, as in "(x: a::B)".
  expectRuleCases(
      &Grammar::functionType,
      {
          {"() -> String", fn("", "String", 12).c_str()},
          {"(String, Number) -> Boolean",
           fn(param("None", "String", false) + "," + param("None", "Number", false), "Boolean", 27).c_str()},
          {"(a: String, Number) -> Boolean",
           fn(param("a", "String", false) + "," + param("None", "Number", false), "Boolean", 30).c_str()},
          {"(a: String, b?: Number) -> Boolean", named.c_str()},
          {"( a : String , b? : Number ) -> Boolean",
           fn(param("a", "String", false) + "," + param("b", "Number", true), "Boolean", 39).c_str()},
          {"(a:String,b?:Number)->Boolean",
           fn(param("a", "String", false) + "," + param("b", "Number", true), "Boolean", 29).c_str()},
          {"(/* x */ a: String) /* y */ -> Boolean", fn(param("a", "String", false), "Boolean", 38).c_str()},
          {"(x: a::B) -> String", fn(param("x", "a::B", false), "String", 19).c_str()},
          // The schema after the result belongs to the result's reference.
          {"() -> String {x: 1}",
           "[FunctionTypeNode(List(),TypeReferenceNode(String,None,SchemaNode(SchemaPropertyNode(StringNode(x),NumberNode(1),"
           "None)),None),None,None) @0-19]"},
          {"() -> String  x", fn("", "String", 12).c_str(), "  x"},
          // No function types.
          {"(a ?: String) -> Boolean", ""},
          {"(a: String,) -> Boolean", ""},
          {"(a::B) -> String", ""},
          {"(String)", ""},
          {"(String) ->", ""},
      });
}

// The dump shows one span for the whole type, so the spans of the parameters are checked on the
// nodes.
TEST(FunctionTypes, ParameterLocations) {
  GrammarHarness h("(a: String, Number) -> B");
  RuleRun r = h.run(&Grammar::functionType);
  auto* type = parser::ast::cast<FunctionTypeNode>(onlyNode(r));
  // Stops the test here on a wrong count, before args[1] is indexed.
  ASSERT_EQ(type->args.size(), 2u);
  // A named parameter runs from its name to the end of its type, "a: String" at 1-10; an unnamed
  // one covers just the type.
  EXPECT_EQ(span(type->args[0]), "1-10");
  EXPECT_EQ(span(type->args[0]->name), "1-2");
  EXPECT_EQ(span(type->args[1]), "12-18");
}

TEST(FunctionTypes, TypeParameterLists) {
  // At least one parameter is required, no comma may trail, and a bound must follow "<:". Blanks
  // are accepted inside the brackets but not in front of "<".
  expectRuleCases(
      &Grammar::typeParametersList,
      {
          {"<T>", "[TypeParametersListNode(List(TypeParameterNode(T,None))) @0-3]"},
          {"<T, U <: Object>",
           "[TypeParametersListNode(List(TypeParameterNode(T,None),TypeParameterNode(U,TypeReferenceNode(Object,"
           "None,None,None)))) @0-16]"},
          {"< T >(", "[TypeParametersListNode(List(TypeParameterNode(T,None))) @0-5]", "("},
          {"<T <: {} ,Q <: {} >",
           "[TypeParametersListNode(List(TypeParameterNode(T,ObjectTypeNode(List(),None,None,false,false)),"
           "TypeParameterNode(Q,ObjectTypeNode(List(),None,None,false,false)))) @0-19]"},
          {"<>", ""},
          {"< >", ""},
          {"<T,>", ""},
          {"<T <:>", ""},
          {" <T>", ""},
      });
  GrammarHarness h("<T, U <: A | B>");
  RuleRun r = h.run(&Grammar::typeParametersList);
  auto* list = parser::ast::cast<parser::ast::TypeParametersListNode>(onlyNode(r));
  EXPECT_EQ(span(list->typeParameters[0]), "1-2");
  // The span takes in the whole bound: "U <: A | B" starts at 4 and is 10 characters long.
  EXPECT_EQ(span(list->typeParameters[1]), "4-14");
}

TEST(FunctionTypes, TypeArgumentsOfACall) {
  // Dump of the reference that the rule inserts where an argument is missing.
  const std::string missing = "TypeReferenceNode(inserted_Tarnel_Fake_Variable_______,None,None,None)";
  // Only a missing argument is filled in; a missing ">" or a "(" in place of "<" still fails.
  expectRuleCases(
      &Grammar::typeParameterApplicationList,
      {
          {"<>", ("[TypeParametersApplicationListNode(List(" + missing + ")) @0-2]").c_str()},
          {"<String,>",
           ("[TypeParametersApplicationListNode(List(" + ref("String") + "," + missing + ")) @0-9]").c_str()},
          {"<String, Number>(true, 2)",
           ("[TypeParametersApplicationListNode(List(" + ref("String") + "," + ref("Number") + ")) @0-16]")
               .c_str(),
           "(true, 2)"},
          // The list starts before the blanks in front of "<".
          {"  < A >", ("[TypeParametersApplicationListNode(List(" + ref("A") + ")) @0-7]").c_str()},
          {"<A", ""},
          {"(A)", ""},
      });
  GrammarHarness h("<String, >");
  RuleRun r = h.run(&Grammar::typeParameterApplicationList);
  auto* list = parser::ast::cast<TypeParametersApplicationListNode>(onlyNode(r));
  ASSERT_EQ(list->typeParameters.size(), 2u);
  const parser::ast::AstNode* placeholder = list->typeParameters[1];
  // In "<String, >" the comma is at 7, so the placeholder sits at 8, before the blank and not at
  // the ">".
  EXPECT_EQ(placeholder->location().startPosition.index(), 8); // just after the comma
  // The mark for an inserted node is looked up on the variable inside the reference, not on the
  // reference itself.
  EXPECT_TRUE(parser::ast::cast<parser::ast::TypeReferenceNode>(placeholder)
                  ->variable->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
}

} // namespace
} // namespace korvane::test

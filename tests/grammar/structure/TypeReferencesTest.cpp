/*
 * Checks how named types, literal types and field selectors are parsed, mostly through the
 * typeExpression rule. The optional suffixes differ in how they fail: an incomplete type argument
 * list or selector is left unread for the caller, while a schema that opens and does not close is
 * a syntax error. The tables compare printed trees, which show a span for the outermost node only,
 * so the spans of nested nodes are read from the nodes themselves.
 */
#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::TypeSelectorNode;

// The children print as name, type arguments, schema and metadata schema. In `Number < 3` the 3
// could be a literal type, but no `>` follows, so the match falls back to `Number` and ends at 6,
// before the blank.
TEST(TypeReferences, NamesWithTypeArgumentsAndSchema) {
  expectRuleCases(
      &Grammar::typeExpression,
      {
          {"String", "[TypeReferenceNode(String,None,None,None) @0-6]"},
          {"zr::Core::String", "[TypeReferenceNode(zr::Core::String,None,None,None) @0-16]"},
          {"Array<String>",
           "[TypeReferenceNode(Array,List(TypeReferenceNode(String,None,None,None)),None,None) @0-13]"},
          {"Array < String , Number >",
           "[TypeReferenceNode(Array,List(TypeReferenceNode(String,None,None,None),TypeReferenceNode(Number,None,None,None)),"
           "None,None) @0-25]"},
          {"Array<Array<T>>",
           "[TypeReferenceNode(Array,List(TypeReferenceNode(Array,List(TypeReferenceNode(T,None,None,None)),None,None)),None,"
           "None) @0-15]"},
          // A list that does not close is left to the caller, with the blanks before it.
          {"Array<>", "[TypeReferenceNode(Array,None,None,None) @0-5]", "<>"},
          {"Array<String,>", "[TypeReferenceNode(Array,None,None,None) @0-5]", "<String,>"},
          {"Number < 3", "[TypeReferenceNode(Number,None,None,None) @0-6]", " < 3"},
          {"T {a: 1}",
           "[TypeReferenceNode(T,None,SchemaNode(SchemaPropertyNode(StringNode(a),NumberNode(1),None)),None) @0-8]"},
          {"T<A> {a: 1}",
           "[TypeReferenceNode(T,List(TypeReferenceNode(A,None,None,None)),SchemaNode(SchemaPropertyNode(StringNode(a),"
           "NumberNode(1),None)),None) @0-11]"},
          {"T  x", "[TypeReferenceNode(T,None,None,None) @0-1]", "  x"},
      });
}

// Each selector wraps the type built so far, so `T.a.b` prints b outermost. A schema belongs to
// what stands directly before it: after `.a` it goes to the selector, after `T` to the inner
// reference.
TEST(TypeReferences, FieldSelectorsWrapFromLeftToRight) {
  expectRuleCases(
      &Grammar::typeExpression,
      {
          {"T.a.b",
           "[TypeSelectorNode(NameNode(StringNode(b),None),TypeSelectorNode(NameNode(StringNode(a),None),"
           "TypeReferenceNode(T,None,None,None),None,None),None,None) @3-5]"},
          {"T.a {s: 1}",
           "[TypeSelectorNode(NameNode(StringNode(a),None),TypeReferenceNode(T,None,None,None),SchemaNode(SchemaPropertyNode("
           "StringNode(s),NumberNode(1),None)),None) @1-10]"},
          {"T {s: 1}.a",
           "[TypeSelectorNode(NameNode(StringNode(a),None),TypeReferenceNode(T,None,SchemaNode(SchemaPropertyNode(StringNode(s),"
           "NumberNode(1),None)),None),None,None) @8-10]"},
          {"T.'a b'",
           "[TypeSelectorNode(NameNode(StringNode(a b),None),TypeReferenceNode(T,None,None,None),None,None) @1-7]"},
          // The dot must follow directly and a name must follow it.
          {"T .a", "[TypeReferenceNode(T,None,None,None) @0-1]", " .a"},
          {"T.", "[TypeReferenceNode(T,None,None,None) @0-1]", "."},
      });
  // A selector's location starts at its own dot and leaves out the type it wraps: the outer node
  // covers `.b` at 3-5, the inner one `.a` at 1-3, and T keeps 0-1.
  GrammarHarness h("T.a.b");
  RuleRun r = h.run(&Grammar::typeExpression);
  auto* outer = parser::ast::cast<TypeSelectorNode>(onlyNode(r));
  auto* inner = parser::ast::cast<TypeSelectorNode>(outer->tarnelTypeNode);
  EXPECT_EQ(span(outer->selector), "4-5");
  EXPECT_EQ(span(inner), "1-3");
  EXPECT_EQ(span(inner->tarnelTypeNode), "0-1");
}

// A literal type wraps the value node of its literal. The sign of -1 is part of that number, not
// an operator around it.
TEST(TypeReferences, LiteralTypes) {
  expectRuleCases(
      &Grammar::typeExpression,
      {
          {"'x'", "[LiteralTypeNode(StringNode(x),None,None) @0-3]"},
          {"\"Object\" | \"Array\"",
           "[UnionTypeNode(List(LiteralTypeNode(StringNode(Object),None,None),LiteralTypeNode(StringNode(Array),"
           "None,None)),None,None) @0-18]"},
          {"true", "[LiteralTypeNode(BooleanNode(true),None,None) @0-4]"},
          {"false {a: 1}",
           "[LiteralTypeNode(BooleanNode(false),SchemaNode(SchemaPropertyNode(StringNode(a),NumberNode(1),None)),"
           "None) @0-12]"},
          {"1", "[LiteralTypeNode(NumberNode(1),None,None) @0-1]"},
          {"-1", "[LiteralTypeNode(NumberNode(-1),None,None) @0-2]"},
          {"1.5", "[LiteralTypeNode(NumberNode(1.5),None,None) @0-3]"},
          // null is no type; Null is a reference.
          {"null", ""},
          {"Null", "[TypeReferenceNode(Null,None,None,None) @0-4]"},
      });
}

TEST(TypeReferences, DynamicReturnTypeAndDeclaredName) {
  // The node for `?` prints without a span, and a blank before it prevents the match because the
  // rule does not skip it.
  expectRuleCases(&Grammar::dynamicReturnTypeExpression, {{"?", "[DynamicReturnTypeNode()]"}, {" ?", ""}});
  // The rule takes the name alone and leaves the `<` to its caller; a keyword is refused as a
  // name.
  expectRuleCases(&Grammar::typeDeclaration, {{"Pair<", "[NameIdentifier Pair @0-4]", "<"}, {"if", ""}});
}

// Both texts end inside the schema, so the error stands one column past the last character: `T {a:
// 1` has seven characters and fails at column 8.
TEST(TypeReferences, ASchemaOnceOpenedMustClose) {
  EXPECT_EQ(GrammarHarness("T {a: 1").syntaxError(&Grammar::typeExpression),
            "Unexpected end of input, expected '}' for the Metadata. (line 1, column 8):\n");
  EXPECT_EQ(GrammarHarness("T.a {").syntaxError(&Grammar::typeExpression),
            "Unexpected end of input, expected '}' for the Metadata. (line 1, column 6):\n");
}

} // namespace
} // namespace korvane::test

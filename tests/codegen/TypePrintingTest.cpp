// Type expressions, their schemas and parentheses, and type-parameter lists.
#include "PrinterTestSupport.h"

namespace korvane::codegen::test {
namespace {

// Adds builders for type nodes to the shared fixture. The tests assemble small type trees with
// them and hand tables of expected text to expectPrints, under the default settings or those of
// multiline().
class TypePrinting : public PrinterFixture {
 protected:
  // The flags come before the schema here, but the constructor takes the schema first and the
  // flags last. Closed prints as {| |}, ordered as {- -}, and both together as {-| |-}.
  ObjectTypeNode* objectType(TypeNodeList properties, bool close = false, bool ordered = false,
                             SchemaNode* schemaNode = nullptr) {
    return make<ObjectTypeNode>(std::move(properties), schemaNode, nullptr, close, ordered);
  }
  UnionTypeNode* unionOf(TypeNodeList members, SchemaNode* schemaNode = nullptr,
                         SchemaNode* typeSchema = nullptr) {
    // The two schemas print differently: schemaNode follows the type directly, typeSchema follows
    // "<~".
    return make<UnionTypeNode>(std::move(members), schemaNode, typeSchema);
  }
  // A key type with a name (or the any-name form) and attributes.
  KeyTypeNode* keyType(std::optional<utils::Text> localName, TypeNodeList attrs = {},
                       NamespaceNode* ns = nullptr) {
    // std::nullopt gives the any-name form, printed as _. The namespace is the last parameter here
    // but goes to the name node, not to the key.
    return make<KeyTypeNode>(make<NameTypeNode>(std::move(localName), ns), std::move(attrs));
  }
  // Prints as {a: 1}. Each call builds a new node, so a test can give one a location without
  // moving another.
  SchemaNode* oneProperty() { return schema({schemaProperty(u"a", num(u"1"))}); }
  // A type directive prints its value directly, without the parentheses of generate().
  TypeDirective* typeDirective(TarnelTypeNode* value) {
    // The null argument leaves out type parameters, so the output is "type T = ", the value and a
    // line break.
    return make<TypeDirective>(name(u"T"), nullptr, value, CodeAnnotations{});
  }
  // Filled by position, so reordering the fields of CodeGeneratorSettings would change what these
  // values mean here.
  CodeGeneratorSettings multiline() { return {InfixOptions::KEEP, false, true, true, true}; }
};

// Multiline settings break an object type over several lines, except where it is the type of a
// function parameter or a type argument.
TEST_F(TypePrinting, PrintsObjectTypes) {
  // A lambda rather than one shared node, so each use gets its own tree.
  auto twoProperties = [&] {
    return objectType({propertyType(u"a", type(u"String")), propertyType(u"b", type(u"Number"))});
  };
  // Two levels deep to show the indentation grow: a stands at two spaces, b at four, and the inner
  // closing brace returns to two.
  auto* nested = objectType({make<KeyValueTypeNode>(
      keyType(u"a"), objectType({propertyType(u"b", type(u"String"))}), false, false)});
  auto* parameterTyped = lambda({param(u"p", twoProperties())}, ref(u"p"));
  auto* argumentTyped =
      make<TypeReferenceNode>(name(u"Array"), TypeNodeList{twoProperties()}, nullptr, nullptr);
  // A closed or ordered object without properties keeps the space after the opening and the one
  // before the closing, hence two spaces in {|  |}. A plain empty object prints as the name Object
  // instead. An empty schema still prints as {} after an object type.
  expectPrints({
      {"empty", objectType({}), u"Object"},
      {"empty closed", objectType({}, true), u"{|  |}"},
      {"empty ordered", objectType({}, false, true), u"{-  -}"},
      {"closed and ordered", objectType({propertyType(u"a", type(u"String"))}, true, true),
       u"{-| a: String |-}"},
      {"one line", twoProperties(), u"{ a: String, b: Number }"},
      {"multiline", twoProperties(), u"{\n  a: String,\n  b: Number\n}", multiline()},
      {"multiline nested", nested, u"{\n  a: {\n    b: String\n  }\n}", multiline()},
      {"function parameter stays on one line", parameterTyped, u"(p: { a: String, b: Number }) -> p",
       multiline()},
      {"type argument stays on one line", argumentTyped, u"Array<{ a: String, b: Number }>", multiline()},
      {"empty schema after an object",
       objectType({propertyType(u"a", type(u"String"))}, false, false, schema({})), u"{ a: String } {}"},
  });
}

// A key is quoted when its name cannot stand bare: a-b contains a hyphen and if is a reserved
// word.
TEST_F(TypePrinting, PrintsKeysNamesAndAttributes) {
  auto* ns = make<NamespaceNode>(name(u"xs"));
  auto* attribute =
      make<NameValueTypeNode>(make<NameTypeNode>(utils::Text(u"b"), nullptr), type(u"String"), false);
  // The final true makes the attribute optional, which puts ? after its name: c?: Number.
  auto* optionalAttribute =
      make<NameValueTypeNode>(make<NameTypeNode>(utils::Text(u"c"), nullptr), type(u"Number"), true);
  auto property = [&](KeyTypeNode* key) {
    return objectType({make<KeyValueTypeNode>(key, type(u"String"), false, false)});
  };
  // With attributes and both flags set, the order is key, attributes, * for repeated, then ? for
  // optional. A key that is a type reference rather than a KeyTypeNode goes in parentheses, so K
  // prints as (K).
  expectPrints({
      {"quoted key", property(keyType(u"a-b")), u"{ \"a-b\": String }"},
      {"reserved word key", property(keyType(u"if")), u"{ \"if\": String }"},
      {"any name", property(keyType(std::nullopt)), u"{ _: String }"},
      {"namespaced", property(keyType(u"a", {}, ns)), u"{ xs#a: String }"},
      {"attributes and flags",
       make<KeyValueTypeNode>(keyType(u"a", {attribute}), type(u"Number"), true, true),
       u"a @(b: String)*?: Number"},
      {"two attributes", keyType(u"a", {attribute, optionalAttribute}), u"a @(b: String, c?: Number)"},
      {"key written as a type", make<KeyValueTypeNode>(type(u"K"), type(u"String"), false, false),
       u"(K): String"},
  });
  // A name node prints as part of a key or attribute but is rejected as the root of a tree.
  EXPECT_THROW(print(make<NameTypeNode>(utils::Text(u"a"), nullptr)), UnsupportedNodeError);
}

TEST_F(TypePrinting, PrintsReferencesFunctionsAndOtherTypes) {
  // A parameter with a null name prints its type alone, which gives the bare Number in the middle;
  // the last flag adds ? after b.
  auto* functionType = make<FunctionTypeNode>(
      std::vector<FunctionParameterTypeNode*>{
          make<FunctionParameterTypeNode>(name(u"a"), type(u"String"), false),
          make<FunctionParameterTypeNode>(nullptr, type(u"Number"), false),
          make<FunctionParameterTypeNode>(name(u"b"), type(u"Number"), true)},
      type(u"Boolean"), nullptr, nullptr);
  // The second argument of the identifier is printed before the name with ! between them:
  // zr!m::Array.
  auto* loaderReference =
      make<TypeReferenceNode>(make<NameIdentifier>(u"m::Array", utils::Text(u"zr")),
                              TypeNodeList{type(u"String"), type(u"Number")}, nullptr, nullptr);
  auto* withSchema = make<TypeReferenceNode>(name(u"String"), std::nullopt, oneProperty(), nullptr);
  // Unlike an object or function type, a reference drops an empty schema: the output is String,
  // not String {}.
  auto* withEmptySchema = make<TypeReferenceNode>(name(u"String"), std::nullopt, schema({}), nullptr);
  auto* withTypeSchema = make<TypeReferenceNode>(name(u"String"), std::nullopt, nullptr, oneProperty());
  // The selected name is passed first and the type second, the reverse of the printed T.a.
  auto* selector = make<TypeSelectorNode>(field(u"a"), type(u"T"), nullptr, nullptr);
  auto* literal = make<LiteralTypeNode>(str(u"x"), oneProperty(), nullptr);
  // The condition already carries a parenthesis mark, and the expected text has a single pair
  // around it: if(c), not if((c)).
  auto* conditionalProperty =
      schema({make<SchemaPropertyNode>(str(u"a", 0), num(u"1"), enclosed(ref(u"c")))});
  // The dynamic return type prints as ? between the colon and the arrow.
  auto* dynamicResult = lambda({}, num(u"1"), make<DynamicReturnTypeNode>());
  expectPrints({
      {"function type", functionType, u"(a: String, Number, b?: Number) -> Boolean"},
      {"function type with empty schema",
       make<FunctionTypeNode>(std::vector<FunctionParameterTypeNode*>{}, type(u"Null"), schema({}), nullptr),
       u"() -> Null {}"},
      {"reference with loader and arguments", loaderReference, u"zr!m::Array<String, Number>"},
      {"reference with schema", withSchema, u"String {a: 1}"},
      {"reference with empty schema", withEmptySchema, u"String"},
      {"reference with metadata", withTypeSchema, u"String <~ {a: 1}"},
      {"intersection", make<IntersectionTypeNode>(TypeNodeList{type(u"A"), type(u"B")}, nullptr, nullptr),
       u"A & B"},
      {"selector", selector, u"T.a"},
      {"literal with schema", literal, u"\"x\" {a: 1}"},
      {"conditional schema property", conditionalProperty, u"{(a: 1) if(c)}"},
      {"type parameter with bound", make<TypeParameterNode>(name(u"T"), type(u"String")), u"T <: String"},
      {"dynamic result", dynamicResult, u"(): ? -> 1"},
      {"native type ends its line", make<NativeTypeNode>(u"String", nullptr), u"String\n"},
  });
}

// The location of the metadata relative to the parentheses decides which side of the closing one
// it prints on. Values in a type directive print their parentheses once; types reached through
// generate() get a second pair.
TEST_F(TypePrinting, PrintsParenthesesOfTypes) {
  // Returns a new list each time because unionOf moves its argument into the node.
  auto stringOrNumber = [&] { return TypeNodeList{type(u"String"), type(u"Number")}; };
  // The union is written in parentheses spanning 10..25.
  auto* metadataAfter = enclosed(unionOf(stringOrNumber(), nullptr, located(oneProperty(), 30, 36)), 10, 25);
  // The metadata spans 20..24, within 10..25, so it prints before the closing parenthesis. In the
  // case above it starts at 30, past 25, and prints after it.
  auto* metadataInside = enclosed(unionOf(stringOrNumber(), nullptr, located(oneProperty(), 20, 24)), 10, 25);
  // The schema has no location here. The union keeps its own pair and a second one encloses union
  // and schema together.
  auto* schemaAfter = enclosed(unionOf(stringOrNumber(), oneProperty()), 10, 25);
  // One mark but two printed pairs, ((A | B)), in contrast to the same kind of mark on the direct
  // value of a type directive.
  auto* declared = make<VarDirective>(name(u"x"), num(u"1"), enclosed(unionOf({type(u"A"), type(u"B")})),
                                      CodeAnnotations{});
  auto* nestedMember =
      unionOf({enclosed(make<IntersectionTypeNode>(TypeNodeList{type(u"A"), type(u"B")}, nullptr, nullptr)),
               type(u"C")});
  // The last row is the opposite of the declared type: two marks on A, yet a single pair in the
  // output.
  expectPrints({
      {"metadata after the parenthesis", typeDirective(metadataAfter),
       u"type T = (String | Number) <~ {a: 1}\n"},
      {"metadata inside the parenthesis", typeDirective(metadataInside),
       u"type T = (String | Number <~ {a: 1})\n"},
      {"schema right after", typeDirective(schemaAfter), u"type T = ((String | Number) {a: 1})\n"},
      {"declared type through generate", declared, u"var x: ((A | B)) = 1\n"},
      {"member through generate", typeDirective(nestedMember), u"type T = ((A & B)) | C\n"},
      {"several marks, one pair printed directly", typeDirective(enclosed(enclosed(type(u"A")))),
       u"type T = (A)\n"},
  });
}

} // namespace
} // namespace korvane::codegen::test

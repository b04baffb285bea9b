/*
 * Runs the schema rule alone on short texts and checks its three outcomes: a tree, no match, or a
 * syntax error. The opening brace separates the last two, since without it the rule gives up and
 * consumes nothing, while after it the closing brace is required. A property without a value still
 * matches, with a placeholder node in the gap.
 */
#include "grammar/structure/TypeRuleSupport.h"
#include "parser/ast/structure/schema/SchemaNode.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using parser::ast::SchemaNode;
using parser::ast::SchemaPropertyNode;

// A property prints as name, value and condition, with None when it has no condition. Names become
// a StringNode whether quoted or not, so both spellings of unit print alike, but a keyword such as
// if needs the quotes.
TEST(Schemas, PropertiesNamesAndValues) {
  expectRuleCases(
      &Grammar::schema,
      {
          {"{}", "[SchemaNode() @0-2]"},
          {"{ /* nothing */ }", "[SchemaNode() @0-17]"},
          {"{unit: 1,}", "[SchemaNode(SchemaPropertyNode(StringNode(unit),NumberNode(1),None)) @0-10]"},
          {"{ unit : 1 , format : 2 , }",
           "[SchemaNode(SchemaPropertyNode(StringNode(unit),NumberNode(1),None),SchemaPropertyNode(StringNode(format),"
           "NumberNode(2),None)) @0-27]"},
          {"{\"unit\": 10, 'format': x}",
           "[SchemaNode(SchemaPropertyNode(StringNode(unit),NumberNode(10),None),SchemaPropertyNode(StringNode(format),"
           "VariableReferenceNode(x),None)) @0-25]"},
          {"{\"if\": 1}", "[SchemaNode(SchemaPropertyNode(StringNode(if),NumberNode(1),None)) @0-9]"},
          {"{(unit: 1) if (strict)}",
           "[SchemaNode(SchemaPropertyNode(StringNode(unit),NumberNode(1),VariableReferenceNode(strict))) @0-23]"},
          {"{a: 1, ( b : 2 )  if  ( c ), d: 3}",
           "[SchemaNode(SchemaPropertyNode(StringNode(a),NumberNode(1),None),SchemaPropertyNode(StringNode(b),NumberNode(2),"
           "VariableReferenceNode(c)),SchemaPropertyNode(StringNode(d),NumberNode(3),None)) @0-34]"},
          // Missing pieces become placeholders.
          {"{unit}",
           "[SchemaNode(SchemaPropertyNode(StringNode(unit),MissingTokenErrorAstNode(Missing Schema Property Value. i.e {unit: "
           "'milliseconds'}.,:),None)) @0-6]"},
          {"{unit: }",
           "[SchemaNode(SchemaPropertyNode(StringNode(unit),MissingExpressionErrorAstNode(Missing Schema Property Value),None)) "
           "@0-8]"},
          // No "{": no schema, and nothing consumed.
          {" {}", ""},
          {"x", ""},
      });
}

TEST(Schemas, Locations) {
  GrammarHarness h("{unit: 1, (a: 2) if (c)}");
  RuleRun r = h.run(&Grammar::schema);
  auto* schema = parser::ast::cast<SchemaNode>(onlyNode(r));
  // Must stop the test on failure, because the lines below index both properties.
  ASSERT_EQ(schema->properties.size(), 2u);
  EXPECT_EQ(span(schema->properties[0]), "1-8");
  EXPECT_EQ(span(schema->properties[0]->name), "1-5");
  EXPECT_EQ(span(schema->properties[1]), "10-23"); // from "(" to the ")" of the condition
  GrammarHarness missing("{unit}");
  RuleRun m = missing.run(&Grammar::schema);
  // With colon and value both absent, the value is an injected placeholder. It starts at index 5,
  // right after the four letters of unit.
  const parser::ast::AstNode* value = parser::ast::cast<SchemaNode>(onlyNode(m))->properties[0]->value;
  EXPECT_TRUE(value->hasAnnotation<parser::annotation::InjectedNodeAnnotation>());
  EXPECT_EQ(value->location().startPosition.index(), 5);
}

// One trailing comma is allowed, so in `{unit: 1,,}` the comma at column 9 passes and the one at
// column 10 is reported. A parenthesised property without its if part is not accepted as a
// property, and the error points at its opening parenthesis.
TEST(Schemas, AnOpenedSchemaMustClose) {
  struct Case {
    const char* input;
    const char* error;
  } cases[] = {
      {"{unit: 1,,}", "Invalid input ',', expected '}' for the Metadata. (line 1, column 10):\n"},
      {"{(unit: 1)}", "Invalid input '(', expected '}' for the Metadata. (line 1, column 2):\n"},
      {"{if: 1}", "Invalid input 'i', expected '}' for the Metadata. (line 1, column 2):\n"},
      // Reported before the blanks that the closing brace would skip.
      {"{unit: 1  ", "Invalid input ' ', expected '}' for the Metadata. (line 1, column 9):\n"},
      // After "(" a name must follow.
      {"{(1: 2) if (strict)}", "Invalid input '1', expected NameIdentifier or String (line 1, column 3):\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrammarHarness(c.input).syntaxError(&Grammar::schema), c.error) << c.input;
}

} // namespace
} // namespace korvane::test

// Schema literals: the metadata properties in braces that a type may carry, such as
// {unit: 'milliseconds', (format: "x") if (strict)}. Once "{" is read there is no way back: a
// schema that does not close ends the parse. A missing ":" or value becomes a placeholder.
#include "parser/ast/structure/schema/SchemaNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::SchemaNode;
using parser::ast::SchemaPropertyNode;

// Parses a braced list of metadata properties into a SchemaNode, which the type rules then attach
// to a type. Each member is read as a plain or a conditional property, both of which get their
// value from propertyValue and push a SchemaPropertyNode, so that one list can collect them.
// Actions take their parameters from the value stack in the order the sub-rules pushed them.
bool Grammar::schema() {
  auto element = firstOf(CALL(property), CALL(conditionalProperty));
  return rule(u"schema", seq(CALL(pushPosition),
                             cut(CALL(curlyBracketsStart), zeroOrMoreValues(element, CALL(commaSep))),
                             optional(quiet(CALL(commaSep))),
                             firstOf(CALL(curlyBracketsEnd), fail(u"'}' for the Metadata.")),
                             action([this](std::vector<SchemaPropertyNode*> properties) {
                               // For "{}" the list is empty and the result is still a node, not
                               // null, so checkSchemaDuplicatedDefinition counts it as a schema.
                               return createSchemaNode(std::move(properties));
                             }),
                             CALL(injectPosition)));
}

bool Grammar::property() {
  return rule(u"property",
              seq(CALL(pushPosition), firstOf(CALL(nameString), CALL(string)), CALL(ws), CALL(propertyValue),
                  action([this](AstNode* name, AstNode* value) { return createPropertyNode(name, value); }),
                  CALL(injectPosition)));
}

// The condition must be in parentheses, unlike that of a conditional pair in an object literal.
// After "(" the parser is committed to a property name.
bool Grammar::conditionalProperty() {
  return rule(u"property",
              seq(CALL(pushPosition), cut(CALL(parenStart), firstOf(CALL(nameString), CALL(string))),
                  CALL(ws), CALL(propertyValue), CALL(parenEnd), CALL(ws), CALL(ifKeyword), CALL(ws),
                  CALL(enclosedExpr), action([this](AstNode* name, AstNode* value, AstNode* condition) {
                    return createConditionalPropertyNode(name, value, condition);
                  }),
                  CALL(injectPosition)));
}

// The inner choice keeps the two errors apart: "{unit: }" has its ":" and gets a placeholder
// expression, while "{unit}" falls through to the missing ":" case. Either way one value is
// pushed, as the callers' actions expect.
bool Grammar::propertyValue() {
  return rule(
      u"propertyValue",
      firstOf(seq(CALL(objFieldSep),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing Schema Property Value"))),
              CALL_WITH(missingToken, u"Missing Schema Property Value. i.e {unit: 'milliseconds'}.", u":")));
}

// ---- node actions ----

SchemaPropertyNode* Grammar::createPropertyNode(AstNode* name, AstNode* value) {
  // A null condition marks the property as unconditional.
  return make<SchemaPropertyNode>(name, value, nullptr);
}

SchemaPropertyNode* Grammar::createConditionalPropertyNode(AstNode* name, AstNode* value,
                                                           AstNode* condition) {
  return make<SchemaPropertyNode>(name, value, condition);
}

// The location comes later, from injectPosition in schema; RedefiningSchemaException is raised
// with it.
SchemaNode* Grammar::createSchemaNode(std::vector<SchemaPropertyNode*> properties) {
  return make<SchemaNode>(std::move(properties));
}

} // namespace korvane::grammar

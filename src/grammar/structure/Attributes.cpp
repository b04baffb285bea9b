// Key attributes: "@(" name: value, (name: value) if condition, (expression) ... ")" after a key and
// forced white space; attribute names (optionally prefixed, or quoted) also serve the attribute
// selectors.
//
// An item in parentheses is tried as a pair with a computed name, then as a conditional pair, then
// as an enclosed expression: the enclosed text and the value after ":" go through the memo table,
// so each is parsed once however deeply attribute lists nest.
#include "parser/ast/structure/KeyNodes.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

std::optional<AstNode*> Grammar::createAttributesNode(std::vector<AstNode*> items) {
  return make<AttributesNode>(std::move(items));
}

AstNode* Grammar::createNameValuePairNode(AstNode* key, AstNode* value) {
  return make<NameValuePairNode>(key, value, nullptr);
}

AstNode* Grammar::createConditionalNameValuePairNode(AstNode* key, AstNode* value, AstNode* condition) {
  return make<NameValuePairNode>(key, value, condition);
}

AstNode* Grammar::createDynamicNameNode(AstNode* expression) {
  return make<DynamicNameNode>(expression);
}

// Never fails: when no list can be read it pushes an absent list and consumes nothing.
bool Grammar::attributes() {
  return rule(u"attributes", firstOf(seq(CALL(fws), CALL(fullAttributes)), CALL(emptyAttributes)));
}

bool Grammar::emptyAttributes() {
  return rule(u"emptyAttributes", push(Value::absent()));
}

bool Grammar::fullAttributes() {
  return rule(
      u"Attribute<'@('(Name:Value)+')'>",
      seq(CALL(pushPosition), CALL(attributesStart),
          zeroOrMoreValues(firstOf(CALL(attribute), CALL(conditionalAttribute), enclosedOnce(this)),
                           CALL(commaSep)),
          optional(quiet(CALL(commaSep))), CALL(ws), CALL(attributesEnd),
          action([this](std::vector<AstNode*> items) { return createAttributesNode(std::move(items)); }),
          CALL(injectPosition)));
}

bool Grammar::attribute() {
  return rule(
      u"attribute",
      seq(CALL(pushPosition),
          cut(seq(firstOf(CALL(attributeName), CALL(dynamicAttributeName)), CALL(ws), CALL(objFieldSep)),
              firstOf(CALL(expr),
                      CALL_WITH(missingExpression,
                                u"missing attribute value expression. i.e {a @(myAttr: true): 123 }"))),
          action([this](AstNode* key, AstNode* value) { return createNameValuePairNode(key, value); }),
          CALL(injectPosition)));
}

// No white space between the name and ":" here; only optional white space before "if".
bool Grammar::conditionalAttribute() {
  return rule(
      u"conditionalAttribute",
      seq(CALL(pushPosition),
          cut(seq(CALL(parenStart), CALL(ws), firstOf(CALL(attributeName), CALL(dynamicAttributeName)),
                  CALL(objFieldSep)),
              firstOf(KORVANE_PEG_MEMO(expr),
                      CALL_WITH(
                          missingExpression,
                          u"missing attribute value expression. i.e {a @((myAttr: true) if(1 > 2)): 123 }"))),
          cut(seq(CALL(parenEnd), CALL(ws), CALL(ifKeyword)),
              firstOf(seq(CALL(ws), CALL(ifCondition)),
                      seq(CALL(fws), firstOf(CALL(expr), CALL_WITH(missingExpression,
                                                                   u"missing conditional expression."))))),
          action([this](AstNode* key, AstNode* value, AstNode* condition) {
            return createConditionalNameValuePairNode(key, value, condition);
          }),
          CALL(injectPosition)));
}

bool Grammar::attributeName() {
  return rule(u"`Valid Field Name`",
              atomic(seq(CALL(pushPosition), CALL(namespacePrefix), firstOf(CALL(nameString), CALL(string)),
                         action([this](std::optional<NamespaceNode*> ns, AstNode* name) {
                           return createNameNode(ns, name);
                         }),
                         CALL(injectPosition))));
}

bool Grammar::dynamicAttributeName() {
  return rule(u"dynamicAttributeName",
              seq(CALL(pushPosition), enclosedOnce(this),
                  action([this](AstNode* expression) { return createDynamicNameNode(expression); }),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar

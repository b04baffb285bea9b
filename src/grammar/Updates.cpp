// The cases of an update expression, «{a: 1} update { case v at .a -> v + 1 }»: the names bound to
// the selected value and its index, a path of steps (.name, .*name, .@name, [index]) written
// without white space between them, an optional "!" that creates a missing path, an optional
// guard, and the new value.
#include "parser/ast/updates/UpdateNodes.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
// Used when no path follows the names, as in "case v at -> v + 1".
constexpr utils::TextView kMissingUpdateSelector =
    u"Missing Update Selector Expression. i.e {a: 1} update {\n case aValue at .a -> aValue + 1\n}";
// Used when the "->" has matched but no expression follows it.
constexpr utils::TextView kMissingUpdateExpression =
    u"Missing Update Expression i.e `{a: 1} update {\n case aValue at .a -> aValue + 1\n}`";
// Used when the "->" itself is not found, as in "case v at .a v + 1".
constexpr utils::TextView kMissingCaseUpdateExpression =
    u"Missing Case Update Expression i.e `{a: 1} update {\n case aValue at .a -> aValue + 1\n}`";

// Turns an absent rest of the path into null, which marks the last step of a selector chain.
UpdateSelectorNode* childStep(std::optional<AstNode*> child) {
  return child ? cast<UpdateSelectorNode>(*child) : nullptr;
}
} // namespace

// At least one case must follow the brace, and the cases are separated by fws rather than by
// commas. Once they are read, a missing '}' is reported by its own message instead of being left
// as a plain mismatch.
bool Grammar::updateExpressions() {
  return rule(u"updateExpressions",
              nested(seq(CALL(pushPosition),
                         cut(seq(CALL(curlyBracketsStart), oneOrMoreValues(CALL(updateExpr), CALL(fws))),
                             firstOf(CALL(curlyBracketsEnd), fail(u"'}' for the Update expression."))),
                         action([this](std::vector<UpdateExpressionNode*> cases) {
                           return createUpdateExpressions(std::move(cases));
                         }),
                         CALL(injectPosition))));
}

// Each part leaves its values on the stack in the order the action's parameters take them: two
// names from updateArg, the selector, then the two optional values, which count as parameters even
// when absent, and the new value. A part added or moved here needs the same change in the action.
// The "!" is tried right where the path ends, before any white space is read; the guard needs its
// parentheses. No ws stands before the arrow because lambdaMark reads its own.
bool Grammar::updateExpr() {
  return rule(
      u"update",
      seq(CALL(pushPosition), cut(CALL(caseKeyword), CALL(updateArg)), CALL(ws),
          firstOf(CALL(updateSelectorExpression),
                  CALL_WITH(missingSelectorExpression, kMissingUpdateSelector)),
          optionalValue(seq(ch(u'!'), peg::push(Value::boolean(true)))), CALL(ws),
          optionalValue(
              seq(CALL(ifKeyword), CALL(ws), CALL(parenStart),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, MISSING_IF_CONDITION_EXPRESSION_MESSAGE)),
                  CALL(parenEnd))),
          firstOf(cut(CALL(lambdaMark),
                      firstOf(CALL(expr), CALL_WITH(missingExpression, kMissingUpdateExpression))),
                  CALL_WITH(missingToken, kMissingCaseUpdateExpression, u"->")),
          action([this](NameIdentifier* name, NameIdentifier* indexId, AstNode* selector,
                        std::optional<bool> forceCreate, std::optional<AstNode*> condition, AstNode* value) {
            return createUpdateExpression(name, indexId, selector, forceCreate, condition, value);
          }),
          CALL(injectPosition)));
}

// Every alternative pushes exactly two names, the value's first and the index's second, since
// updateExpr's action takes both. "v at" gives v and $$, "(v, i) at" gives v and i, and a case
// that starts directly with its path, such as "case .a -> $ + 1", gives $ and $$. The last
// alternative reads no input, so it must stay last.
bool Grammar::updateArg() {
  return rule(u"updateArg", firstOf(seq(cut(CALL(nameIdentifierNode), CALL(atKeyword)),
                                        action([this] { return NameIdentifier::dollarDollar(arena()); })),
                                    seq(CALL(parenStart), CALL(nameIdentifierNode), CALL(commaSep),
                                        CALL(nameIdentifierNode), cut(CALL(parenEnd), CALL(atKeyword))),
                                    action([this] {
                                      return std::make_tuple(NameIdentifier::dollar(arena()),
                                                             NameIdentifier::dollarDollar(arena()));
                                    })));
}

// Each step calls this rule again for the rest of the path, so the chain is built from its end:
// for ".a.b[0]" the index node is made first, then b holding it, then a holding b. The node
// returned is the first step. A mismatch here just ends the path after a step; only updateExpr,
// which needs a first step, turns it into an error node.
bool Grammar::updateSelectorExpression() {
  // The next character picks the step; a path ends at any other one.
  switch (cursorChar()) {
  case u'.':
    return rule(u"updateSelectorExpression", nested(CALL(propertyUpdateSelector)));
  case u'[':
    return rule(u"updateSelectorExpression", nested(CALL(arrayIndexSelector)));
  default:
    countWork();
    return false;
  }
}

// The position is taken before the dot and injected after the chosen selector has read its child
// steps, so a step's location runs from its dot to the end of the path. The three selectors below
// therefore set no position themselves.
bool Grammar::propertyUpdateSelector() {
  return rule(u"propertyUpdateSelector", seq(CALL(pushPosition),
                                             cut(CALL(dot), firstOf(CALL(attributeNameUpdaterSelector),
                                                                    CALL(multiFieldNameUpdaterSelector),
                                                                    CALL(fieldNameUpdaterSelector))),
                                             CALL(injectPosition)));
}

bool Grammar::attributeNameUpdaterSelector() {
  return rule(u"attributeNameUpdaterSelector",
              seq(cut(CALL(atToken), CALL(fieldName)), optionalValue(CALL(updateSelectorExpression)),
                  action([this](AstNode* name, std::optional<AstNode*> child) {
                    return make<AttributeNameUpdateSelectorNode>(name, childStep(child));
                  })));
}

bool Grammar::multiFieldNameUpdaterSelector() {
  return rule(u"multiFieldNameUpdaterSelector",
              seq(cut(CALL(starToken), CALL(fieldName)), optionalValue(CALL(updateSelectorExpression)),
                  action([this](AstNode* name, std::optional<AstNode*> child) {
                    return make<MultiFieldNameUpdateSelectorNode>(name, childStep(child));
                  })));
}

bool Grammar::fieldNameUpdaterSelector() {
  return rule(u"fieldNameUpdaterSelector", seq(CALL(fieldName), optionalValue(CALL(updateSelectorExpression)),
                                               action([this](AstNode* name, std::optional<AstNode*> child) {
                                                 return make<FieldNameUpdateSelectorNode>(name,
                                                                                          childStep(child));
                                               })));
}

// The index is a full expression, so "[i + 1]" is accepted. This step does not pass through
// propertyUpdateSelector and so records its own position, starting at the bracket.
bool Grammar::arrayIndexSelector() {
  return rule(u"arrayIndexSelector",
              seq(CALL(pushPosition), cut(CALL(squareBracketOpen), CALL(expr)),
                  firstOf(CALL(squareBracketEnd), fail(u"']' for the Index selector expression.")),
                  optionalValue(CALL(updateSelectorExpression)),
                  action([this](AstNode* index, std::optional<AstNode*> child) {
                    return make<ArrayIndexUpdateSelectorNode>(index, childStep(child));
                  }),
                  CALL(injectPosition)));
}

UpdateExpressionsNode* Grammar::createUpdateExpressions(std::vector<UpdateExpressionNode*> cases) {
  return make<UpdateExpressionsNode>(std::move(cases));
}

// Settles the optional parts: without "!" forceCreate is false, and without a guard the condition
// is null, which readers of the node must expect.
UpdateExpressionNode* Grammar::createUpdateExpression(NameIdentifier* name, NameIdentifier* indexId,
                                                      AstNode* selector, std::optional<bool> forceCreate,
                                                      std::optional<AstNode*> condition,
                                                      AstNode* updateExpression) {
  return make<UpdateExpressionNode>(name, indexId, selector, forceCreate.value_or(false),
                                    condition.value_or(nullptr), updateExpression);
}

} // namespace korvane::grammar

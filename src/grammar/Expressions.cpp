// The operator ladder, loosest level first: the postfix forms, `or`, `and`, equality,
// relational, additive, multiplicative, `as`, and the unary level with its prefix forms.
//
// Every binary level has one shape: its operand rule once, then a loop of (white space, one of the
// level's operator sub-rules). A sub-rule reads its operator token, then past a cut its right
// operand (the level's operand rule, so the loop takes further operators of the level) or a
// placeholder, and replaces the node on top of the stack by the operator node: chains associate
// to the left and cost no stack per operator. An iteration that finds no operator gives back the
// white space it skipped, so no level takes white space after its last operand.
#include "parser/ErrorMessages.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;

namespace {
constexpr utils::TextView MISSING_EXPRESSION = u"Missing Expression";
constexpr utils::TextView MISSING_BOOLEAN_EXPRESSION = u"Missing Boolean Expression";
// What can follow an or-level expression: update, match, default, the name of an infix function
// call (a name, "++", "--" or '$') and the metadata injector.
constexpr dispatch::FirstChars HIGH_LEVEL_FIRST{u"umd+-$<", true};
// The same id for every call of enclosedExpr, wherever it comes from.
const char enclosedExprMemo = 0;
}  // namespace

// The sub-rule of one binary operator: token, cut, right operand or placeholder, node, location.
#define KORVANE_BINARY_SUB_RULE(ruleName, displayName, token, operand, placeholder, act)               \
  bool Grammar::ruleName() {                                                                         \
    return rule(displayName, seq(cut(token, firstOf(operand, placeholder)),                          \
                                 action([this](AstNode* lhs, AstNode* rhs) { return act(lhs, rhs); }), \
                                 CALL(injectPosition)));                                             \
  }

// ---- entry and postfix forms ----

bool Grammar::expr() { return rule(u"Expression", nested(CALL(highLevelExpr))); }

bool Grammar::highLevelExpr() {
  return rule(u"highLevelExpr",
              seq(CALL(booleanOrExpr),
                  atomic(operatorLoop(HIGH_LEVEL_FIRST,
                                                         firstOf(CALL(updateGroupsSubExpr), CALL(matchGroupsSubExpr),
                                                                 CALL(defaultSubExpr), CALL(binaryFunction),
                                                                 CALL(metadataInjectorSubExpr))))));
}

bool Grammar::updateGroupsSubExpr() {
  return rule(u"update", seq(CALL(updateKeyword), CALL(updateExpressions),
                             action([this](AstNode* expression, parser::ast::UpdateExpressionsNode* matchers) {
                               return createUpdateNode(expression, matchers);
                             }),
                             CALL(injectPosition)));
}

bool Grammar::matchGroupsSubExpr() {
  return rule(u"match", seq(CALL(matchKeyword), CALL(patterns),
                            action([this](AstNode* lhs, parser::ast::PatternExpressionsNode* patterns) {
                              return createPatternsMatchNode(lhs, patterns);
                            }),
                            CALL(injectPosition)));
}

KORVANE_BINARY_SUB_RULE(defaultSubExpr, u"default", CALL(defaultKeyword), CALL(booleanOrExpr),
                        CALL_WITH(missingExpression, u"Missing default expression."), createDefaultNode)
KORVANE_BINARY_SUB_RULE(metadataInjectorSubExpr, u"<~", CALL(metadataInjector), CALL(unaryExpr),
                        CALL_WITH(missingExpression, u"Missing metadata expression."), createMetadataInjectorNode)

// «lhs name rhs»: once the name (with its type arguments) is read and no back-tick follows, the
// call is decided.
bool Grammar::binaryFunction() {
  return rule(u"Infix Function Call",
              seq(cut(seq(CALL(variable), CALL(ws),
                          optionalValue(seq(CALL_WITH(since, SYNTAX_2_5), CALL(typeParameterApplicationList))), CALL(ws),
                          notPredicate(ch(u'`'))),
                      firstOf(CALL(booleanOrExpr), CALL_WITH(missingExpression, MISSING_EXPRESSION))),
                  action([this](AstNode* lhs, parser::ast::VariableReferenceNode* function,
                                std::optional<AstNode*> typeParameters,
                                AstNode* rhs) { return createBinaryNode(lhs, function, typeParameters, rhs); }),
                  CALL(injectPosition)));
}

// ---- or, and ----

bool Grammar::booleanOrExpr() {
  return rule(u"Expression", seq(CALL(booleanAndExpr), atomic(operatorLoop(u"o", CALL(orSubExpr)))));
}

bool Grammar::booleanAndExpr() {
  return rule(u"booleanAndExpr", seq(CALL(equalityExpr), atomic(operatorLoop(u"a", CALL(andSubExpr)))));
}

KORVANE_BINARY_SUB_RULE(orSubExpr, u"or", CALL(orKeyword), CALL(booleanAndExpr),
                        CALL_WITH(missingExpression, MISSING_BOOLEAN_EXPRESSION), createOrNode)
KORVANE_BINARY_SUB_RULE(andSubExpr, u"and", CALL(andKeyword), CALL(equalityExpr),
                        CALL_WITH(missingExpression, MISSING_BOOLEAN_EXPRESSION), createAndNode)

// ---- equality, relational ----

bool Grammar::equalityExpr() {
  return rule(u"Equality Operator",
              seq(CALL(relationalExpr), operatorLoop(u"=!~", firstOf(CALL(equalSubExpr), CALL(notEqualSubExpr),
                                                                                        CALL(similarSubExpr)))));
}

bool Grammar::relationalExpr() {
  return rule(u"Relational Operator",
              seq(CALL(additiveExpr),
                  operatorLoop(u"<>i", firstOf(CALL(lessOrEqualThanSubExpr), CALL(greaterOrEqualThanSubExpr),
                                                                  CALL(greaterThanSubExpr), CALL(lessThanSubExpr),
                                                                  CALL(isSubExpr)))));
}

KORVANE_BINARY_SUB_RULE(equalSubExpr, u"==", quiet(CALL(equals)), CALL(relationalExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createEqNode)
KORVANE_BINARY_SUB_RULE(notEqualSubExpr, u"!=", quiet(CALL(notEquals)), CALL(relationalExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createNotEqNode)
KORVANE_BINARY_SUB_RULE(similarSubExpr, u"~=", quiet(CALL(similar)), CALL(relationalExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createSimilarNode)
KORVANE_BINARY_SUB_RULE(lessOrEqualThanSubExpr, u"<=", quiet(CALL(lessOrEqualThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createLessOrEqualThanNode)
KORVANE_BINARY_SUB_RULE(greaterOrEqualThanSubExpr, u">=", quiet(CALL(greaterOrEqualThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createGreaterOrEqualThanNode)
KORVANE_BINARY_SUB_RULE(greaterThanSubExpr, u">", quiet(CALL(greaterThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createGreaterThanNode)
KORVANE_BINARY_SUB_RULE(lessThanSubExpr, u"<", quiet(CALL(lessThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createLessThanNode)
KORVANE_BINARY_SUB_RULE(isSubExpr, u"is", CALL(isKeyword), CALL(typeExpression), CALL(missingTypeExpression),
                        createIsNode)

// ---- additive, multiplicative, as ----

bool Grammar::additiveExpr() {
  return rule(u"Math Operator",
              seq(CALL(multiplicativeExpr), operatorLoop(u"+-><", firstOf(CALL(plusSubExpr), CALL(minusSubExpr),
                                                                                            CALL(rightShiftSubExpr),
                                                                                            CALL(leftShiftSubExpr)))));
}

bool Grammar::multiplicativeExpr() {
  return rule(u"Multiplicative Operator",
              seq(CALL(coerceExpr),
                  operatorLoop(u"*/", firstOf(CALL(multiplicationSubExpr), CALL(divisionSubExpr)))));
}

bool Grammar::coerceExpr() {
  return rule(u"coerceExpr", seq(CALL(unaryExpr), atomic(operatorLoop(u"a", CALL(asSubExpr)))));
}

KORVANE_BINARY_SUB_RULE(plusSubExpr, u"+", quiet(CALL(plus)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing addition expression."), createAdditionNode)
KORVANE_BINARY_SUB_RULE(minusSubExpr, u"-", quiet(CALL(minus)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing minus expression."), createSubtractionNode)
KORVANE_BINARY_SUB_RULE(rightShiftSubExpr, u">>", quiet(CALL(rightShift)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing Shift Expression."), createRightShiftNode)
KORVANE_BINARY_SUB_RULE(leftShiftSubExpr, u"<<", quiet(CALL(leftShift)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing Shift Expression."), createLeftShiftNode)
KORVANE_BINARY_SUB_RULE(multiplicationSubExpr, u"*", quiet(CALL(multiply)), CALL(coerceExpr),
                        CALL_WITH(missingExpression, u"Missing Division Expression."), createMultiplicationNode)
// A second '/' right after the division token (its white space included) refuses the division.
KORVANE_BINARY_SUB_RULE(divisionSubExpr, u"/", quiet(seq(CALL(divide), notPredicate(CALL(divide)))), CALL(coerceExpr),
                        CALL_WITH(missingExpression, u"Missing Division Expression."), createDivisionNode)
KORVANE_BINARY_SUB_RULE(asSubExpr, u"as", CALL(asKeyword), CALL(typeExpression), CALL(missingTypeExpression),
                        createAsNode)

#undef KORVANE_BINARY_SUB_RULE

// ---- the unary level ----

bool Grammar::unaryExpr() {
  return rule(u"unary expr",
              firstOf(onlyAt(u"?", CALL(undefinedExpression)), onlyAtNested(u"-", CALL(unaryMinusExpr)),
                      onlyAt(u"!", CALL(booleanNotExpr)), onlyAtNested(u"n", CALL(negatedExpr)),
                      onlyAt(u"u", CALL(usingExpr)), onlyAt(u"i", CALL(ifExpr)), onlyAt(u"u", CALL(unlessExpr)),
                      onlyAt(u"d", CALL(doBlockExpr)), CALL(value)));
}

bool Grammar::undefinedExpression() {
  return rule(u"???", seq(CALL(pushPosition), str(u"???"), action([this] { return createUndefinedExpression(); }),
                          CALL(injectPosition)));
}

// «-operand»: the operand is a whole or-level expression; "-5" is a number, not a minus node.
bool Grammar::unaryMinusExpr() {
  return rule(u"unaryMinusExpr",
              quiet(nested(seq(CALL(pushPosition), CALL(minus), notPredicate(CALL(number)), CALL(booleanOrExpr),
                               action([this](AstNode* operand) { return createMinusNode(operand); }),
                               CALL(injectPosition)))));
}

// «!value»: negates one primary value; without one the rule gives everything back.
bool Grammar::booleanNotExpr() {
  return rule(u"booleanNotExpr",
              seq(CALL(pushPosition), CALL(exclamationMark), CALL(ws), CALL(value),
                  action([this](AstNode* operand) { return createExclamationNotNode(operand); }), CALL(injectPosition)));
}

// «not operand»: negates a whole or-level expression; the word form is deprecated syntax.
bool Grammar::negatedExpr() {
  return rule(u"not", nested(seq(CALL(pushPosition),
                                 cut(CALL(notKeyword), firstOf(CALL(booleanOrExpr),
                                                               CALL_WITH(missingExpression, MISSING_BOOLEAN_EXPRESSION))),
                                 action([this](AstNode* operand) { return markDeprecatedNode(createNotNode(operand), u"2.2.0"); }),
                                 CALL(injectPosition))));
}

// «( expr )»: the expression keeps its own location and gains a mark for the parentheses. Keys
// and values both try a parenthesised expression at one position, so it is parsed only once
// there; its marks are then added once.
bool Grammar::enclosedExpr() {
  return memoized(&enclosedExprMemo, [this] {
    return rule(u"Enclosed Expression",
                nested(seq(CALL(pushPosition),
                           atomic(seq(CALL(parenStart),
                                      firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing Expression.")),
                                      firstOf(CALL(parenEnd), fail(u"')' for the enclosed expression.")))),
                           action([this](Value start, AstNode* node) { return markEnclosedNode(start, node); }))));
  });
}

}  // namespace korvane::grammar

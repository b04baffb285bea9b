// The primary value of every expression: a lambda, a brace-less pair, a variable (with a tagged
// back-tick string), a literal, an object, an array or a parenthesised expression, then one call
// suffix and a selector chain. The parenthesised form also covers the brace-less pairs that start
// with "(": the dynamic pair "(k): v" and the conditional pair "(k: v) if c".
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/ObjectNode.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;
using parser::annotation::EnclosedMarkAnnotation;
using parser::annotation::SingleKeyValuePairNodeAnnotation;
using parser::location::TarnelLocation;

namespace {
// A tagged string follows its tag's name (and blanks) with its opening back-tick; past the blanks,
// a comment may come before it.
constexpr dispatch::FirstChars BACK_TICK_FIRST{u"`"};
constexpr dispatch::FirstChars BACK_TICK_AFTER_BLANKS_FIRST{u"`/"};
// An object literal starts with its brace, an array with its bracket.
constexpr dispatch::FirstChars BRACE_FIRST{u"{"};
constexpr dispatch::FirstChars BRACKET_FIRST{u"["};

// The one pair of a brace-less object already carries a condition.
bool pairHasCondition(const AstNode* object) {
  return cast<KeyValuePairNode>(cast<ObjectNode>(object)->elements.front())->cond != nullptr;
}
} // namespace

bool Grammar::value() {
  static const auto expression = seq(
      firstOf(
          onlyAt(ANGLE_OR_PAREN_FIRST, CALL(lambdaLiteral)), CALL(singleKeyValuePairObj),
          onlyAt(NAME_OR_DOLLAR_FIRST,
                 atomic(seq(CALL(variable),
                            skippedAfterBlanks(BACK_TICK_AFTER_BLANKS_FIRST,
                                               optional(seq(CALL(ws), onlyAt(BACK_TICK_FIRST,
                                                                             CALL(customInterpolation)))))))),
          CALL(literal), onlyAt(BRACE_FIRST, CALL(multipleKeyValuePairObj)),
          onlyAt(BRACKET_FIRST, CALL(array)), CALL(parentBasedExpr)),
      skippedAfterBlanks(CHAIN_AFTER_BLANKS_FIRST,
                         optional(seq(CALL(ws), onlyAt(ANGLE_OR_PAREN_FIRST, CALL(functionCall)))),
                         optional(CALL(selectors))));
  return rule(u"value", expression);
}

bool Grammar::parentBasedExpr() {
  return rule(u"parentBasedExpr",
              seq(enclosedOnce(this), optional(firstOf(CALL(singleDynamicKeyValuePairObject),
                                                       CALL(conditionalSingleKeyValuePairObject)))));
}

bool Grammar::parenthesisedExpr() {
  static const auto expression = nested(seq(CALL(parenStart), CALL(expr), CALL(parenEnd)));
  return rule(u"parenthesisedExpr", expression);
}

bool Grammar::singleDynamicKeyValuePairObject() {
  return rule(u"singleDynamicKeyValuePairObject", seq(cut(CALL(dynamicKeyExpr), KORVANE_PEG_MEMO(expr)),
                                                      action([this](AstNode* key, AstNode* value) {
                                                        return createDynamicSingleKeyValuePairObject(key,
                                                                                                     value);
                                                      }),
                                                      CALL(injectBinaryPosition)));
}

// A pair that already carries a condition takes no second one: "((a: 1) if c) if d" would lose
// the inner condition, so the parse ends there.
bool Grammar::conditionalSingleKeyValuePairObject() {
  return rule(u"conditionalSingleKeyValuePairObject",
              seq(cut(seq(test([this] { return isSingleKeyValuePair(valueStack().peek()); }), CALL(ws),
                          andPredicate(CALL(ifKeyword)),
                          firstOf(test([this] { return !pairHasCondition(valueStack().peek().asNode()); }),
                                  fail(SECOND_CONDITION_TEXT)),
                          CALL(ifKeyword)),
                      firstOf(seq(CALL(ws), CALL(ifCondition)), seq(CALL(fws), CALL(expr)))),
                  action([this](ObjectNode* object, AstNode* condition) {
                    return createConditionalSingleKeyValuePairObject(object, condition);
                  }),
                  CALL(injectBinaryPosition)));
}

bool Grammar::isSingleKeyValuePair(const Value& value) {
  if (value.kind() != Value::Kind::Node || value.isOptional())
    return false;
  const AstNode* node = value.asNode();
  return node != nullptr && node->kind() == Kind::ObjectNode &&
         node->hasAnnotation<SingleKeyValuePairNodeAnnotation>();
}

AstNode* Grammar::markEnclosedOnce(const parser::location::Position& start, AstNode* node) {
  const TarnelLocation parentheses(start, positionAt(cursor()), resourceName);
  for (const EnclosedMarkAnnotation* mark : node->annotationsBy<EnclosedMarkAnnotation>())
    if (mark->location == parentheses)
      return node;
  node->annotate(make<EnclosedMarkAnnotation>(parentheses));
  return node;
}

} // namespace korvane::grammar

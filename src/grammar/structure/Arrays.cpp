// Array literals: "[" elements separated by "," "]" with an optional trailing comma, conditional
// elements "(v) if c", and the head-tail form "[head ~ tail]". "[" followed by nothing that can
// start an element becomes a missing-token placeholder.
//
// A conditional element and the plain element that is tried after it both start by reading the
// same parenthesised text; it goes through the memo table, so nested "[(" costs linear time.
#include "parser/ast/structure/ArrayNode.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {

// A conditional element starts with the "(" of its value, which enters a level of nesting first.
constexpr dispatch::FirstChars PAREN_FIRST{u"("};

// The node actions of array literals.
AstNode* createEmptyArray(Grammar& g) {
  return g.make<ArrayNode>(NodeList{});
}

// With a trailing comma the array is marked with the location of its last element. The element
// list is made once, at its size, straight from the collected values.
AstNode* createArrayNode(Grammar& g, AstNode* first, std::optional<const peg::ValueList*> rest,
                         bool trailingComma) {
  NodeSeq<> elements(g.arena());
  elements.reserve(1 + (rest ? (*rest)->size() : 0));
  elements.push_back(first);
  if (rest) {
    for (const peg::Value& element : **rest)
      elements.push_back(element.as<AstNode*>());
  }
  auto* array = g.makeExactly<ArrayNode>(std::move(elements));
  if (trailingComma)
    annotateTrailingComma(g.arena(), array);
  return array;
}

AstNode* createHeadTailNode(Grammar& g, AstNode* head, AstNode* tail) {
  return g.make<HeadTailArrayNode>(head, tail);
}

AstNode* createConditionalArrayElement(Grammar& g, AstNode* value, AstNode* condition) {
  return g.make<ConditionalNode>(value, condition);
}

} // namespace

bool Grammar::array() {
  return rule(
      u"Array",
      seq(CALL(pushPosition),
          cut(CALL(squareBracketOpen),
              firstOf(CALL(emptyArray), CALL(arrayExpression),
                      CALL_WITH(missingToken,
                                u"missing `]` for closing the array expression. i.e [1] or [1 ~ something()]",
                                u"]"))),
          CALL(injectPosition)));
}

bool Grammar::emptyArray() {
  return rule(u"Empty Array",
              seq(CALL(squareBracketEnd), action([this] { return createEmptyArray(*this); })));
}

bool Grammar::arrayExpression() {
  return rule(u"Array", cut(firstOf(onlyAtNested(PAREN_FIRST, CALL(conditionalArrayElement)), CALL(expr)),
                            firstOf(CALL(tailArray), CALL(arrayElements))));
}

bool Grammar::tailArray() {
  return rule(
      u"Head ~ Tail",
      seq(cut(CALL(tilde), firstOf(CALL(expr), CALL_WITH(missingExpression,
                                                         u"missing tail expression. i.e [1 ~ something()]"))),
          firstOf(CALL(squareBracketEnd),
                  fail(u"missing `]` for the Head Tail array expression i.e [1 ~ something()].")),
          action([this](AstNode* head, AstNode* tail) { return createHeadTailNode(*this, head, tail); })));
}

bool Grammar::arrayElements() {
  return rule(
      u"Array Elements",
      seq(optionalValue(seq(
              CALL(commaSep),
              oneOrMoreValues(firstOf(onlyAtNested(PAREN_FIRST, CALL(conditionalArrayElement)), CALL(expr)),
                              CALL(commaSep)))),
          firstOf(seq(CALL(commaSep), push(Value::boolean(true))), push(Value::boolean(false))),
          firstOf(CALL(squareBracketEnd), fail(u"']' or ',' for the array expression.")),
          action([this](AstNode* first, std::optional<const peg::ValueList*> rest, bool trailingComma) {
            return createArrayNode(*this, first, std::move(rest), trailingComma);
          })));
}

// The value keeps no mark of its parentheses: they belong to the conditional form.
bool Grammar::conditionalArrayElement() {
  return rule(u"Conditional Element<'('Expr')' 'if' '(' Expr ')'>",
              seq(CALL(pushPosition),
                  cut(seq(KORVANE_PEG_MEMO(parenthesisedExpr), CALL(fws), CALL(ifKeyword)),
                      firstOf(seq(CALL(ws), CALL(ifCondition)), seq(CALL(fws), CALL(expr)))),
                  action([this](AstNode* value, AstNode* condition) {
                    return createConditionalArrayElement(*this, value, condition);
                  }),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar

// The control forms of the unary level: `if` and `unless` with their shared else part, the do
// block with its local declarations, and `using` with its local variables. Missing parts of the
// conditionals become placeholders so that the parse goes on; the parentheses of `if`, the braces
// of a do block and the '(' after `using` are required.
#include "parser/ast/conditional/IfNode.h"
#include "parser/ast/functions/DoBlockNode.h"
#include "parser/ast/header/HeaderNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;

namespace {
// The message of a do block whose directives are not followed by "---".
constexpr utils::TextView MISSING_DO_BLOCK_EXPRESSION =
    u"Missing Do Block Expression ie. do {\n var a = 1 \n --- \n a }";
} // namespace

bool Grammar::ifExpr() {
  return rule(u"if",
              seq(CALL(pushPosition), CALL(ifKeyword), CALL(ws),
                  firstOf(CALL(parenStart), fail(u"'(' for the if expression.")),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, MISSING_IF_CONDITION_EXPRESSION_MESSAGE)),
                  firstOf(CALL(parenEnd), fail(u"')' for the if expression.")), CALL(ws),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing If Body Expression")),
                  firstOf(CALL(elseSubExpr), CALL_WITH(missingToken, u"Missing Else", u"else")),
                  action([this](AstNode* condition, AstNode* body, AstNode* elseExpr) {
                    return createIfNode(condition, body, elseExpr);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::unlessExpr() {
  return rule(u"unless",
              seq(CALL(pushPosition), CALL(unlessKeyword), CALL(ws), CALL(parenStart),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing Unless Condition Expression")),
                  CALL(parenEnd), CALL(ws),
                  firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing Unless Body Expression")),
                  firstOf(CALL(elseSubExpr), CALL_WITH(missingToken, u"Missing Else expression", u"else")),
                  action([this](AstNode* condition, AstNode* body, AstNode* elseExpr) {
                    return createUnlessNode(condition, body, elseExpr);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::elseSubExpr() {
  return rule(u"else", seq(CALL(ws), CALL(elseKeyword),
                           firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing else Expression"))));
}

// «do { [directives ---] body }»: without directives the block gets an injected empty header.
bool Grammar::doBlockExpr() {
  return rule(
      u"do block",
      seq(CALL(pushPosition), cut(CALL(doBlockKeyword), CALL(curlyBracketsStart)),
          firstOf(seq(CALL(fullHeader), firstOf(seq(CALL(headerSeparator), CALL(ws), CALL(content)),
                                                CALL_WITH(missingExpression, MISSING_DO_BLOCK_EXPRESSION))),
                  seq(action([this] { return parser::ast::HeaderNode::emptyHeader(arena()); }), CALL(ws),
                      CALL(content))),
          firstOf(CALL(curlyBracketsEnd), fail(u"'}' for the do block")),
          action([this](parser::ast::HeaderNode* header, AstNode* body) {
            return createDoBlockNode(header, body);
          }),
          CALL(injectPosition)));
}

// «using (a = 1, b = a) body»: at least one assignment; a comma with no assignment after it is
// left to the ')' test, which then fails the rule.
bool Grammar::usingExpr() {
  return rule(u"using",
              seq(CALL(pushPosition), cut(CALL(usingKeyword), CALL(parenStart)),
                  oneOrMoreValues(CALL(variableAssignment), CALL(commaSep)), CALL(parenEnd), CALL(ws),
                  CALL(expr),
                  action([this](std::vector<parser::ast::UsingVariableAssignment*> assignments,
                                AstNode* body) { return createUsingNode(std::move(assignments), body); }),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar

// Function values: the function literal after the name of a `fun` directive ("= body") and the
// lambda ("-> body"), both built as FunctionNode, with their parameter lists and parameters.
//
// `value` tries a lambda first at every value position, so a lambda that turns out to be a
// parenthesised expression must only mismatch: nothing before "->" is cut. Bodies and default
// values are recursive entries under the nesting guard.
#include "parser/ErrorMessages.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::FunctionParameter;
using parser::ast::FunctionParameters;
using parser::ast::NameIdentifier;

namespace {
constexpr utils::TextView kMissingBody =
    u"Missing Function Body Expression. i.e fun a(name: String) = 'ZR Rock $(a)'";
constexpr utils::TextView kMissingBodySeparator =
    u"Missing Function Body Separator. i.e fun a(name: String) = 'ZR Rock $(a)'";

// The node actions of the grammar that build a function, its parameter list and one parameter.
auto buildFunction(Grammar* g) {
  return action([g](std::optional<AstNode*> typeParameterList, FunctionParameters* params,
                    std::optional<AstNode*> returnType, AstNode* body) {
    return g->createFunctionNode(typeParameterList, params, returnType, body);
  });
}

auto buildParameters(Grammar* g) {
  return action([g](std::vector<FunctionParameter*> parameters, std::optional<FunctionParameter*> trailing) {
    return g->createFunctionParameters(std::move(parameters), trailing);
  });
}

// At the '(' at the cursor, whether a lambda's parameter list may start: after the '(' and
// blanks come a ')', a ',' (a missing parameter), an annotation, or a name followed by blanks and one of ':',
// '=', ',' and
// ')'. Elsewhere the list mismatches by then (a parenthesised expression, mostly); a comment, a
// "++" or "--" name and characters beyond ASCII are left to the rule. `lookedAt` is where the
// look stopped: the list it saves reads no further.
bool mayStartLambdaParameters(const Grammar& g, int32_t& lookedAt) {
  const parser::SafeStringBasedParserInput& in = g.input();
  int32_t& i = lookedAt;
  i = g.cursor() + 1;
  auto blanks = [&] {
    while (!in.isEnd(i) && Grammar::mayStartWhiteSpace(in.charAt(i)) && in.charAt(i) != u'/')
      ++i;
  };
  blanks();
  if (in.isEnd(i))
    return false;
  char16_t c = in.charAt(i);
  if (c == u')' || c == u',' || c == u'@' || c == u'/' || c == u'+' || c == u'-' || c >= 128)
    return true;
  if (!Grammar::isNameStart(c))
    return false;
  i = g.nameEnd(i + 1);
  blanks();
  if (in.isEnd(i))
    return false;
  c = in.charAt(i);
  return c == u':' || c == u'=' || c == u',' || c == u')' || c == u'/' || c >= 128;
}

auto buildParameter(Grammar* g) {
  return action([g](std::vector<AstNode*> codeAnnotations, NameIdentifier* variable,
                    std::optional<AstNode*> wtype, std::optional<AstNode*> defaultValue) {
    return g->createFunctionParameter(std::move(codeAnnotations), variable, wtype, defaultValue);
  });
}
} // namespace

bool Grammar::functionLiteral() {
  auto returnType = optionalValue(
      seq(CALL(objFieldSep), notPredicate(CALL(objFieldSep)),
          firstOf(CALL(typeExpression), CALL(dynamicReturnTypeExpression), CALL(missingTypeExpression))));
  auto body = firstOf(seq(cut(CALL(assignment), CALL(ws)),
                          nested(firstOf(CALL(expr), CALL_WITH(missingExpression, kMissingBody)))),
                      CALL_WITH(missingToken, kMissingBodySeparator, u"="));
  return rule(u"Function Body Definition e.g (name: String) = name",
              seq(CALL(pushPosition), optionalValue(CALL(typeParametersList)), CALL(ws),
                  CALL(functionParameters), CALL(ws), returnType, CALL(ws), body, buildFunction(this),
                  CALL(injectPosition)));
}

bool Grammar::lambdaLiteral() {
  // Every '(' of a value is tried as a lambda first: the plain form looks at the parameter list.
  if (takesShortCuts() && charIs(u'(')) {
    int32_t lookedAt = 0;
    if (!mayStartLambdaParameters(*this, lookedAt)) {
      lookedAhead(lookedAt);
      countWork();
      return false;
    }
  }
  auto returnType =
      optionalValue(seq(CALL(objFieldSep), notPredicate(CALL(objFieldSep)), CALL(typeExpression)));
  return rule(u"lambdaLiteral",
              seq(CALL(pushPosition), optionalValue(CALL(typeParametersList)), CALL(ws),
                  CALL(lambdaParameters), CALL(ws), returnType, CALL(ws), cut(CALL(lambdaMark), CALL(ws)),
                  nested(firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing Lambda Expression."))),
                  buildFunction(this), CALL(injectPosition)));
}

bool Grammar::functionParameters() {
  return rule(u"functionParameters",
              seq(CALL(pushPosition), CALL(parenStart), zeroOrMoreValues(CALL(parameter), CALL(commaSep)),
                  optionalValue(seq(CALL(commaSep), CALL(missingFunctionParameter))),
                  firstOf(CALL(parenEnd), fail(u"missing `)` for the function parameters. fun a() = 1")),
                  buildParameters(this), CALL(injectPosition)));
}

bool Grammar::lambdaParameters() {
  return rule(u"lambdaParameters",
              seq(CALL(pushPosition), CALL(parenStart), zeroOrMoreValues(CALL(parameter), CALL(commaSep)),
                  optionalValue(seq(CALL(commaSep), CALL(missingFunctionParameter))), CALL(parenEnd),
                  buildParameters(this), CALL(injectPosition)));
}

bool Grammar::parameter() {
  return rule(u"parameter",
              seq(CALL(pushPosition), CALL(annotations), CALL(ws), CALL(namedVariable),
                  optionalValue(seq(CALL(ws), cut(CALL(objFieldSep), firstOf(CALL(typeExpression),
                                                                             CALL(missingTypeExpression))))),
                  optionalValue(seq(CALL(ws), nested(CALL(variableInitialValue)))), buildParameter(this),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar

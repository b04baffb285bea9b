// Call suffixes: «f(a, b)», with explicit type arguments «f<T>(a)» from syntax 2.5 on; the tagged
// back-tick string «f`a$(x)b`», a call of f with the literal pieces and the interpolated
// expressions as two arrays; and the condition of a filter selector, a function of the implicit
// parameters $ and $$.
#include "parser/ErrorAstNode.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/functions/FunctionNode.h"
#include "parser/ast/structure/StringNodes.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

bool Grammar::functionCall() {
  return rule(
      u"Function Call",
      seq(optionalValue(seq(CALL_WITH(since, SYNTAX_2_5), CALL(typeParameterApplicationList), CALL(ws))),
          optionalValue(CALL(functionCallArgs)),
          // Neither type arguments nor arguments: no call.
          silentTest(
              [this] { return !(valueStack().peek(0).isAbsent() && valueStack().peek(1).isAbsent()); }),
          action([this](AstNode* callee, std::optional<AstNode*> typeArguments,
                        std::optional<FunctionCallParametersNode*> arguments) -> std::tuple<Value, AstNode*> {
            FunctionCallParametersNode* args = arguments.value_or(nullptr);
            if (args == nullptr) {
              // Type arguments without an argument list.
              auto* missing = injected(this, make<parser::MissingExpressionErrorAstNode>(
                                                 utils::Text(parser::MessageText::MISSING_FUNCTION_CALL)));
              args = createFunctionCallParametersNode(NodeList{}, missing);
            }
            auto* call = make<FunctionCallNode>(callee, args, typeArguments.value_or(nullptr));
            return {positionValue(resolveStartPosition(callee)), call};
          }),
          CALL(injectPosition)));
}

bool Grammar::functionCallArgs() {
  return rule(
      u"functionCallArgs",
      seq(CALL(pushPosition), CALL(parenStart), zeroOrMoreValues(CALL(expr), CALL(commaSep)),
          optionalValue(seq(CALL(commaSep), CALL_WITH(missingExpression, u"Missing Parameter Expression"))),
          firstOf(CALL(parenEnd), fail(u"')' for the function call.")),
          action([this](const peg::ValueList* arguments, std::optional<AstNode*> trailing) {
            return createFunctionCallParametersNode(*arguments, trailing);
          }),
          CALL(injectPosition)));
}

bool Grammar::customInterpolation() {
  return rule(u"Custom String Interpolation",
              seq(CALL(customStringInterpolation),
                  action([this](AstNode* callee, StringInterpolationNode* string) {
                    return createCustomInterpolationNode(callee, string);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::customStringInterpolation() {
  return rule(u"customStringInterpolation",
              seq(CALL(pushPosition), CALL(backTickString), CALL(injectPosition)));
}

bool Grammar::filterSelectorLambda() {
  return rule(
      u"filterSelectorLambda",
      seq(CALL(pushPosition), push(Value::absent()), action([this] {
            return make<FunctionParameters>(std::vector<FunctionParameter*>{
                make<FunctionParameter>(NameIdentifier::dollar(arena())),
                make<FunctionParameter>(NameIdentifier::dollarDollar(arena()))});
          }),
          push(Value::absent()),
          firstOf(CALL(booleanOrExpr), CALL_WITH(missingExpression, u"Missing filter selector expression.")),
          action([this](std::optional<AstNode*> typeParameters, FunctionParameters* params,
                        std::optional<AstNode*> returnType, AstNode* condition) {
            return createFunctionNode(typeParameters, params, returnType, condition);
          }),
          CALL(injectPosition)));
}

} // namespace korvane::grammar

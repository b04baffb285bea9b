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

// Outside the tracing form a call at its '(' is read without the rule: the type arguments would
// mismatch there (after the version test), the arguments rule matches (or raises what ends the
// parse), and the call node is made and located from the callee's start as the action and
// injectPosition make and locate it.
bool Grammar::functionCall() {
  if (takesShortCuts() && cursorChar() == u'(') {
    countWork();
    checkStack();
    // since, and from syntax 2.5 on the type-argument list's rule, its pushPosition and its ws.
    if (documentSyntaxVersion)
      countWork(documentSyntaxVersion->compare(SYNTAX_2_5) >= 0 ? 4 : 1);
    if (!functionCallArgs())
      return false;
    countWork(); // injectPosition
    auto* arguments = valueStack().pop().as<FunctionCallParametersNode*>();
    AstNode* callee = valueStack().pop().asNode();
    auto* call = make<FunctionCallNode>(callee, arguments, nullptr);
    const parser::location::Position start = resolveStartPosition(callee);
    if (start.type() == parser::location::Position::Type::Indexed && start.input() == &input())
      locateFromOffset(call, start.index());
    else
      setLocationFrom(call, start);
    pushValue(Value::node(call));
    return true;
  }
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

// Outside the tracing form the argument list is read by its parts without the rule's own
// frame: the list of expressions and the closing parenthesis run their expressions; the optional
// trailing comma is looked for only where a ',' (or a comment) follows the blanks, else it would
// read the blanks and mismatch; the node is made and located as the action and injectPosition do.
bool Grammar::functionCallArgs() {
  static const auto arguments = zeroOrMoreValues(CALL(expr), CALL(commaSep));
  static const auto close = firstOf(CALL(parenEnd), fail(u"')' for the function call."));
  if (takesShortCuts() && cursorChar() == u'(') {
    countWork(2); // the rule and pushPosition
    checkStack();
    const int32_t start = cursor();
    parenStart();
    arguments.parse<Plain>(*this);
    const parser::SafeStringBasedParserInput& in = input();
    const int32_t i = pastBlanks(cursor());
    std::optional<AstNode*> trailing;
    if (!in.isEnd(i) && (in.charAt(i) == u',' || in.charAt(i) == u'/')) {
      optionalValue(seq(CALL(commaSep), CALL_WITH(missingExpression, u"Missing Parameter Expression")))
          .parse<Plain>(*this);
      trailing = valueStack().pop().as<std::optional<AstNode*>>();
    } else {
      countWork(2); // commaSep and its ws, which mismatch at the character after the blanks
      lookedAhead(i);
    }
    close.parse<Plain>(*this);
    countWork(); // injectPosition
    const peg::ValueList* list = valueStack().pop().as<const peg::ValueList*>();
    FunctionCallParametersNode* node = createFunctionCallParametersNode(*list, trailing);
    locateFromOffset(node, start);
    pushValue(Value::node(node));
    return true;
  }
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

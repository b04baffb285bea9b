// Printing of function literals and their parameters, calls (prefix, infix and tagged strings),
// if/unless, and the cases of update.
#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorError.h"
#include "codegen/CodeGeneratorNodes.h"

namespace korvane::codegen {

using namespace parser::ast;
namespace marks = parser::annotation;

// ---- function literals and parameters ----

void CodeGenerator::generateFunction(const FunctionNode* function) {
  // A function a phase built around an expression prints as that expression.
  if (!AstNodeHelper::notInjectedNode(function)) {
    generate(function->body);
    return;
  }
  generateTypeParameters(function);
  // A function of implicit parameters only ($, $$) prints just its body.
  if (!isImplicitParameters(function->params)) {
    generate(function->params);
    generateTypeDeclaration(function->returnType, false);
    printer_.print(u" -> ");
  }
  const Kind bodyKind = function->body->kind();
  // Arrays and objects indent their own contents, so raising the level here as well would push
  // their elements and closing bracket one step too far. Every other body gets the deeper level
  // for its continuation lines.
  const bool raised = bodyKind != Kind::ArrayNode && bodyKind != Kind::ObjectNode;
  if (raised)
    printer_.indent();
  // These two bodies start on a line of their own. The level has been raised by then, as neither
  // kind is an array or an object.
  if (bodyKind == Kind::UsingNode || bodyKind == Kind::FunctionNode)
    printer_.println();
  generate(function->body);
  if (raised)
    printer_.dedent();
}

void CodeGenerator::generateTypeParameters(const FunctionNode* function) {
  if (function->typeParameterList == nullptr)
    return;
  const auto* list = dyn_cast<TypeParametersListNode>(function->typeParameterList);
  // A missing list is normal and prints nothing; a node of another kind is an error, because its
  // parameters could not be written.
  if (list == nullptr)
    throw UnsupportedNodeError(*function, u"A function whose type parameters are no list");
  generateBracketedTypeList(list->typeParameters);
}

bool CodeGenerator::isImplicitParameters(const FunctionParameters* params) {
  // An empty list is not implicit: a function without parameters has to show its "()", whereas
  // implicit parameters are left unwritten. One named parameter is enough to make the whole list
  // explicit.
  if (params->paramList.empty())
    return false;
  for (const FunctionParameter* parameter : params->paramList)
    if (!isImplicitParameter(parameter->variable))
      return false;
  return true;
}

// Parameter and argument lists; the other containers that reach here (an overload group, an
// imported element) print nothing.
void CodeGenerator::generateContainers(Node node) {
  if (node->kind() == Kind::FunctionParameters) {
    generateParameters(cast<FunctionParameters>(node));
  } else if (node->kind() == Kind::FunctionCallParametersNode) {
    // The parentheses are written even without arguments, so a call f() stays distinct from the
    // reference f.
    printer_.print(u"(");
    bool first = true;
    for (const AstNode* argument : cast<FunctionCallParametersNode>(node)->args) {
      if (!first)
        printer_.printSpace(u",");
      first = false;
      generate(argument);
    }
    printer_.print(u")");
  }
}

void CodeGenerator::generateParameters(const FunctionParameters* params) {
  // The previous value is saved and put back instead of being set to false, so a list printed
  // inside another one does not end the outer list's state.
  const bool outerList = insideParameterList_;
  insideParameterList_ = true;
  if (!isImplicitParameters(params)) {
    printer_.print(u"(");
    // The separator goes by position in the whole list, so a left-out implicit parameter in front
    // still gives the next one its separator.
    const auto& list = params->paramList;
    for (size_t i = 0; i < list.size(); ++i) {
      if (isImplicitParameter(list[i]->variable))
        continue;
      if (i >= 1)
        printer_.printSpace(u",");
      generate(list[i]);
    }
    printer_.print(u")");
  }
  insideParameterList_ = outerList;
}

// ---- calls ----

void CodeGenerator::generateCall(const FunctionCallNode* call) {
  const NodeSeq<>& args = call->args->args;
  const bool infixWanted =
      settings_.infixNotation == InfixOptions::ALWAYS ||
      (settings_.infixNotation == InfixOptions::KEEP && AstNodeHelper::isInfixFunctionCall(call));
  // Infix needs exactly two arguments and a plain name between them: contains(xs, 1) becomes "xs
  // contains 1". A call of three arguments, or one whose callee is an expression, falls through to
  // the forms below even under ALWAYS.
  if (infixWanted && args.size() == 2 && call->function->kind() == Kind::VariableReferenceNode) {
    generate(args[0]);
    printer_.print(u" ");
    generate(call->function);
    generateTypeArguments(call);
    printer_.print(u" ");
    generate(args[1]);
    return;
  }
  if (call->hasAnnotation<marks::CustomInterpolationAnnotation>()) {
    // A tagged back-tick string: the literal parts and the embedded expressions, interleaved.
    const auto* parts = args.size() >= 2 ? dyn_cast<ArrayNode>(args[0]) : nullptr;
    const auto* expressions = args.size() >= 2 ? dyn_cast<ArrayNode>(args[1]) : nullptr;
    if (parts == nullptr || expressions == nullptr)
      throw UnsupportedNodeError(*call, u"A tagged string call without its parts and expressions");
    NodeList interleaved;
    // The literal parts set the length: parts s0, s1 and expression e0 give s0, e0, s1. The inner
    // test lets the last part stand without an expression after it.
    for (size_t i = 0; i < parts->elements.size(); ++i) {
      interleaved.push_back(parts->elements[i]);
      if (i < expressions->elements.size())
        interleaved.push_back(expressions->elements[i]);
    }
    generate(call->function);
    generateTypeArguments(call);
    printer_.print(u" ").print(u"`");
    // The literal parts are written without quotes here, since the back-ticks delimit the whole
    // text.
    stringInterpolation(interleaved);
    printer_.print(u"`");
    return;
  }
  // The ordinary form: callee, type arguments if there are any, then the parenthesised list from
  // generateContainers.
  generate(call->function);
  generateTypeArguments(call);
  generate(call->args);
}

void CodeGenerator::generateTypeArguments(const FunctionCallNode* call) {
  if (call->typeParameters == nullptr)
    return;
  if (call->typeParameters->kind() != Kind::TypeParametersApplicationListNode)
    throw UnsupportedNodeError(*call, u"A call whose type arguments are no list");
  generate(call->typeParameters);
}

// ---- if and unless ----

void CodeGenerator::generateConditional(Node node, bool unless) {
  // The cast is unchecked, so the caller may pass only an if or unless node, with the flag
  // matching its kind.
  const auto* conditional = static_cast<const ConditionalFormNode*>(node);
  printer_.print(unless ? u"unless (" : u"if (");
  generate(conditional->condition);
  if (unless) {
    printer_.println(u")");
  } else {
    printer_.print(u")");
  }
  const Kind elseKind = conditional->elseExpr->kind();
  if (elseKind == Kind::DoBlockNode) {
    printer_.print(u" ");
    generate(conditional->ifExpr);
    printer_.print(u" ");
  } else {
    printer_.indent().println();
    generate(conditional->ifExpr);
    printer_.dedent().println();
  }
  printer_.print(u"else");
  // A conditional in the else branch continues on the same line, as "else if (", so a long chain
  // stays at one depth instead of moving right with every link.
  if (elseKind == Kind::IfNode || elseKind == Kind::DoBlockNode || elseKind == Kind::UnlessNode) {
    printer_.print(u" ");
    generate(conditional->elseExpr);
  } else {
    printer_.indent().println();
    generate(conditional->elseExpr);
    printer_.dedent();
  }
}

// ---- update cases ----

void CodeGenerator::generateUpdateCase(const UpdateExpressionNode* node) {
  printer_.printSpace(u"case");
  // A name such as $ was not written in the source, so the case goes straight to its selector. A
  // named value gives "case n at .a", and with a named index as well "case (n, i) at .a".
  if (!isImplicitParameter(node->name)) {
    if (isImplicitParameter(node->indexId)) {
      generate(node->name);
    } else {
      printer_.print(u"(");
      generate(node->name);
      printer_.printSpace(u",");
      generate(node->indexId);
      printer_.print(u")");
    }
    printer_.printSpace(u" at");
  }
  generate(node->selector);
  // The mark has to touch the selector, before any condition: ".a!" and then "if(cond)".
  if (node->forceCreate)
    printer_.print(u"!");
  if (node->condition != nullptr) {
    printer_.print(u" ").print(u"if").print(u"(");
    generate(node->condition);
    printer_.print(u")");
  }
  printer_.printSpace(u" ->");
  generate(node->updateExpression);
}

} // namespace korvane::codegen

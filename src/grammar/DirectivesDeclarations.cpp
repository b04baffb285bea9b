// The declaring directives of a header or module: «var a: T = e», «fun f(x) = e»,
// «type T<A> = Type» (or «= ???» for a built-in type) and «annotation A(p: T = default)». Missing
// parts become placeholders; only an annotation declaration's parameter list can end the parse.
#include "parser/ErrorAstNode.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/header/directives/AnnotationDirectiveNode.h"
#include "parser/ast/header/directives/DeclarationDirectives.h"
#include "parser/ast/header/directives/ErrorDirectiveNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
constexpr utils::TextView kMissingVariableName = u"Missing variable name. i.e var a = 1";
// For an '=' with nothing usable after it; kMissingVarAssignment below is for a declaration in
// which the '=' itself was not found.
constexpr utils::TextView kMissingVariableExpression = u"Missing Variable Expression i.e var a = 1";
constexpr utils::TextView kMissingVarAssignment =
    u"Missing Assignment and the Variable Expression i.e var a = 1";
constexpr utils::TextView kMissingFunctionName = u"Missing function name. i.e fun a() = 1";
constexpr utils::TextView kMissingFunctionBody = u"Missing Function Body. e.g fun test(name: String) = name";
constexpr utils::TextView kMissingTypeName = u"Missing Type identifier i.e. type MyString = String";
constexpr utils::TextView kMissingAnnotationName = u"Missing annotation name. i.e annotation foo()";

} // namespace

bool Grammar::varDirective() {
  // The name and the value each end in a placeholder alternative and the type is optional, so
  // createVarDirective gets three values even from damaged text. For "var a" these are the name a,
  // no type, and a missing expression carrying kMissingVarAssignment.
  return rule(u"var",
              seq(cut(CALL(varDirectiveName), firstOf(CALL(variableDeclaration), CALL(invalidNameDeclaration),
                                                      CALL_WITH(missingIdentifier, kMissingVariableName))),
                  optionalValue(seq(CALL(ws), cut(CALL(objFieldSep), firstOf(CALL(typeExpression),
                                                                             CALL(missingTypeExpression))))),
                  CALL(ws),
                  firstOf(seq(cut(CALL(assignment), CALL(ws)),
                              firstOf(CALL(expr), CALL_WITH(missingExpression, kMissingVariableExpression))),
                          CALL_WITH(missingExpression, kMissingVarAssignment)),
                  action([this](NameIdentifier* name, std::optional<AstNode*> type, AstNode* value) {
                    return createVarDirective(name, type, value);
                  })));
}

bool Grammar::functionDirective() {
  // What follows the name is read by functionLiteral as one piece, parameters and body together.
  // The directive is therefore a name bound to a function literal: in "fun f(x) = e" the name is f
  // and "(x) = e" belongs to the literal. If no literal can be read, one placeholder stands for
  // all of it.
  return rule(u"fun",
              seq(cut(CALL(functionDirectiveName),
                      seq(firstOf(CALL(variableDeclaration), CALL(invalidNameDeclaration),
                                  CALL_WITH(missingIdentifier, kMissingFunctionName)),
                          cut(CALL(ws), firstOf(CALL(functionLiteral), CALL_WITH(missingFunctionExpression,
                                                                                 kMissingFunctionBody))))),
                  action([this](NameIdentifier* name, AstNode* literal) {
                    return createFunctionDirective(name, literal);
                  })));
}

bool Grammar::typeDirective() {
  // The type parameters are optional and leave an absent value when there are none, so the action
  // receives three values in both cases. The '=' and the value go through guardedByToken, which
  // option in the input and output directives uses too.
  return rule(
      u"type",
      seq(cut(CALL(typeDirectiveName),
              firstOf(CALL(typeDeclaration), CALL_WITH(missingIdentifier, kMissingTypeName))),
          CALL(ws), optionalValue(CALL(typeParametersList)), CALL(ws),
          CALL_WITH(guardedByToken, CALL(assignment), CALL(typeValue), u"="),
          action([this](NameIdentifier* name, std::optional<AstNode*> typeParameters, AstNode* value) {
            return createTypeDirective(name, typeParameters, value);
          })));
}

bool Grammar::typeValue() {
  return rule(u"typeValue",
              firstOf(CALL(typeExpression), CALL(undefinedExpression), CALL(missingTypeExpression)));
}

bool Grammar::annotationDirective() {
  // The parameter list is not optional here, unlike the name, which has a placeholder: a
  // declaration without parameters still has to be written with parentheses, as in "annotation
  // A()".
  return rule(
      u"annotationDirective",
      seq(cut(CALL(annotationDirectiveName), firstOf(CALL(nameIdentifierNode), CALL(invalidNameDeclaration),
                                                     CALL_WITH(missingIdentifier, kMissingAnnotationName))),
          CALL(ws), CALL(annotationParameters),
          action([this](NameIdentifier* name, AnnotationParametersNode* params) {
            return createAnnotationDirective(name, params);
          })));
}

bool Grammar::annotationParameters() {
  return rule(u"annotationParameters",
              seq(CALL(pushPosition), CALL(parenStart),
                  optionalValue(oneOrMoreValues(CALL(annotationParameter), CALL(commaSep))),
                  firstOf(CALL(parenEnd), fail(u"')' for annotation declaration.")),
                  action([this](std::optional<std::vector<AnnotationParameterNode*>> params) {
                    return createAnnotationParametersNode(std::move(params));
                  }),
                  CALL(injectPosition)));
}

bool Grammar::annotationParameter() {
  // Name, separator and type are all required and have no placeholders, so a parameter without a
  // type does not match. The white space before a default value is read inside the optional part
  // and counts only if a default follows. "p: Number = 1" gives p, Number and 1; "p: Number" gives
  // an absent default.
  return rule(u"annotationParameter",
              seq(CALL(pushPosition), CALL(nameIdentifierNode), CALL(ws), CALL(objFieldSep), CALL(ws),
                  CALL(typeExpression), optionalValue(seq(CALL(ws), CALL(variableInitialValue))),
                  action([this](NameIdentifier* name, AstNode* type, std::optional<AstNode*> defaultValue) {
                    return createAnnotationParameterNode(name, type, defaultValue);
                  }),
                  CALL(injectPosition)));
}

AstNode* Grammar::createVarDirective(NameIdentifier* name, std::optional<AstNode*> type, AstNode* value) {
  // The constructor takes the value before the type, the reverse of the order in the source text.
  // A placeholder name or value is stored in the directive as it is, whereas createTypeDirective
  // replaces the whole directive.
  return make<VarDirective>(name, value, typeNode(type), CodeAnnotations{});
}

AstNode* Grammar::createTypeDirective(NameIdentifier* name, std::optional<AstNode*> typeParameters,
                                      AstNode* value) {
  // Gathers the placeholders among the name and the value. With both missing, the one error
  // directive holds two entries, the name's first.
  NodeList errors;
  for (AstNode* part : {static_cast<AstNode*>(name), value})
    if (isa<parser::ErrorAstNode>(part))
      errors.push_back(part);
  if (!errors.empty())
    return make<ErrorDirectiveNode>(std::move(errors), CodeAnnotations{});
  auto* parameters = typeParameters ? cast<TypeParametersListNode>(*typeParameters) : nullptr;
  // "???": the built-in type of the declared name.
  TarnelTypeNode* type = isa<UndefinedExpressionNode>(value) ? make<NativeTypeNode>(name->name, nullptr)
                                                             : cast<TarnelTypeNode>(value);
  return make<TypeDirective>(name, parameters, type, CodeAnnotations{});
}

AstNode* Grammar::createFunctionDirective(NameIdentifier* name, AstNode* literal) {
  // The literal may be the placeholder for a missing body, which is why it is passed on as a plain
  // AstNode without a cast.
  return make<FunctionDirectiveNode>(name, literal, CodeAnnotations{});
}

AstNode* Grammar::createAnnotationDirective(NameIdentifier* name, AnnotationParametersNode* params) {
  return make<AnnotationDirectiveNode>(name, params, CodeAnnotations{});
}

AnnotationParametersNode*
Grammar::createAnnotationParametersNode(std::optional<std::vector<AnnotationParameterNode*>> params) {
  // An absent list becomes an empty vector, so code that walks the parameters needs no separate
  // case for "()".
  return make<AnnotationParametersNode>(params ? std::move(*params)
                                               : std::vector<AnnotationParameterNode*>{});
}

AnnotationParameterNode* Grammar::createAnnotationParameterNode(NameIdentifier* name, AstNode* type,
                                                                std::optional<AstNode*> defaultValue) {
  // A null default value means that none was written. The type is cast without a test, which
  // relies on typeExpression leaving a TarnelTypeNode.
  return make<AnnotationParameterNode>(name, cast<TarnelTypeNode>(type), defaultValue.value_or(nullptr));
}

} // namespace korvane::grammar

// Error recovery: where a required part of the source is missing, a placeholder rule (the last
// alternative of the rule that needs the part) pushes an error node standing for it, located in
// the gap before the cursor, and the parse goes on. The first parsing validation reports the
// message of every such node.
#include "parser/ErrorAstNode.h"
#include "parser/NameIdentifierErrors.h"
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/functions/MissingFunctionParameter.h"
#include "parser/ast/header/directives/InputOutputDirectives.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/LiteralNodes.h"
#include "parser/ast/structure/schema/MissingSchemaNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;
using parser::location::TarnelLocation;

bool Grammar::injectErrorPosition() {
  return rule(u"injectErrorPosition", peg::run([this](Value v) {
                AstNode* node = locatableNode(v, "injectErrorPosition");
                // From just after the last character before the cursor that is not white space
                // (comments count as text here) to the cursor.
                int32_t start = cursor();
                while (start > 0 && isWideWhiteSpace(input().charAt(start - 1)))
                  --start;
                node->setLocation(
                    make<TarnelLocation>(positionAt(start), positionAt(cursor()), resourceName));
                return v;
              }));
}

// The common shape: build the node, push it, locate it.
#define PLACEHOLDER(name, ...)                                                                               \
  rule(u"" #name, seq(action([&] { return __VA_ARGS__; }), CALL(injectErrorPosition)))

bool Grammar::missingExpression(utils::TextView message) {
  return PLACEHOLDER(missingExpression,
                     injected(this, make<parser::MissingExpressionErrorAstNode>(utils::Text(message))));
}

bool Grammar::missingFunctionExpression(utils::TextView message) {
  return PLACEHOLDER(
      missingFunctionExpression,
      injected(this, make<parser::MissingFunctionDefinitionErrorAstNode>(utils::Text(message))));
}

bool Grammar::missingSelectorExpression(utils::TextView message) {
  return PLACEHOLDER(
      missingSelectorExpression,
      injected(this, make<parser::MissingSelectorExpressionErrorAstNode>(utils::Text(message))));
}

bool Grammar::missingSelectorName(utils::TextView message) {
  return PLACEHOLDER(missingSelectorName, injected(this, make<MissingKeySelector>(utils::Text(message))));
}

bool Grammar::missingToken(utils::TextView message, utils::TextView token) {
  return PLACEHOLDER(missingToken, injected(this, make<parser::MissingTokenErrorAstNode>(
                                                      utils::Text(message), utils::Text(token))));
}

bool Grammar::missingIdentifier(utils::TextView message) {
  return PLACEHOLDER(missingIdentifier,
                     injected(this, make<parser::MissingNameIdentifierError>(utils::Text(message))));
}

bool Grammar::missingFunctionParameter() {
  return PLACEHOLDER(missingFunctionParameter, injected(this, make<MissingFunctionParameter>()));
}

bool Grammar::missingSchema() {
  return PLACEHOLDER(missingSchema, injected(this, make<MissingSchemaNode>()));
}

// The five parts of header directives below are not marked injected.
bool Grammar::missingFormatDefinition(utils::TextView message) {
  return PLACEHOLDER(missingFormatDefinition, make<MissingFormatDefinition>(utils::Text(message)));
}

bool Grammar::missingDataFormatDefinition(utils::TextView message) {
  return PLACEHOLDER(missingDataFormatDefinition, make<MissingDataFormatDefinition>(utils::Text(message)));
}

bool Grammar::missingUriNode() {
  return PLACEHOLDER(missingUriNode, make<MissingUri>());
}
bool Grammar::missingVersionMajor() {
  return PLACEHOLDER(missingVersionMajor, make<MissingVersionMajor>());
}
bool Grammar::missingVersionMinor() {
  return PLACEHOLDER(missingVersionMinor, make<MissingVersionMinor>());
}

#undef PLACEHOLDER

// A type reference around a missing name; the name node reports the error, the reference is not
// marked. Both get the same location.
bool Grammar::missingTypeExpression() {
  return rule(u"missingTypeExpression",
              seq(CALL_WITH(missingIdentifier, parser::MessageText::MISSING_TYPE_EXPRESSION),
                  action([this](NameIdentifier* name) {
                    return make<TypeReferenceNode>(name, std::nullopt, nullptr, nullptr);
                  }),
                  CALL(injectErrorPosition)));
}

NameIdentifier* Grammar::createInvalidVariableNameIdentifier(utils::TextView text) {
  return make<parser::InvalidVariableNameIdentifierError>(utils::Text(text));
}

NameIdentifier* Grammar::createInvalidFieldNameIdentifier(utils::TextView text) {
  return make<parser::InvalidFieldNameIdentifierError>(utils::Text(text));
}

} // namespace korvane::grammar

// The basic types that are neither object nor function types: references to named types with
// their type arguments and schema, selections of a field's type ("T.a.b"), literals used as
// types, the dynamic return type "?" and the name a type directive declares.
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/LiteralTypeNode.h"
#include "parser/ast/types/NativeTypeNode.h"
#include "parser/ast/types/TypeReferenceNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::NameIdentifier;
using parser::ast::NameNode;
using parser::ast::SchemaNode;
using parser::ast::TarnelTypeNode;

namespace {
constexpr const char16_t* kFieldSelectorName = u"Type Reference Selector e.g `myType.fieldName`";
} // namespace

bool Grammar::typeReferenceSelectorLiteral() {
  return rule(u"typeReferenceSelectorLiteral",
              seq(CALL(typeReferenceLiteral), optional(CALL(typeFieldSelectors))));
}

bool Grammar::typeReferenceLiteral() {
  // The argument list and the schema are each taken whole or not at all; a list that does not
  // close leaves its "<" to the caller (a comparison after "as", for instance).
  return rule(
      u"typeReferenceLiteral",
      seq(CALL(pushPosition), CALL(namedRef),
          optionalValue(seq(CALL(ws), ch(u'<'), CALL(ws),
                            oneOrMoreValues(CALL(typeExpression), CALL(commaSep)), CALL(ws), ch(u'>'))),
          optionalValue(seq(CALL(ws), CALL(schema))),
          action([this](NameIdentifier* name, std::optional<std::vector<TarnelTypeNode*>> arguments,
                        std::optional<SchemaNode*> schema) {
            return createTypeReferenceNode(name, std::move(arguments), schema);
          }),
          CALL(injectPosition)));
}

bool Grammar::typeFieldSelectors() {
  return rule(kFieldSelectorName, oneOrMore(CALL(typeFieldSelector)));
}

bool Grammar::typeFieldSelector() {
  // The selector is located from its own "."; the type it selects from keeps its location.
  return rule(kFieldSelectorName,
              seq(CALL(pushPosition), CALL(dot), CALL(fieldName), optionalValue(seq(CALL(ws), CALL(schema))),
                  action([this](TarnelTypeNode* from, Value start, NameNode* field,
                                std::optional<SchemaNode*> schema) {
                    return createTypeReferenceSelectorNode(from, start, field, schema);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::literalType() {
  return rule(u"literalType",
              seq(CALL(pushPosition), firstOf(CALL(string), CALL(booleanLiteral), CALL(number)),
                  optionalValue(seq(CALL(ws), CALL(schema))),
                  action([this](AstNode* literal, std::optional<SchemaNode*> schema) {
                    return createLiteralType(literal, schema);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::dynamicReturnTypeExpression() {
  return rule(u"?", seq(ch(u'?'), action([this] { return createDynamicReturnType(); })));
}

bool Grammar::typeDeclaration() {
  return rule(u"typeDeclaration", CALL(namedVariable));
}

// ---- node actions ----

parser::ast::TypeReferenceNode*
Grammar::createTypeReferenceNode(NameIdentifier* name,
                                 std::optional<std::vector<TarnelTypeNode*>> typeArguments,
                                 std::optional<SchemaNode*> schema) {
  return make<parser::ast::TypeReferenceNode>(name, std::move(typeArguments), schema.value_or(nullptr),
                                              nullptr);
}

std::tuple<Value, parser::ast::TarnelTypeNodeWithSchema*>
Grammar::createTypeReferenceSelectorNode(TarnelTypeNode* selectedFrom, Value start, NameNode* fieldName,
                                         std::optional<SchemaNode*> schema) {
  return {start,
          make<parser::ast::TypeSelectorNode>(fieldName, selectedFrom, schema.value_or(nullptr), nullptr)};
}

parser::ast::LiteralTypeNode* Grammar::createLiteralType(AstNode* literal,
                                                         std::optional<SchemaNode*> schema) {
  return make<parser::ast::LiteralTypeNode>(literal, schema.value_or(nullptr), nullptr);
}

TarnelTypeNode* Grammar::createDynamicReturnType() {
  return make<parser::ast::DynamicReturnTypeNode>();
}

} // namespace korvane::grammar

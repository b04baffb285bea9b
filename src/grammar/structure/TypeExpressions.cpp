// The operator layer of type expressions: unions of intersections of basic types, metadata
// attached with "<~", and parenthesised types with their optional schema.
//
// A parenthesised list is tried first as a function type and then, when no "->" follows, as a
// parenthesised type: both read the same type right after "(". That inner type is read through
// the memo table (and so is the parenthesised type itself), so nested parentheses cost linear
// time instead of doubling with each level. The replayed nodes are the ones the first reading
// built; the function-type attempt leaves them untouched, and the parenthesised type marks them
// once, since it is replayed too.
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/UnionTypeNode.h"
#include "parser/exception/Exceptions.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::IntersectionTypeNode;
using parser::ast::Kind;
using parser::ast::MemberListTypeNode;
using parser::ast::SchemaNode;
using parser::ast::TarnelTypeNode;
using parser::ast::TarnelTypeNodeWithSchema;
using parser::ast::TypeNodeSeq;
using parser::ast::UnionTypeNode;

bool Grammar::typeExpression() {
  return rule(u"Type Expression. e.g: \nSimple: String\nUnion Type: String | Number\nObject: {a: Number}",
              nested(CALL(unionType)));
}

bool Grammar::unionType() {
  auto operation = firstOf(CALL(unionTypeExpression), CALL(metadataInjectorExpression));
  return rule(u"unionType",
              seq(CALL(intersectionType), optional(seq(operation, zeroOrMore(seq(CALL(ws), operation))))));
}

bool Grammar::unionTypeExpression() {
  return rule(u"|", seq(CALL(pipe), CALL(intersectionType),
                        action([this](TarnelTypeNodeWithSchema* l, TarnelTypeNodeWithSchema* r) {
                          return createUnionExpression(l, r);
                        }),
                        CALL(injectPosition)));
}

bool Grammar::metadataInjectorExpression() {
  return rule(u"<~", seq(CALL(ws), cut(CALL(metadataInjector), firstOf(CALL(schema), CALL(missingSchema))),
                         action([this](TarnelTypeNodeWithSchema* node, SchemaNode* schema) {
                           return createMetadataTypeExpression(node, schema);
                         }),
                         CALL(injectPosition)));
}

bool Grammar::intersectionType() {
  return rule(u"intersectionType",
              seq(CALL(basicTypeExpression), zeroOrMore(CALL(intersectionTypeExpression))));
}

bool Grammar::intersectionTypeExpression() {
  return rule(u"&", seq(CALL(amp), CALL(basicTypeExpression),
                        action([this](TarnelTypeNodeWithSchema* l, TarnelTypeNodeWithSchema* r) {
                          return createIntersectionExpression(l, r);
                        }),
                        CALL(injectPosition)));
}

bool Grammar::basicTypeExpression() {
  return rule(u"basicTypeExpression",
              seq(CALL(ws),
                  firstOf(CALL(typeReferenceSelectorLiteral), CALL(objectTypeExpression), CALL(functionType),
                          KORVANE_PEG_MEMO(enclosedTypeExpression), CALL(literalType))));
}

bool Grammar::enclosedTypeExpression() {
  return rule(u"enclosedTypeExpression",
              seq(CALL(pushPosition), CALL(parenStart), KORVANE_PEG_MEMO(typeExpression), CALL(parenEnd),
                  action([this](Value start, TarnelTypeNodeWithSchema* node) {
                    return markEnclosedTypeNode(start, node);
                  }),
                  optionalValue(seq(CALL(ws), CALL(schema))),
                  action([this](TarnelTypeNodeWithSchema* node, std::optional<SchemaNode*> schema) {
                    return checkSchemaDuplicatedDefinition(node, schema);
                  })));
}

// ---- node actions ----

TarnelTypeNodeWithSchema* Grammar::markEnclosedTypeNode(Value start, TarnelTypeNodeWithSchema* node) {
  node->annotate(make<parser::annotation::EnclosedMarkAnnotation>(
      parser::location::TarnelLocation(positionOf(start), positionAt(cursor()), resourceName)));
  return node;
}

namespace {
// A union (intersection) that can be merged into a new one: exactly of that class, without schemas.
bool isPlain(const TarnelTypeNodeWithSchema* node, Kind kind) {
  return node->kind() == kind && node->maybeSchema == nullptr && node->maybeTypeSchema == nullptr;
}

void appendMembers(TypeNodeSeq& members, TarnelTypeNodeWithSchema* operand, Kind kind) {
  if (isPlain(operand, kind)) {
    for (TarnelTypeNode* member : static_cast<MemberListTypeNode*>(operand)->of)
      members.push_back(member);
  } else {
    members.push_back(operand);
  }
}

// One step `left op right` of a chain of one operator. `chain` is the node the previous step of a
// chain of this operator built: when it is the left operand, unmarked (so it is no parenthesised
// type, which the memo table may hand out again), nothing else refers to it, and the right operand
// joins its list; the chain grows one node and one list. Otherwise a new node holds the members.
template <class Node>
TarnelTypeNodeWithSchema* chainStep(utils::Arena& arena, TarnelTypeNodeWithSchema* left,
                                    TarnelTypeNodeWithSchema* right, TarnelTypeNodeWithSchema*& chain) {
  const Kind kind = Node::KIND;
  if (left == chain && isPlain(left, kind) && left->annotations().empty()) {
    appendMembers(static_cast<MemberListTypeNode*>(left)->of, right, kind);
    return left;
  }
  TypeNodeSeq members(arena);
  appendMembers(members, left, kind);
  appendMembers(members, right, kind);
  chain = arena.makeExactly<Node>(std::move(members), nullptr, nullptr);
  return chain;
}
} // namespace

std::tuple<Value, TarnelTypeNodeWithSchema*> Grammar::createUnionExpression(TarnelTypeNodeWithSchema* left,
                                                                            TarnelTypeNodeWithSchema* right) {
  const Value start = positionValue(resolveStartPosition(left));
  return {start, chainStep<UnionTypeNode>(arena(), left, right, lastUnion_)};
}

std::tuple<Value, TarnelTypeNodeWithSchema*>
Grammar::createIntersectionExpression(TarnelTypeNodeWithSchema* left, TarnelTypeNodeWithSchema* right) {
  const Value start = positionValue(resolveStartPosition(left));
  return {start, chainStep<IntersectionTypeNode>(arena(), left, right, lastIntersection_)};
}

std::tuple<Value, TarnelTypeNodeWithSchema*>
Grammar::createMetadataTypeExpression(TarnelTypeNodeWithSchema* node, SchemaNode* schema) {
  const Value start = positionValue(resolveStartPosition(node));
  return {start, node->withTypeSchema(schema)};
}

TarnelTypeNodeWithSchema* Grammar::checkSchemaDuplicatedDefinition(TarnelTypeNodeWithSchema* node,
                                                                   std::optional<SchemaNode*> schema) {
  if (node->maybeSchema != nullptr && schema.has_value())
    throw parser::exception::RedefiningSchemaException((*schema)->location());
  return injectSchemaToTarnelType(node, schema);
}

TarnelTypeNodeWithSchema* Grammar::injectSchemaToTarnelType(TarnelTypeNodeWithSchema* node,
                                                            std::optional<SchemaNode*> schema) {
  if (schema.has_value())
    node->withSchema(*schema);
  return node;
}

} // namespace korvane::grammar

// Object types: a list of property declarations between braces, in four forms told apart by the
// character right after "{": "|" closed, "-" ordered, anything else open. The open body matches
// also nothing, so an object type fails only when its closing marks do not follow the body.
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/ObjectTypeNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::KeyTypeNode;
using parser::ast::KeyValueTypeNode;
using parser::ast::NamespaceNode;
using parser::ast::NameTypeNode;
using parser::ast::NameValueTypeNode;
using parser::ast::ObjectTypeNode;
using parser::ast::SchemaNode;
using parser::ast::TarnelTypeNode;
using parser::ast::TarnelTypeNodeWithSchema;

// Parses a braced type into an ObjectTypeNode, along with the nodes for its keys, names and
// attributes. The exact and ordered bodies both end up in simpleObject, which collects the pairs
// read by keyValuePairType. Data travels on the parser's value stack: sub-rules push values and an
// action takes them as its parameters in the order they were pushed, so the order of rules in a
// seq must agree with the parameters of its lambda. pushPosition and injectPosition enclose the
// building of a node to give it its location.
bool Grammar::objectTypeExpression() {
  return rule(u"Object Type. e.g {a: Boolean}",
              seq(CALL(pushPosition),
                  cut(ch(u'{'), firstOf(CALL(exactObject), CALL(orderedObject), CALL(simpleObject))),
                  ch(u'}'), optionalValue(seq(CALL(ws), CALL(schema))),
                  action([this](TarnelTypeNodeWithSchema* node, std::optional<SchemaNode*> schema) {
                    // The schema is set on the node in place. The node was just built with a null
                    // schema, so the duplicate check that parenthesised types need has no use
                    // here.
                    return injectSchemaToTarnelType(node, schema);
                  }),
                  CALL(injectPosition)));
}

// A separator with no pair after it is given back by the list, so the last comma in {a: String,}
// is left for the optional commaSep.
bool Grammar::simpleObject() {
  return rule(u"Object e.g {a: String}",
              seq(CALL(ws), zeroOrMoreValues(CALL(keyValuePairType), CALL(commaSep)),
                  optional(quiet(CALL(commaSep))), CALL(ws),
                  action([this](std::vector<TarnelTypeNode*> properties) {
                    return createSimpleObjectType(std::move(properties));
                  })));
}

bool Grammar::exactObject() {
  return rule(u"Exact Object e.g {| a: String|}",
              seq(cut(ch(u'|'), CALL(simpleObject)), ch(u'|'),
                  action([this](ObjectTypeNode* node) { return markCloseObject(node); })));
}

// The marks nest one way, "-" outside and "|" inside. For {-| a: String |-} the inner node starts
// with both flags false, markCloseObject sets close, and markOrderedObject sets ordered and keeps
// close. exactObject has to come first: simpleObject would match nothing at the "|" and the
// closing "-" would then not be found.
bool Grammar::orderedObject() {
  return rule(u"Ordered Object",
              seq(cut(ch(u'-'), firstOf(CALL(exactObject), CALL(simpleObject))), ch(u'-'),
                  action([this](ObjectTypeNode* node) { return markOrderedObject(node); })));
}

// The key is either a parenthesised type reference, used as it is, or a KeyTypeNode. "*" must
// stand before "?": "a*?: String" sets both flags, while "a?*: String" fails at the "*". Both
// flags have the same type, so swapping the two optional parts would still compile but exchange
// their meaning.
bool Grammar::keyValuePairType() {
  return rule(u"keyValuePairType",
              seq(CALL(pushPosition), CALL(ws),
                  firstOf(seq(CALL(parenStart), CALL(typeReferenceLiteral), CALL(parenEnd)), CALL(keyType)),
                  optionalValue(seq(CALL(ws), ch(u'*'), CALL(ws), peg::push(Value::boolean(true)))),
                  optionalValue(seq(CALL(ws), ch(u'?'), CALL(ws), peg::push(Value::boolean(true)))), CALL(ws),
                  CALL(objFieldSep), CALL(typeExpression),
                  action([this](TarnelTypeNode* key, std::optional<bool> repeated,
                                std::optional<bool> optional, TarnelTypeNode* value) {
                    return createKeyValuePairType(key, repeated, optional, value);
                  }),
                  CALL(injectPosition)));
}

// The name is wrapped in a KeyTypeNode even when no attributes follow, and the any-name form may
// carry attributes too.
bool Grammar::keyType() {
  return rule(u"keyType",
              seq(CALL(pushPosition), CALL(ws), firstOf(CALL(nameWithPrefix), CALL(anyNameType)),
                  optionalValue(seq(CALL(ws), CALL(attributesStart),
                                    zeroOrMoreValues(CALL(nameValueType), CALL(commaSep)),
                                    optional(quiet(CALL(commaSep))), CALL(attributesEnd))),
                  action([this](NameTypeNode* name, std::optional<std::vector<TarnelTypeNode*>> attrs) {
                    return createKeyType(name, std::move(attrs));
                  }),
                  CALL(injectPosition)));
}

// One attribute declaration inside keyType's list. It takes "?" but no "*", and its name cannot
// have attributes of its own.
bool Grammar::nameValueType() {
  return rule(u"nameValueType",
              seq(CALL(pushPosition), CALL(ws), firstOf(CALL(nameWithPrefix), CALL(anyNameType)),
                  optionalValue(seq(CALL(ws), ch(u'?'), peg::push(Value::boolean(true)))), CALL(ws),
                  CALL(objFieldSep), CALL(ws), CALL(typeExpression),
                  action([this](NameTypeNode* name, std::optional<bool> optional, TarnelTypeNode* value) {
                    return createNameValueType(name, optional, value);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::anyNameType() {
  return rule(u"anyNameType", seq(CALL(pushPosition), CALL(ws), ch(u'_'),
                                  action([this] { return createAnyName(); }), CALL(injectPosition)));
}

// namespacePrefix leaves one value on the stack in either case, so the action can count on both
// parameters. A quoted name arrives without its quotes, and the node does not record that it had
// them.
bool Grammar::nameWithPrefix() {
  return rule(u"nameWithPrefix",
              seq(CALL(pushPosition), CALL(namespacePrefix), firstOf(CALL(nameIdentifier), CALL(namedString)),
                  action([this](std::optional<NamespaceNode*> ns, utils::TextView name) {
                    return createNameWithPrefix(ns, name);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::namedString() {
  return rule(u"namedString", firstOf(CALL(doubleQuotedNamedString), CALL(singleQuotedNamedString)));
}

namespace {
// The text in the string builder, copied into the arena.
auto pushBuilderText(Grammar* g) {
  // The lambda reads the builder when the rule runs, not when it is put together. The copy is
  // needed because the next quoted name clears the same builder, while the node keeps only a view
  // of its text.
  return action([g] { return g->textValue(g->sb()); });
}
} // namespace

// The characters between the quotes are kept as written: an escaped quote keeps its backslash,
// and nothing else is an escape.
bool Grammar::doubleQuotedNamedString() {
  // The escape alternative must come first, or noneOf would take the backslash and the quote after
  // it would end the name. At least one character is required, so an empty pair of quotes is no
  // name.
  return rule(u"doubleQuotedNamedString",
              seq(cut(ch(u'"'), clearSB()),
                  oneOrMore(firstOf(CALL(doubleQuoteEscapedNameChar), seq(noneOf(u"\""), appendSB()))),
                  pushBuilderText(this), ch(u'"')));
}

bool Grammar::singleQuotedNamedString() {
  return rule(u"singleQuotedNamedString",
              seq(cut(ch(u'\''), clearSB()),
                  oneOrMore(firstOf(CALL(singleQuoteEscapedNameChar), seq(noneOf(u"'"), appendSB()))),
                  pushBuilderText(this), ch(u'\'')));
}

// Both characters are matched before anything is appended, so a backslash without a quote after it
// adds nothing here and is appended once by the caller's noneOf alternative.
bool Grammar::doubleQuoteEscapedNameChar() {
  return rule(u"doubleQuoteEscapedChar", seq(ch(u'\\'), ch(u'"'), appendSB(u'\\'), appendSB(u'"')));
}

bool Grammar::singleQuoteEscapedNameChar() {
  return rule(u"singleQuoteEscapedChar", seq(ch(u'\\'), ch(u'\''), appendSB(u'\\'), appendSB(u'\'')));
}

// ---- node actions ----

ObjectTypeNode* Grammar::createSimpleObjectType(std::vector<TarnelTypeNode*> properties) {
  return make<ObjectTypeNode>(std::move(properties), nullptr, nullptr, false, false);
}

// Builds a new node instead of changing the old one, carrying over just the properties, schemas
// and ordered flag. It therefore has to run before injectPosition and before the schema is
// attached.
ObjectTypeNode* Grammar::markCloseObject(ObjectTypeNode* node) {
  return make<ObjectTypeNode>(node->properties, node->maybeSchema, node->maybeTypeSchema, true,
                              node->ordered);
}

ObjectTypeNode* Grammar::markOrderedObject(ObjectTypeNode* node) {
  return make<ObjectTypeNode>(node->properties, node->maybeSchema, node->maybeTypeSchema, node->close, true);
}

KeyValueTypeNode* Grammar::createKeyValuePairType(TarnelTypeNode* key, std::optional<bool> repeated,
                                                  std::optional<bool> optional, TarnelTypeNode* value) {
  return make<KeyValueTypeNode>(key, value, repeated.value_or(false), optional.value_or(false));
}

// Absent attributes and an empty attribute list both become an empty vector, so the node cannot
// tell them apart.
KeyTypeNode* Grammar::createKeyType(NameTypeNode* name, std::optional<std::vector<TarnelTypeNode*>> attrs) {
  return make<KeyTypeNode>(name, attrs ? std::move(*attrs) : std::vector<TarnelTypeNode*>{});
}

NameValueTypeNode* Grammar::createNameValueType(NameTypeNode* name, std::optional<bool> optional,
                                                TarnelTypeNode* value) {
  return make<NameValueTypeNode>(name, value, optional.value_or(false));
}

// A missing name stands for "_", which keeps it distinct from the quoted name "_", whose text is
// stored.
NameTypeNode* Grammar::createAnyName() {
  return make<NameTypeNode>(std::nullopt, nullptr);
}

NameTypeNode* Grammar::createNameWithPrefix(std::optional<NamespaceNode*> ns, utils::TextView name) {
  return make<NameTypeNode>(std::optional<utils::TextView>(name), ns.value_or(nullptr));
}

} // namespace korvane::grammar

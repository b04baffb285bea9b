// Function types, the type-parameter lists of declarations and the type-argument lists of calls.
// These rules never end a parse: whatever does not match fails the rule and the caller goes on
// (a parenthesised list without "->" is then read as a parenthesised type).
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/structure/schema/SchemaNode.h"
#include "parser/ast/types/FunctionTypeNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::FunctionParameterTypeNode;
using parser::ast::NameIdentifier;
using parser::ast::SchemaNode;
using parser::ast::TarnelTypeNode;
using parser::ast::TypeParameterNode;

// The start stays at the bottom of the value stack while the parts are matched above it: the
// parameter list, the return type and the optional schema. The action turns those three into one
// node, and injectPosition then takes that node and the start, so these steps must keep their
// order. For "(a: String) -> Boolean" at offset 0 the node is located from 0 to 22. "() ->
// Boolean" also matches, with an empty parameter list.
bool Grammar::functionType() {
  return rule(u"Lambda Type. e.g (a: String) -> Boolean",
              seq(CALL(pushPosition), CALL(parenStart),
                  zeroOrMoreValues(CALL(functionTypeParameter), CALL(commaSep)), CALL(parenEnd),
                  atomic(seq(CALL(ws), str(u"->"), CALL(ws))), CALL(typeExpression),
                  optionalValue(seq(CALL(ws), CALL(schema))),
                  action([this](std::vector<FunctionParameterTypeNode*> args, TarnelTypeNode* returnType,
                                std::optional<SchemaNode*> schema) {
                    // An absent schema is passed on as nullopt and becomes a null pointer in
                    // createFunctionType.
                    return createFunctionType(std::move(args), returnType, schema);
                  }),
                  CALL(injectPosition)));
}

// The name rule leaves two values, an optional name and the "?" flag, and the type adds a third.
// The action takes them in that order, so its parameters must follow any change in what
// functionTypeParameterName pushes.
bool Grammar::functionTypeParameter() {
  // The type of an unnamed first parameter is also the content of a parenthesised type, which
  // is tried next at the same "(" when no "->" follows: read it through the memo table.
  return rule(u"Function Parameter Type. e.g (a: String) -> Boolean",
              seq(CALL(pushPosition), CALL(functionTypeParameterName), KORVANE_PEG_MEMO(typeExpression),
                  action([this](std::optional<NameIdentifier*> name, bool optional, TarnelTypeNode* type) {
                    return createFunctionParameterTypeNode(name, optional, type);
                  }),
                  CALL(injectPosition)));
}

// Matches even when no name is there, since the last alternative reads nothing and pushes an
// absent name and false. Both alternatives must leave the same two kinds of value, which is why
// the first wraps its name in an optional. "a?: String" gives a and true. In "(String) -> Boolean"
// the word String is first read as a name, but no ":" follows, so that attempt is undone and the
// word is read again as the type.
bool Grammar::functionTypeParameterName() {
  // "?" must follow the name directly; blanks may stand before and after ":".
  return rule(
      u"functionTypeParameterName",
      firstOf(seq(CALL(nameIdentifierNode), action([](NameIdentifier* name) { return std::optional(name); }),
                  firstOf(seq(ch(u'?'), peg::push(Value::boolean(true))), peg::push(Value::boolean(false))),
                  CALL(ws), CALL(objFieldSep)),
              seq(peg::push(Value::absent()), peg::push(Value::boolean(false)))));
}

// At least one parameter is needed, so "<>" does not match.
bool Grammar::typeParametersList() {
  return rule(u"Type Parameter List. e.g  <T>(a: T) -> Boolean",
              seq(CALL(pushPosition), ch(u'<'), CALL(ws),
                  oneOrMoreValues(CALL(typeParameterType), CALL(commaSep)), CALL(ws), ch(u'>'),
                  action([this](std::vector<TypeParameterNode*> parameters) {
                    return createTypeParameterList(std::move(parameters));
                  }),
                  CALL(injectPosition)));
}

// The keyword and its type form one optional group: a parameter without them is still complete and
// gets an absent base.
bool Grammar::typeParameterType() {
  return rule(u"Type Parameter",
              seq(CALL(pushPosition), CALL(nameIdentifierNode),
                  optionalValue(seq(CALL(baseTypeKeyword), CALL(typeExpression))),
                  action([this](NameIdentifier* name, std::optional<TarnelTypeNode*> base) {
                    return createTypeParameter(name, base);
                  }),
                  CALL(injectPosition)));
}

// Unlike the list of a declaration, an argument that is no type expression goes to
// missingTypeExpression before the list gives up. The start is pushed ahead of the blanks before
// "<", so the node's location includes them.
bool Grammar::typeParameterApplicationList() {
  auto argument = firstOf(CALL(typeExpression), CALL(missingTypeExpression));
  return rule(u"Type Parameter Application. e.g f<Boolean, Number>(true, 2)",
              seq(CALL(pushPosition), CALL(ws), ch(u'<'), CALL(ws), oneOrMoreValues(argument, CALL(commaSep)),
                  CALL(ws), ch(u'>'), action([this](std::vector<TarnelTypeNode*> arguments) {
                    return createTypeParameterApplicationList(std::move(arguments));
                  }),
                  CALL(injectPosition)));
}

// ---- node actions ----

parser::ast::FunctionTypeNode* Grammar::createFunctionType(std::vector<FunctionParameterTypeNode*> args,
                                                           TarnelTypeNode* returnType,
                                                           std::optional<SchemaNode*> schema) {
  return make<parser::ast::FunctionTypeNode>(std::move(args), returnType, schema.value_or(nullptr), nullptr);
}

FunctionParameterTypeNode* Grammar::createFunctionParameterTypeNode(std::optional<NameIdentifier*> name,
                                                                    bool optional,
                                                                    TarnelTypeNode* valueType) {
  // The node takes the type before the flag, the reverse of the order in which the rule pushes
  // them. A null name marks an unnamed parameter.
  return make<FunctionParameterTypeNode>(name.value_or(nullptr), valueType, optional);
}

TypeParameterNode* Grammar::createTypeParameter(NameIdentifier* name, std::optional<TarnelTypeNode*> base) {
  // A null base means that the parameter was declared without one.
  return make<TypeParameterNode>(name, base.value_or(nullptr));
}

parser::ast::TypeParametersListNode*
Grammar::createTypeParameterList(std::vector<TypeParameterNode*> typeParameters) {
  return make<parser::ast::TypeParametersListNode>(std::move(typeParameters));
}

parser::ast::TypeParametersApplicationListNode*
Grammar::createTypeParameterApplicationList(std::vector<TarnelTypeNode*> typeParameters) {
  return make<parser::ast::TypeParametersApplicationListNode>(std::move(typeParameters));
}

} // namespace korvane::grammar

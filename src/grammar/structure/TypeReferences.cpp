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
  if (takesShortCuts())
    return plainTypeFieldSelectors();
  return rule(kFieldSelectorName, oneOrMore(CALL(typeFieldSelector)));
}

// The repetition of the rule, outside the tracing form. The chain the plain steps build is held
// here and written over the type selected from once, at the end: a step that popped it and pushed
// its node would journal the pop (the slot lies below the marks of the enclosing rules), and so
// would the pop of each step's name pushed into that slot, so a chain of n steps kept n journal
// entries (the parse's largest scratch for `T.a.a.a...`). A step the plain form does not take runs
// its rule under a mark of its own, as the repetition runs it.
bool Grammar::plainTypeFieldSelectors() {
  countWork();
  checkStack();
  TarnelTypeNode* chain = nullptr; // the chain when a plain step made it, else null
  size_t steps = 0;
  while (true) {
    countWork();
    if (plainTypeFieldStep(chain)) {
      ++steps;
      continue;
    }
    if (chain != nullptr) {
      valueStack().replaceTop(peg::Value::node(chain));
      chain = nullptr;
    }
    MarkScope mark(*this);
    if (!typeFieldSelector()) {
      mark.restore();
      break;
    }
    ++steps;
  }
  return steps > 0;
}

// One step at a '.' followed by a name that plainFieldName reads and, past the blanks, by no '{'
// (a schema's start): the selector node is made and located from the dot as the step's rule makes
// it. `chain` is the type selected from (null: the one on top of the stack); it becomes the new
// node. False, having read nothing, where the rule must run.
bool Grammar::plainTypeFieldStep(TarnelTypeNode*& chain) {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t at = cursor();
  if (cursorChar() != u'.' || !isNameStart(in.charAt(at + 1)))
    return false;
  const int32_t after = pastBlanks(nameEnd(at + 2));
  if (!in.isEnd(after) && in.charAt(after) == u'{')
    return false;
  skipTo(at + 1);
  if (!plainFieldName()) {
    skipTo(at);
    return false;
  }
  // The step's rule, pushPosition, dot, the schema's ws and rule, and injectPosition (fieldName
  // counted its own).
  countWork(6);
  auto* field = pop<NameNode*>();
  if (chain == nullptr)
    chain = valueStack().peek().as<TarnelTypeNode*>();
  TarnelTypeNode* node =
      std::get<1>(createTypeReferenceSelectorNode(chain, peg::Value::integer(at), field, std::nullopt));
  locateFromOffset(node, at);
  chain = node;
  return true;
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

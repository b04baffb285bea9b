// Object literals: the braced object with its members (static pairs "k: v", dynamic pairs
// "(e): v", conditional pairs "(k: v) if c" and expansions "(e)"), the head-tail object
// "{k: v ~ tail}", and the brace-less pair "k: v" that stands as a value by itself.
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/KeyNodes.h"
#include "parser/ast/structure/ObjectNode.h"
#include "grammar/GrammarRules.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

// ---- node actions ----

AstNode* Grammar::createKeyNode(std::optional<NamespaceNode*> ns, AstNode* name,
                                std::optional<AstNode*> attributes) {
  return make<KeyNode>(name, ns.value_or(nullptr), cast<AttributesNode>(attributes.value_or(nullptr)));
}

AstNode* Grammar::createKeyValuePairNode(AstNode* key, AstNode* value) {
  return make<KeyValuePairNode>(key, value);
}

AstNode* Grammar::createDynamicKeyNode(AstNode* expression, std::optional<AstNode*> attributes) {
  return doInjectBinaryPosition(
      make<DynamicKeyNode>(expression, cast<AttributesNode>(attributes.value_or(nullptr))));
}

AstNode* Grammar::createConditionalKeyValuePairNode(AstNode* key, AstNode* value, AstNode* condition) {
  return make<KeyValuePairNode>(key, value, condition);
}

AstNode* Grammar::createConditionalKeyValuePair(AstNode* object, AstNode* condition) {
  const auto* pair = cast<KeyValuePairNode>(cast<ObjectNode>(object)->elements.front());
  return createConditionalKeyValuePairNode(pair->key, pair->value, condition);
}

AstNode* Grammar::createEmptyObjectNode() {
  return make<ObjectNode>(NodeList{});
}

AstNode* Grammar::createObjectNode(AstNode* first, std::optional<std::vector<AstNode*>> rest,
                                   bool trailingComma) {
  NodeList elements{first};
  if (rest)
    elements.insert(elements.end(), rest->begin(), rest->end());
  auto* object = make<ObjectNode>(std::move(elements));
  if (trailingComma)
    annotateTrailingComma(arena(), object);
  return object;
}

AstNode* Grammar::createHeadTailObjectNode(AstNode* pair, AstNode* tail) {
  const auto* head = cast<KeyValuePairNode>(pair);
  return make<HeadTailObjectNode>(head->key, head->value, tail);
}

AstNode* Grammar::createSingleKeyValueObjectNode(AstNode* pair) {
  auto* object = make<ObjectNode>(NodeList{pair});
  object->annotate(make<parser::annotation::SingleKeyValuePairNodeAnnotation>());
  return object;
}

bool Grammar::isSimpleKvp() const {
  const Value& top = valueStack().peek();
  if (top.kind() != Value::Kind::Node || top.isOptional())
    return false;
  const auto* pair = dyn_cast<KeyValuePairNode>(top.asNode());
  return pair != nullptr && pair->cond == nullptr;
}

// ---- rules ----

bool Grammar::multipleKeyValuePairObj() {
  return rule(u"Object Expression e.g {name: 'ZR Rules'}",
              seq(CALL(pushPosition),
                  cut(CALL(curlyBracketsStart), firstOf(CALL(emptyObject), CALL(objectExpressions))),
                  CALL(injectPosition)));
}

bool Grammar::emptyObject() {
  return rule(u"}", seq(CALL(curlyBracketsEnd), action([this] { return createEmptyObjectNode(); })));
}

bool Grammar::objectExpressions() {
  return rule(u"Object Expression. e.g {a: 123}",
              cut(CALL(objectElement), firstOf(CALL(headTailObject), CALL(objectElements))));
}

bool Grammar::objectElement() {
  return rule(u"Key Value Pair e.g {a: 123}", firstOf(CALL(bracedKeyValuePair), CALL(objectKVExpression)));
}

bool Grammar::objectElements() {
  return rule(
      u",",
      seq(optionalValue(seq(CALL(commaSep), oneOrMoreValues(CALL(objectElement), CALL(commaSep)))),
          cut(quiet(firstOf(seq(CALL(commaSep), push(Value::boolean(true))), push(Value::boolean(false)))),
              firstOf(CALL(curlyBracketsEnd), fail(u"`}` or ',' for the object expression."))),
          action([this](AstNode* first, std::optional<std::vector<AstNode*>> rest, bool trailingComma) {
            return createObjectNode(first, std::move(rest), trailingComma);
          })));
}

namespace {
// One of two parts, chosen when the rule runs.
template <class A, class B> struct EitherOf : dsl::Expr {
  const bool* takeFirst;
  A a;
  B b;
  template <class M> bool parse(Parser& p) const {
    return *takeFirst ? a.template parse<M>(p) : b.template parse<M>(p);
  }
};
} // namespace

// A key followed by "::" is no pair: a qualified name in value position is left to the variable
// rule. The value of a brace-less pair goes through the memo table: a conditional attribute
// reads the same value again after reading the same text as an enclosed pair. No other reader
// meets the value of a pair inside braces at its position (it follows "{" or ","), so that one
// is read without a memo entry.
bool Grammar::staticKeyValuePair() {
  return keyValuePair(true);
}

bool Grammar::bracedKeyValuePair() {
  return keyValuePair(false);
}

bool Grammar::keyValuePair(bool valueThroughMemo) {
  using PairValue = EitherOf<dsl::MemoCall<&Grammar::expr>, dsl::Call<&Grammar::expr>>;
  return rule(
      u"Key Value Pair e.g a: 123",
      seq(CALL(pushPosition),
          cut(seq(CALL(key), CALL(ws),
                  atomic(named(u":", seq(CALL(objFieldSep), notPredicate(CALL(objFieldSep)))))),
              firstOf(PairValue{{}, &valueThroughMemo, {{}, u"expr"}, {{}, u"expr"}},
                      CALL_WITH(missingExpression, u"Missing Object Field Expression. e.g  {a: 123}"))),
          action([this](AstNode* key, AstNode* value) { return createKeyValuePairNode(key, value); }),
          CALL(injectPosition)));
}

bool Grammar::key() {
  return rule(
      u"Key",
      seq(CALL(pushPosition), CALL(namespacePrefix),
          firstOf(CALL(nameString), CALL(string), CALL(invalidFieldNameDeclaration)), CALL(attributes),
          action([this](std::optional<NamespaceNode*> ns, AstNode* name, std::optional<AstNode*> attributes) {
            return createKeyNode(ns, name, attributes);
          }),
          CALL(injectPosition)));
}

// A parenthesised member spans from its "(": an expansion's expression is located over the
// parentheses too.
bool Grammar::objectKVExpression() {
  return rule(u"objectKVExpression",
              seq(CALL(pushPosition), CALL(objectExpansion),
                  optional(firstOf(CALL(dynamicKeyValuePair), CALL(conditionalKeyValuePair))),
                  CALL(injectPosition)));
}

bool Grammar::objectExpansion() {
  return rule(u"Dynamic Object Expression e.g { (vars.foo), name: 'test'}",
              seq(CALL(pushPosition), CALL(parenStart), CALL(expr),
                  firstOf(CALL(parenEnd), fail(u"')' for object expression.")),
                  action([this](Value start, AstNode* expression) {
                    return markEnclosedOnce(positionOf(start), expression);
                  })));
}

bool Grammar::dynamicKeyValuePair() {
  return rule(u"dynamicKeyValuePair",
              seq(cut(CALL(dynamicKeyExpr),
                      firstOf(CALL(expr), CALL_WITH(missingExpression,
                                                    u"Missing Object Field Expression. e.g {(myVar): 123}"))),
                  action([this](AstNode* key, AstNode* value) { return createKeyValuePairNode(key, value); }),
                  CALL(injectBinaryPosition)));
}

bool Grammar::dynamicKeyExpr() {
  return rule(u"dynamicKeyExpr", seq(CALL(attributes), CALL(ws), CALL(objFieldSep),
                                     action([this](AstNode* expression, std::optional<AstNode*> attributes) {
                                       return createDynamicKeyNode(expression, attributes);
                                     })));
}

// A pair that already carries a condition takes no second one (the inner condition would be
// lost): the parse ends at the "if".
bool Grammar::conditionalKeyValuePair() {
  return rule(u"conditionalKeyValuePair",
              seq(cut(seq(test([this] { return isSingleKeyValuePair(valueStack().peek()); }), CALL(ws),
                          andPredicate(CALL(ifKeyword)),
                          firstOf(test([this] {
                                    const auto* object = cast<ObjectNode>(valueStack().peek().asNode());
                                    return cast<KeyValuePairNode>(object->elements.front())->cond == nullptr;
                                  }),
                                  fail(SECOND_CONDITION_TEXT)),
                          CALL(ifKeyword)),
                      firstOf(seq(CALL(ws), CALL(ifCondition)), seq(CALL(fws), CALL(expr)))),
                  action([this](AstNode* object, AstNode* condition) {
                    return createConditionalKeyValuePair(object, condition);
                  }),
                  CALL(injectBinaryPosition)));
}

bool Grammar::headTailObject() {
  return rule(
      u"Object Composition e.g {key: 123 ~ tailKVExpression()}",
      seq(cut(seq(CALL(tilde), test([this] { return isSimpleKvp(); })), CALL(expr)),
          firstOf(CALL(curlyBracketsEnd),
                  fail(u"'}' for the Head Tail expression. e.g {key: 123 ~ tailKVExpression()}")),
          action([this](AstNode* pair, AstNode* tail) { return createHeadTailObjectNode(pair, tail); })));
}

// `value` tries a brace-less pair before anything else, so a plain parse first looks at the text:
// a key is a name, a string or a namespace prefix, and after a name only ':', attributes or a
// namespace separator can follow, possibly behind comments. Where the pair plainly cannot start,
// the key is not read at all (reading it builds nodes that are thrown away;
// ParserLimits::plainShortCuts turns the look off). A quoted key is passed over when it holds no
// escape and no embedded value. The tracing form always runs the rule. `lookedAt` is where the
// look stopped: the attempt it saves reads the key and the white space after it, and mismatches
// there.
//
// Comments after the key are read by the white-space reader itself and the cursor is put back:
// the attempt would have read (and recorded) the same comments, and an unclosed one fails the
// same way.
bool Grammar::mayStartBraceLessPair(int32_t& lookedAt) {
  const utils::Text& text = input().content();
  const int32_t length = input().length();
  int32_t& i = lookedAt;
  i = cursor();
  if (i >= length)
    return false;
  const char16_t first = text[i];
  if (first == u'"' || first == u'\'') {
    for (++i; i < length && text[i] != first; ++i)
      if (text[i] == u'\\' || text[i] == u'$')
        return true;
    if (i >= length)
      return true;
    ++i;
  } else if (isNameChar(first)) {
    i = nameEnd(i + 1);
  } else {
    return first == u'`' || first == u'+' || first == u'-';
  }
  i = pastBlanks(i);
  if (i >= length)
    return false;
  if (text[i] == u'/') {
    MarkScope back(*this);
    restoreState(Mark{i, valueStack().size(), valueStack().journalSize()});
    skipWhiteSpace();
    i = cursor();
    back.restore();
    if (i >= length)
      return false;
  }
  const char16_t next = text[i];
  return next == u':' || next == u'@' || next == u'#';
}

bool Grammar::singleKeyValuePairObj() {
  int32_t lookedAt = 0;
  if (takesShortCuts() && !mayStartBraceLessPair(lookedAt)) {
    lookedAhead(lookedAt);
    countWork();
    return false;
  }
  return rule(u"Single Key Value Object. e.g a: 123",
              seq(CALL(pushPosition), notPredicate(CALL(curlyBracketsStart)), CALL(staticKeyValuePair),
                  action([this](AstNode* pair) { return createSingleKeyValueObjectNode(pair); }),
                  CALL(injectPosition)));
}

} // namespace korvane::grammar

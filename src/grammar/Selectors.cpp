// Selector chains: after a value, selectors (".name", "[expr]", "..", ".@", ...) and call suffixes
// in any order, each taking the node built so far as its left operand or callee, then one
// modifier that wraps the whole chain: "!" NullUnSafeNode, "?" ExistsSelectorNode, else
// NullSafeNode. Every choice looks at one character to pick its small group of alternatives.
#include "parser/ast/selectors/SelectorNodes.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;

namespace {
// A selector starts with '.' or '[', a call suffix with white space, '<' or '('.
constexpr dispatch::FirstChars SELECTOR_FIRST{u".[ \t\f\r\n/<("};
// ".*@name" starts with its star; ".*name" may have blanks or a comment before it.
constexpr dispatch::FirstChars STAR_FIRST{u"*"};
constexpr dispatch::FirstChars BLANKS_OR_STAR_FIRST{u" \t\f\r\n/*"};
} // namespace

// Most values have no selector: outside the tracing form, where the blanks after the value are
// followed by none of the characters that start a selector or a call suffix and by no comment,
// the chain is not read (its first step would read the blanks, mismatch and give them back).
bool Grammar::selectors() {
  if (takesShortCuts()) {
    const parser::SafeStringBasedParserInput& in = input();
    const int32_t i = pastBlanks(cursor());
    const char16_t c = in.charAt(i);
    if (in.isEnd(i) || !CHAIN_AFTER_BLANKS_FIRST.has(c)) {
      countWork();
      lookedAhead(i);
      return false;
    }
  }
  static const auto expression =
      seq(CALL(ws),
          oneOrMore(seq(CALL(ws), onlyAt(SELECTOR_FIRST, firstOf(CALL(baseSelector), CALL(functionCall))))),
          optional(quiet(CALL(selectorModifier))));
  return rule(u"selectors", expression);
}

// Every selector node of a chain starts where the chain's first value starts (its own location,
// not its parentheses).
bool Grammar::baseSelector() {
  return rule(u"baseSelector", seq(onChar(on(u".", CALL(dotSelector)), on(u"[", CALL(bracketSelector))),
                                   CALL(injectBinaryPosition)));
}

bool Grammar::dotSelector() {
  static const auto expression = cut(CALL(dot), CALL(baseDotSelector));
  return rule(u"dotSelector", expression);
}

bool Grammar::baseDotSelector() {
  return rule(u"Selector Identifier",
              onChar(on(u"#", CALL(namespaceSelector)), on(u"&", CALL(objectKeyFilter)),
                     on(u".", CALL(descendantsSelector)),
                     on(u"@", firstOf(CALL(arrayAttributeSelector), CALL(attributeSelector),
                                      CALL(allAttributeSelector))),
                     on(u"^", firstOf(CALL(schemaSelector), CALL(allSchemaSelector))),
                     otherwise(firstOf(onlyAt(BLANKS_OR_STAR_FIRST, CALL(arrayValueSelector)),
                                       onlyAt(STAR_FIRST, CALL(arrayAttributeSelectorAlternative)),
                                       CALL(valueSelector)))));
}

bool Grammar::bracketSelector() {
  static const auto expression =
      seq(cut(CALL(squareBracketOpen), CALL(baseBracketSelector)),
          firstOf(CALL(squareBracketEnd), fail(u"']' for the selector expression.")));
  return rule(u"bracketSelector", expression);
}

// Inside brackets a selector takes an expression where the dot form takes a name; a quoted text
// right after "[" is always a name.
bool Grammar::baseBracketSelector() {
  return rule(u"baseBracketSelector",
              seq(onChar(on(u"\"'", CALL(valueSelector)), on(u"&", CALL(objectKeyDynamicSelector)),
                         on(u"*", firstOf(CALL(arrayValueSelector), CALL(arrayAttributeSelectorAlternative),
                                          CALL(dynamicArrayValueSelector))),
                         on(u"?", CALL(filterSelector)),
                         on(u"@", firstOf(CALL(attributeSelector), CALL(arrayAttributeSelector),
                                          CALL(allAttributeSelector))),
                         otherwise(firstOf(CALL(dynamicSelector), CALL(valueSelector)))),
                  action([this](AstNode* selector) { return markBracketSelector(selector); })));
}

// The modifier follows the chain directly; a "!" there is always the modifier, also before "=".
bool Grammar::selectorModifier() {
  static const auto expression =
      seq(onChar(on(u"!", CALL(nullUnSafeModifier)), on(u"?", CALL(keyExistsModifier)),
                 otherwise(CALL(nullSafeModifier))),
          CALL(injectBinaryPosition));
  return rule(u"selectorModifier", expression);
}

bool Grammar::nullSafeModifier() {
  return rule(u"nullSafeModifier", seq(notPredicate(CALL(exclamationMark)),
                                       action([this](AstNode* chain) { return createNullSafeNode(chain); })));
}

bool Grammar::nullUnSafeModifier() {
  return rule(u"nullUnSafeModifier", seq(CALL(exclamationMark), action([this](AstNode* chain) {
                                           return createNullUnSafeNode(chain);
                                         })));
}

bool Grammar::keyExistsModifier() {
  return rule(u"Key Exists e.g `payload.fieldName?`",
              seq(quiet(CALL(questionMark)),
                  action([this](AstNode* chain) { return createExistsSelectorNode(chain); })));
}

} // namespace korvane::grammar

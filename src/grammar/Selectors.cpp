// Selector chains: after a value, selectors (".name", "[expr]", "..", ".@", ...) and call suffixes
// in any order, each taking the node built so far as its left operand or callee, then one
// modifier that wraps the whole chain: "!" NullUnSafeNode, "?" ExistsSelectorNode, else
// NullSafeNode. Every choice looks at one character to pick its small group of alternatives.
#include "parser/ast/operators/OpNode.h"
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
// Where it is read outside the tracing form, a ".name" step right at the cursor whose name
// plainFieldName reads, an index "[digits]" of a number without fraction or exponent, and the
// null-safe modifier where no "!" or "?" follows the chain, are
// taken directly (plainDotStep, plainIndexStep, plainNullSafeModifier); every other step and modifier runs
// its expression, one step at a time as the repetition runs it.
bool Grammar::selectors() {
  static const auto step =
      seq(CALL(ws), onlyAt(SELECTOR_FIRST, firstOf(CALL(baseSelector), CALL(functionCall))));
  static const auto modifier = optional(quiet(CALL(selectorModifier)));
  if (takesShortCuts()) {
    const parser::SafeStringBasedParserInput& in = input();
    const int32_t i = pastBlanks(cursor());
    const char16_t c = in.charAt(i);
    if (in.isEnd(i) || !CHAIN_AFTER_BLANKS_FIRST.has(c)) {
      countWork();
      lookedAhead(i);
      return false;
    }
    // The rule's own step, then seq(ws, oneOrMore(step), modifier).
    countWork();
    checkStack();
    ws();
    size_t steps = 0;
    while (true) {
      if (plainDotStep() || plainIndexStep()) {
        ++steps;
        continue;
      }
      // Where the blanks are followed by nothing a step starts with (a comment starts with '/',
      // which one may), the step would read them, mismatch and give them back: the repetition's
      // step, ws and the skipped choice count their work.
      const int32_t next = pastBlanks(cursor());
      if (in.isEnd(next) || !CHAIN_AFTER_BLANKS_FIRST.has(in.charAt(next))) {
        countWork(3);
        lookedAhead(next);
        break;
      }
      countWork();
      MarkScope mark(*this);
      if (!step.parse<Plain>(*this)) {
        mark.restore();
        break;
      }
      ++steps;
    }
    if (steps == 0)
      return false;
    if (!plainNullSafeModifier())
      modifier.parse<Plain>(*this);
    return true;
  }
  static const auto expression = seq(CALL(ws), oneOrMore(step), modifier);
  return rule(u"selectors", expression);
}

// One step of the chain's repetition at a '.' followed by a name that plainFieldName reads or by a
// quoted text: the dot selector's rules would read the dot, pass the star forms (they start with
// blanks, a comment or a star) and take the field name; a quoted one, where no namespace prefix
// and no name can start, is the string rule's literal in a name node located from the quote. The
// value selector node is made and located from the chain's start as they make it. False, having
// read nothing, where the step must run.
bool Grammar::plainDotStep() {
  const int32_t at = cursor();
  if (cursorChar() != u'.')
    return false;
  const char16_t first = input().charAt(at + 1);
  AstNode* name = nullptr;
  if (isNameStart(first)) {
    skipTo(at + 1);
    if (!plainFieldName()) {
      skipTo(at);
      return false;
    }
    // The repetition's step, ws, baseSelector, dotSelector, dot, baseDotSelector, its two
    // skipped star forms, valueSelector and injectBinaryPosition (fieldName counted its own).
    countWork(10);
    name = valueStack().pop().asNode();
  } else if ((first == u'"' || first == u'\'') && !input().isEnd(at + 1)) {
    {
      MarkScope mark(*this);
      skipTo(at + 1);
      if (!string()) {
        mark.restore();
        return false;
      }
    }
    // As above, and the field name's rule, its pushPosition and injectPosition, the namespace
    // prefix's rule with its skipped prefix and its noNamespace, and the name string's rule with
    // its pushPosition and its name, which mismatch at the quote.
    countWork(19);
    name = createNameNode(std::nullopt, valueStack().pop().asNode());
    locateFromOffset(name, at + 1);
  } else {
    return false;
  }
  AstNode* chain = valueStack().pop().asNode();
  AstNode* node = doInjectBinaryPosition(createValueSelectorNode(chain, name));
  pushValue(Value::node(node));
  return true;
}

// One step of the chain's repetition at "[digits]" (no blanks, no fraction or exponent, one
// digit where the first is 0): the bracket selector's rules would read the bracket, parse the
// index as an expression (that is, as a number, with nothing after it for the value's suffixes
// or an operator), and read the closing bracket; the dynamic selector node is made, marked and
// located as they make it. False, having read nothing, where the step must run.
bool Grammar::plainIndexStep() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t at = cursor();
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  if (cursorChar() != u'[' || in.isEnd(at + 1) || !isDigit(in.charAt(at + 1)))
    return false;
  int32_t close = at + 1;
  if (in.charAt(close++) != u'0')
    while (!in.isEnd(close) && isDigit(in.charAt(close)))
      ++close;
  if (in.isEnd(close) || in.charAt(close) != u']')
    return false;
  // The index expression's nesting and the unary level's (entered and left before the value).
  enterNesting();
  enterNesting();
  exitNesting();
  skipTo(at + 1);
  plainNumber();
  exitNesting();
  // Besides the number: the repetition's step, ws, baseSelector, bracketSelector,
  // squareBracketOpen and its ws, baseBracketSelector, dynamicSelector, expr, the operator
  // ladder, the unary level's nine, value, the lambda's, the brace-less pair's and the
  // variable's skips, literal, the value's three skipped suffixes, squareBracketEnd and its ws,
  // and injectBinaryPosition.
  countWork(30);
  skipTo(close + 1);
  AstNode* index = valueStack().pop().asNode();
  AstNode* chain = valueStack().pop().asNode();
  AstNode* node = doInjectBinaryPosition(markBracketSelector(createDynamicSelectorNode(chain, index)));
  pushValue(Value::node(node));
  return true;
}

// The modifier after a chain that no "!" or "?" follows: the null-safe node, located from the
// chain's start (the "!" it looks for is not there). False, having read nothing, elsewhere.
bool Grammar::plainNullSafeModifier() {
  const char16_t c = cursorChar();
  if ((c == u'!' || c == u'?') && !atEnd())
    return false;
  // selectorModifier, nullSafeModifier, exclamationMark (inside the look-ahead) and
  // injectBinaryPosition.
  countWork(4);
  AstNode* chain = valueStack().pop().asNode();
  pushValue(Value::node(doInjectBinaryPosition(createNullSafeNode(chain))));
  return true;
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

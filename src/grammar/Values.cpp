// The primary value of every expression: a lambda, a brace-less pair, a variable (with a tagged
// back-tick string), a literal, an object, an array or a parenthesised expression, then one call
// suffix and a selector chain. The parenthesised form also covers the brace-less pairs that start
// with "(": the dynamic pair "(k): v" and the conditional pair "(k: v) if c".
#include "parser/annotation/AstNodeAnnotation.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/ObjectNode.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using namespace parser::ast;
using parser::annotation::EnclosedMarkAnnotation;
using parser::annotation::SingleKeyValuePairNodeAnnotation;
using parser::location::TarnelLocation;

namespace {
// A tagged string follows its tag's name (and blanks) with its opening back-tick; past the blanks,
// a comment may come before it.
constexpr dispatch::FirstChars BACK_TICK_FIRST{u"`"};
constexpr dispatch::FirstChars BACK_TICK_AFTER_BLANKS_FIRST{u"`/"};
// An object literal starts with its brace, an array with its bracket.
constexpr dispatch::FirstChars BRACE_FIRST{u"{"};
constexpr dispatch::FirstChars BRACKET_FIRST{u"["};

// After a plain name or a literal and their blanks: the rest of a brace-less pair (':', attributes,
// a namespace), a tagged string's back-tick, or a comment, which the rules read themselves.
constexpr dispatch::FirstChars AFTER_REFERENCE_STOP{u":@#`/"};

// The one pair of a brace-less object already carries a condition.
bool pairHasCondition(const AstNode* object) {
  return cast<KeyValuePairNode>(cast<ObjectNode>(object)->elements.front())->cond != nullptr;
}
} // namespace

// Outside the tracing form, a value that starts with a plain name (no loader, no prefix, no
// reserved word) is read in one go where the blanks after the name are followed by nothing that
// starts a brace-less pair's rest (':', attributes, a namespace), a tagged string or a comment:
// there the lambda, the brace-less pair and the tagged string all mismatch, so the value is the
// reference and its suffixes (plainReferenceValue). In the same way a number or a plain quoted
// text that no ':', '@' or '#' follows goes to the literal at once (plainLiteralValueStart).
bool Grammar::value() {
  if (takesShortCuts()) {
    const char16_t c = cursorChar();
    if (isNameStart(c)) {
      const int32_t after = plainReferenceValue();
      if (after >= 0) {
        const parser::SafeStringBasedParserInput& in = input();
        if (in.isEnd(after) || !CHAIN_AFTER_BLANKS_FIRST.has(in.charAt(after))) {
          // The suffixes' look past the blanks, and its two skipped parts.
          countWork(3);
          return true;
        }
        return plainValueSuffixes();
      }
    } else if (((c >= u'0' && c <= u'9') || c == u'"' || c == u'\'') && plainLiteralValueStart()) {
      // The literal, else (past the object's and the array's skips) the parenthesised forms, as
      // the value's choice runs them.
      MarkScope mark(*this);
      if (!literal()) {
        mark.restore();
        countWork(2);
        if (!parentBasedExpr()) {
          mark.restore();
          return false;
        }
      }
      return plainValueSuffixes();
    }
  }
  return valueRule();
}

// The value's rule, apart from the plain forms above (which need none of its frame).
bool Grammar::valueRule() {
  static const auto suffixes = skippedAfterBlanks(
      CHAIN_AFTER_BLANKS_FIRST, optional(seq(CALL(ws), onlyAt(ANGLE_OR_PAREN_FIRST, CALL(functionCall)))),
      optional(CALL(selectors)));
  static const auto expression = seq(
      firstOf(
          onlyAt(ANGLE_OR_PAREN_FIRST, CALL(lambdaLiteral)), CALL(singleKeyValuePairObj),
          onlyAt(NAME_OR_DOLLAR_FIRST,
                 atomic(seq(CALL(variable),
                            skippedAfterBlanks(BACK_TICK_AFTER_BLANKS_FIRST,
                                               optional(seq(CALL(ws), onlyAt(BACK_TICK_FIRST,
                                                                             CALL(customInterpolation)))))))),
          CALL(literal), onlyAt(BRACE_FIRST, CALL(multipleKeyValuePairObj)),
          onlyAt(BRACKET_FIRST, CALL(array)), CALL(parentBasedExpr)),
      suffixes);
  return rule(u"value", expression);
}

// The value's suffixes outside the tracing form, as their expression reads them: after one look
// past the blanks, the optional call (white space, then a call at '<' or '('), then the optional
// chain. The call's skip and a chain that mismatches give back only the white space they read
// (the chain's plain form puts back every step that does not match), so the cursor alone goes
// back there: no mark, whose protection would write the chain's pops of the value to the journal.
// A call that mismatches goes back to its mark, then before its white space. A '.' or '[' right
// at the cursor needs neither the white space nor the call's look.
bool Grammar::plainValueSuffixes() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t i = pastBlanks(cursor());
  if (in.isEnd(i) || !CHAIN_AFTER_BLANKS_FIRST.has(in.charAt(i))) {
    countWork(3);
    lookedAhead(i);
    return true;
  }
  Mark before = saveState();
  if (i == cursor() && (in.charAt(i) == u'.' || in.charAt(i) == u'[')) {
    // A step right at the cursor: ws and the call's skip count their steps and read nothing.
    countWork(2);
  } else {
    ws();
    if (ANGLE_OR_PAREN_FIRST.has(cursorChar()) && !atEnd()) {
      MarkScope mark(*this);
      if (!functionCall()) {
        mark.restore();
        restoreState(before);
      }
    } else {
      countWork();
      restoreState(before);
    }
  }
  before = saveState();
  if (!selectors())
    restoreState(before);
  return true;
}

// The value's rule up to its literal at a digit or a quote, where the brace-less pair's look finds
// no ':', '@' or '#' after the number's digits or after a quoted text without escapes or embedded
// values (and no comment): the value's first parts count their work and look as far as the rules
// would. False, having read and counted nothing, where the rule must run.
bool Grammar::plainLiteralValueStart() {
  const utils::Text& text = input().content();
  const int32_t length = input().length();
  const int32_t start = cursor();
  const char16_t first = text[static_cast<size_t>(start)];
  int32_t end = start + 1;
  if (first == u'"' || first == u'\'') {
    while (end < length && text[static_cast<size_t>(end)] != first) {
      if (text[static_cast<size_t>(end)] == u'\\' || text[static_cast<size_t>(end)] == u'$')
        return false;
      ++end;
    }
    if (end >= length)
      return false;
    ++end;
  } else {
    end = nameEnd(end);
  }
  const int32_t after = pastBlanks(end);
  if (after < length && AFTER_REFERENCE_STOP.has(text[static_cast<size_t>(after)]))
    return false;
  // The value's rule, the lambda's skip, the brace-less pair's skip (looking up to `after`) and
  // the variable's skip.
  countWork();
  checkStack();
  countWork(2);
  lookedAhead(after);
  countWork();
  return true;
}

// The value's rule up to its suffixes at a name that the one-scan variable reads, where the
// blanks after it are followed by nothing in AFTER_REFERENCE_STOP (or by the end): the lambda
// mismatches at the letter, the brace-less pair's look finds no ':', '@' or '#' after the name,
// and the tagged string's look no back-tick, so the value's first parts count their work and look
// as far as the rules would, and the reference is made as the variable makes it. Returns the
// offset after the blanks, or -1, having read and counted nothing, where the rule must run.
int32_t Grammar::plainReferenceValue() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t start = cursor();
  const int32_t end = nameEnd(start + 1);
  const char16_t next = in.charAt(end);
  if (next == u'!' || next == u':')
    return -1;
  const int32_t after = pastBlanks(end);
  if ((!in.isEnd(after) && AFTER_REFERENCE_STOP.has(in.charAt(after))) ||
      isReservedWord(in.sliceView(start, end)))
    return -1;
  // The value's rule, the lambda's skip and the brace-less pair's skip (looking up to `after`).
  countWork();
  checkStack();
  countWork(2);
  lookedAhead(after);
  pushPlainReference(start, end);
  // The tagged string's look past the blanks, and its skipped part.
  countWork(2);
  return after;
}

bool Grammar::parentBasedExpr() {
  return rule(u"parentBasedExpr",
              seq(enclosedOnce(this), optional(firstOf(CALL(singleDynamicKeyValuePairObject),
                                                       CALL(conditionalSingleKeyValuePairObject)))));
}

bool Grammar::parenthesisedExpr() {
  static const auto expression = nested(seq(CALL(parenStart), CALL(expr), CALL(parenEnd)));
  return rule(u"parenthesisedExpr", expression);
}

bool Grammar::singleDynamicKeyValuePairObject() {
  return rule(u"singleDynamicKeyValuePairObject", seq(cut(CALL(dynamicKeyExpr), KORVANE_PEG_MEMO(expr)),
                                                      action([this](AstNode* key, AstNode* value) {
                                                        return createDynamicSingleKeyValuePairObject(key,
                                                                                                     value);
                                                      }),
                                                      CALL(injectBinaryPosition)));
}

// A pair that already carries a condition takes no second one: "((a: 1) if c) if d" would lose
// the inner condition, so the parse ends there.
bool Grammar::conditionalSingleKeyValuePairObject() {
  return rule(u"conditionalSingleKeyValuePairObject",
              seq(cut(seq(test([this] { return isSingleKeyValuePair(valueStack().peek()); }), CALL(ws),
                          andPredicate(CALL(ifKeyword)),
                          firstOf(test([this] { return !pairHasCondition(valueStack().peek().asNode()); }),
                                  fail(SECOND_CONDITION_TEXT)),
                          CALL(ifKeyword)),
                      firstOf(seq(CALL(ws), CALL(ifCondition)), seq(CALL(fws), CALL(expr)))),
                  action([this](ObjectNode* object, AstNode* condition) {
                    return createConditionalSingleKeyValuePairObject(object, condition);
                  }),
                  CALL(injectBinaryPosition)));
}

bool Grammar::isSingleKeyValuePair(const Value& value) {
  if (value.kind() != Value::Kind::Node || value.isOptional())
    return false;
  const AstNode* node = value.asNode();
  return node != nullptr && node->kind() == Kind::ObjectNode &&
         node->hasAnnotation<SingleKeyValuePairNodeAnnotation>();
}

AstNode* Grammar::markEnclosedOnce(const parser::location::Position& start, AstNode* node) {
  const TarnelLocation parentheses(start, positionAt(cursor()), resourceName);
  for (const EnclosedMarkAnnotation* mark : node->annotationsBy<EnclosedMarkAnnotation>())
    if (mark->location == parentheses)
      return node;
  node->annotate(make<EnclosedMarkAnnotation>(parentheses));
  return node;
}

} // namespace korvane::grammar

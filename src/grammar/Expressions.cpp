// The operator ladder, loosest level first: the postfix forms, `or`, `and`, equality,
// relational, additive, multiplicative, `as`, and the unary level with its prefix forms.
//
// Every binary level has one shape: its operand rule once, then a loop of (white space, one of the
// level's operator sub-rules). A sub-rule reads its operator token, then past a cut its right
// operand (the level's operand rule, so the loop takes further operators of the level) or a
// placeholder, and replaces the node on top of the stack by the operator node: chains associate
// to the left and cost no stack per operator. An iteration that finds no operator gives back the
// white space it skipped, so no level takes white space after its last operand.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "parser/ErrorMessages.h"
#include "parser/ast/CommentNode.h"
#include "parser/ast/functions/FunctionCallNode.h"
#include "parser/ast/operators/OpNode.h"
#include "parser/ast/patterns/PatternNodes.h"
#include "parser/ast/updates/UpdateNodes.h"
#include "parser/ast/variables/VariableReferenceNode.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;

namespace {
constexpr utils::TextView MISSING_EXPRESSION = u"Missing Expression";
constexpr utils::TextView MISSING_BOOLEAN_EXPRESSION = u"Missing Boolean Expression";
// What can follow an or-level expression: update, match, default, the name of an infix function
// call (a name, "++", "--" or '$') and the metadata injector.
constexpr dispatch::FirstChars HIGH_LEVEL_FIRST{u"umd+-$<", true};
// The same id for every call of enclosedExpr, wherever it comes from.
const char enclosedExprMemo = 0;

template <auto F> constexpr dsl::Call<F> ruleCall(const char16_t* name) {
  return dsl::Call<F>{{}, name};
}

// The characters a prefix form of the unary level can start with (a word form's first letter).
constexpr dispatch::FirstChars PREFIX_FIRST{u"?-!nuid"};

// The characters an operator of each level can start with.
constexpr dispatch::FirstChars COERCE_FIRST{u"a"};
constexpr dispatch::FirstChars MULTIPLICATIVE_FIRST{u"*/"};
constexpr dispatch::FirstChars ADDITIVE_FIRST{u"+-><"};
constexpr dispatch::FirstChars RELATIONAL_FIRST{u"<>i"};
constexpr dispatch::FirstChars EQUALITY_FIRST{u"=!~"};
constexpr dispatch::FirstChars AND_FIRST{u"a"};
constexpr dispatch::FirstChars OR_FIRST{u"o"};

// The operator loops of the levels, innermost first; the level rules and the plain ladder share
// them.
auto coerceLoop() {
  return atomic(operatorLoop(COERCE_FIRST, ruleCall<&Grammar::asSubExpr>(u"asSubExpr")));
}
auto multiplicativeLoop() {
  return operatorLoop(MULTIPLICATIVE_FIRST,
                      firstOf(ruleCall<&Grammar::multiplicationSubExpr>(u"multiplicationSubExpr"),
                              ruleCall<&Grammar::divisionSubExpr>(u"divisionSubExpr")));
}
auto additiveLoop() {
  return operatorLoop(ADDITIVE_FIRST, firstOf(ruleCall<&Grammar::plusSubExpr>(u"plusSubExpr"),
                                              ruleCall<&Grammar::minusSubExpr>(u"minusSubExpr"),
                                              ruleCall<&Grammar::rightShiftSubExpr>(u"rightShiftSubExpr"),
                                              ruleCall<&Grammar::leftShiftSubExpr>(u"leftShiftSubExpr")));
}
auto relationalLoop() {
  return operatorLoop(RELATIONAL_FIRST,
                      firstOf(ruleCall<&Grammar::lessOrEqualThanSubExpr>(u"lessOrEqualThanSubExpr"),
                              ruleCall<&Grammar::greaterOrEqualThanSubExpr>(u"greaterOrEqualThanSubExpr"),
                              ruleCall<&Grammar::greaterThanSubExpr>(u"greaterThanSubExpr"),
                              ruleCall<&Grammar::lessThanSubExpr>(u"lessThanSubExpr"),
                              ruleCall<&Grammar::isSubExpr>(u"isSubExpr")));
}
auto equalityLoop() {
  return operatorLoop(EQUALITY_FIRST, firstOf(ruleCall<&Grammar::equalSubExpr>(u"equalSubExpr"),
                                              ruleCall<&Grammar::notEqualSubExpr>(u"notEqualSubExpr"),
                                              ruleCall<&Grammar::similarSubExpr>(u"similarSubExpr")));
}
auto andLoop() {
  return atomic(operatorLoop(AND_FIRST, ruleCall<&Grammar::andSubExpr>(u"andSubExpr")));
}
auto orLoop() {
  return atomic(operatorLoop(OR_FIRST, ruleCall<&Grammar::orSubExpr>(u"orSubExpr")));
}
auto highLevelLoop() {
  return atomic(operatorLoop(
      HIGH_LEVEL_FIRST, firstOf(ruleCall<&Grammar::updateGroupsSubExpr>(u"updateGroupsSubExpr"),
                                ruleCall<&Grammar::matchGroupsSubExpr>(u"matchGroupsSubExpr"),
                                ruleCall<&Grammar::defaultSubExpr>(u"defaultSubExpr"),
                                ruleCall<&Grammar::binaryFunction>(u"binaryFunction"),
                                ruleCall<&Grammar::metadataInjectorSubExpr>(u"metadataInjectorSubExpr"))));
}

// The levels of the ladder, innermost first.
enum LadderLevel : int {
  LADDER_COERCE,
  LADDER_MULTIPLICATIVE,
  LADDER_ADDITIVE,
  LADDER_RELATIONAL,
  LADDER_EQUALITY,
  LADDER_AND,
  LADDER_OR,
  LADDER_HIGH_LEVEL
};

// The characters an operator of each level can start with, by level.
constexpr dispatch::FirstChars kLevelFirst[] = {COERCE_FIRST,     MULTIPLICATIVE_FIRST, ADDITIVE_FIRST,
                                                RELATIONAL_FIRST, EQUALITY_FIRST,       AND_FIRST,
                                                OR_FIRST,         HIGH_LEVEL_FIRST};

// For each ASCII character, the levels (bit l for level l) whose operators can start with it.
constexpr std::array<uint8_t, 128> kLevelsStartingWith = [] {
  std::array<uint8_t, 128> levels{};
  for (char16_t c = 0; c < 128; ++c)
    for (int l = 0; l <= LADDER_HIGH_LEVEL; ++l)
      if (kLevelFirst[l].has(c))
        levels[c] |= static_cast<uint8_t>(1u << l);
  return levels;
}();
} // namespace

// Each level rule reads the next level's rule and then its own loop, and a loop that finds no
// operator reads nothing: the plain form calls the unary level at once and then runs the loops
// in the order the nested rules would. The character after the blanks is looked at once per
// position: a loop runs only where it may find an operator there (each other loop would read
// the blanks, mismatch and give them back), and the blanks are looked at again only after a loop
// read an operator.
bool Grammar::operatorLadder(int level) {
  countWork();
  checkStack();
  if (!unaryExpr())
    return false;
  const parser::SafeStringBasedParserInput& in = input();
  int32_t i = 0;
  // The levels whose operators can start at i: none at the end, all at a '/' (a comment).
  uint32_t starting = 0;
  auto look = [&] {
    i = pastBlanks(cursor());
    const char16_t c = in.charAt(i);
    starting = in.isEnd(i) ? 0u : c == u'/' ? 0xFFu : c < 128 ? kLevelsStartingWith[c] : 0u;
  };
  look();
  if ((starting & ((2u << level) - 1)) == 0) {
    lookedAhead(i);
    return true;
  }
  // Loops never fail: they end, or raise what ends the parse. The levels whose bit is clear are
  // passed together: each of their loops counts its step and looks as far as `i`.
  for (int l = LADDER_COERCE; l <= level; ++l) {
    const uint32_t pending = starting & ((2u << level) - 1) & ~((1u << l) - 1);
    if (pending == 0) {
      countWork(level - l + 1);
      lookedAhead(i);
      break;
    }
    const int next = std::countr_zero(pending);
    if (next > l) {
      countWork(next - l);
      lookedAhead(i);
      l = next;
    }
    int32_t lookedAt = i;
    if (!mayFindOperator(l, i, lookedAt)) {
      countWork();
      lookedAhead(lookedAt);
      continue;
    }
    const int32_t before = cursor();
    switch (l) {
    case LADDER_COERCE:
      coerceLoop().e.loop.parse<Plain>(*this);
      break;
    case LADDER_MULTIPLICATIVE:
      multiplicativeLoop().loop.parse<Plain>(*this);
      break;
    case LADDER_ADDITIVE:
      additiveLoop().loop.parse<Plain>(*this);
      break;
    case LADDER_RELATIONAL:
      relationalLoop().loop.parse<Plain>(*this);
      break;
    case LADDER_EQUALITY:
      equalityLoop().loop.parse<Plain>(*this);
      break;
    case LADDER_AND:
      andLoop().e.loop.parse<Plain>(*this);
      break;
    case LADDER_OR:
      orLoop().e.loop.parse<Plain>(*this);
      break;
    default:
      highLevelLoop().e.loop.parse<Plain>(*this);
      break;
    }
    if (cursor() != before)
      look();
  }
  return true;
}

// Whether the loop of `level` may find an operator at `i`, the first character after the blanks
// at the cursor. A comment is left to the loop. A word operator needs its whole word: else its
// token mismatches where the text leaves the word (`lookedAt`). After an operand, a reserved word
// that starts no word operator of the last level is no infix call's name either.
bool Grammar::mayFindOperator(int level, int32_t i, int32_t& lookedAt) const {
  const parser::SafeStringBasedParserInput& in = input();
  lookedAt = i;
  if (in.isEnd(i))
    return false;
  const char16_t c = in.charAt(i);
  if (c == u'/')
    return true;
  if (!kLevelFirst[level].has(c))
    return false;
  auto startsWord = [&](utils::TextView word) { return wordAt(i, word, lookedAt); };
  switch (level) {
  case LADDER_COERCE:
    return startsWord(u"as");
  case LADDER_RELATIONAL:
    return c != u'i' || startsWord(u"is");
  case LADDER_AND:
    return startsWord(u"and");
  case LADDER_OR:
    return startsWord(u"or");
  case LADDER_HIGH_LEVEL: {
    if (c == u'u' || c == u'm' || c == u'd' || !isNameStart(c))
      return true;
    const int32_t end = nameEnd(i + 1);
    const char16_t next = in.charAt(end);
    if (next == u'!' || next == u':' || !isReservedWord(in.sliceView(i, end)))
      return true;
    lookedAt = end;
    return false;
  }
  default:
    return true;
  }
}

bool Grammar::wordAt(int32_t at, utils::TextView word, int32_t& lookedAt) const {
  const parser::SafeStringBasedParserInput& in = input();
  int32_t k = at;
  for (char16_t w : word) {
    if (in.isEnd(k) || in.charAt(k) != w) {
      lookedAt = std::max(lookedAt, k);
      return false;
    }
    ++k;
  }
  return true;
}

namespace {
// The plain form of a binary operator's sub-rule: its parts in the order the expression runs them
// (the token, then past the cut the right operand or else the placeholder), and the node made
// and located as the action and injectPosition make and locate it, without their frames.
template <class T, class O, class P, class A>
bool plainBinarySubRule(Grammar& g, const T& token, const O& operand, const P& placeholder, const A& act) {
  g.countWork();
  g.checkStack();
  if (!token.template parse<Plain>(g))
    return false;
  {
    MarkScope mark(g);
    if (!operand.template parse<Plain>(g)) {
      mark.restore();
      if (!placeholder.template parse<Plain>(g))
        throw CutError{};
    }
  }
  g.countWork(); // injectPosition
  AstNode* rhs = g.valueStack().pop().asNode();
  AstNode* lhs = g.valueStack().pop().asNode();
  const auto [start, node] = act(lhs, rhs);
  if (start.kind() == Value::Kind::Int && !start.isOptional())
    g.locateFromOffset(node, static_cast<int32_t>(start.asInt()));
  else
    g.setLocationFrom(node, g.positionOf(start));
  g.pushValue(Value::node(node));
  return true;
}
} // namespace

// The sub-rule of one binary operator: token, cut, right operand or placeholder, node, location.
#define KORVANE_BINARY_SUB_RULE(ruleName, displayName, token, operand, placeholder, act)                     \
  bool Grammar::ruleName() {                                                                                 \
    if (takesShortCuts())                                                                                    \
      return plainBinarySubRule(*this, token, operand, placeholder,                                          \
                                [this](AstNode* lhs, AstNode* rhs) { return act(lhs, rhs); });               \
    return rule(displayName, seq(cut(token, firstOf(operand, placeholder)),                                  \
                                 action([this](AstNode* lhs, AstNode* rhs) { return act(lhs, rhs); }),       \
                                 CALL(injectPosition)));                                                     \
  }

// ---- entry and postfix forms ----

bool Grammar::expr() {
  return rule(u"Expression", nested(CALL(highLevelExpr)));
}

bool Grammar::highLevelExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_HIGH_LEVEL);
  return rule(u"highLevelExpr", seq(CALL(booleanOrExpr), highLevelLoop()));
}

bool Grammar::updateGroupsSubExpr() {
  return rule(u"update",
              seq(CALL(updateKeyword), CALL(updateExpressions),
                  action([this](AstNode* expression, parser::ast::UpdateExpressionsNode* matchers) {
                    return createUpdateNode(expression, matchers);
                  }),
                  CALL(injectPosition)));
}

bool Grammar::matchGroupsSubExpr() {
  return rule(u"match", seq(CALL(matchKeyword), CALL(patterns),
                            action([this](AstNode* lhs, parser::ast::PatternExpressionsNode* patterns) {
                              return createPatternsMatchNode(lhs, patterns);
                            }),
                            CALL(injectPosition)));
}

KORVANE_BINARY_SUB_RULE(defaultSubExpr, u"default", CALL(defaultKeyword), CALL(booleanOrExpr),
                        CALL_WITH(missingExpression, u"Missing default expression."), createDefaultNode)
KORVANE_BINARY_SUB_RULE(metadataInjectorSubExpr, u"<~", CALL(metadataInjector), CALL(unaryExpr),
                        CALL_WITH(missingExpression, u"Missing metadata expression."),
                        createMetadataInjectorNode)

// «lhs name rhs»: once the name (with its type arguments) is read and no back-tick follows, the
// call is decided.
bool Grammar::binaryFunction() {
  return rule(
      u"Infix Function Call",
      seq(cut(seq(CALL(variable), CALL(ws),
                  optionalValue(seq(CALL_WITH(since, SYNTAX_2_5), CALL(typeParameterApplicationList))),
                  CALL(ws), notPredicate(ch(u'`'))),
              firstOf(CALL(booleanOrExpr), CALL_WITH(missingExpression, MISSING_EXPRESSION))),
          action([this](AstNode* lhs, parser::ast::VariableReferenceNode* function,
                        std::optional<AstNode*> typeParameters,
                        AstNode* rhs) { return createBinaryNode(lhs, function, typeParameters, rhs); }),
          CALL(injectPosition)));
}

// ---- or, and ----

bool Grammar::booleanOrExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_OR);
  return rule(u"Expression", seq(CALL(booleanAndExpr), orLoop()));
}

bool Grammar::booleanAndExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_AND);
  return rule(u"booleanAndExpr", seq(CALL(equalityExpr), andLoop()));
}

KORVANE_BINARY_SUB_RULE(orSubExpr, u"or", CALL(orKeyword), CALL(booleanAndExpr),
                        CALL_WITH(missingExpression, MISSING_BOOLEAN_EXPRESSION), createOrNode)
KORVANE_BINARY_SUB_RULE(andSubExpr, u"and", CALL(andKeyword), CALL(equalityExpr),
                        CALL_WITH(missingExpression, MISSING_BOOLEAN_EXPRESSION), createAndNode)

// ---- equality, relational ----

bool Grammar::equalityExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_EQUALITY);
  return rule(u"Equality Operator", seq(CALL(relationalExpr), equalityLoop()));
}

bool Grammar::relationalExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_RELATIONAL);
  return rule(u"Relational Operator", seq(CALL(additiveExpr), relationalLoop()));
}

KORVANE_BINARY_SUB_RULE(equalSubExpr, u"==", quiet(CALL(equals)), CALL(relationalExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createEqNode)
KORVANE_BINARY_SUB_RULE(notEqualSubExpr, u"!=", quiet(CALL(notEquals)), CALL(relationalExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createNotEqNode)
KORVANE_BINARY_SUB_RULE(similarSubExpr, u"~=", quiet(CALL(similar)), CALL(relationalExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createSimilarNode)
KORVANE_BINARY_SUB_RULE(lessOrEqualThanSubExpr, u"<=", quiet(CALL(lessOrEqualThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createLessOrEqualThanNode)
KORVANE_BINARY_SUB_RULE(greaterOrEqualThanSubExpr, u">=", quiet(CALL(greaterOrEqualThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createGreaterOrEqualThanNode)
KORVANE_BINARY_SUB_RULE(greaterThanSubExpr, u">", quiet(CALL(greaterThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createGreaterThanNode)
KORVANE_BINARY_SUB_RULE(lessThanSubExpr, u"<", quiet(CALL(lessThan)), CALL(additiveExpr),
                        CALL_WITH(missingExpression, MISSING_EXPRESSION), createLessThanNode)
KORVANE_BINARY_SUB_RULE(isSubExpr, u"is", CALL(isKeyword), CALL(typeExpression), CALL(missingTypeExpression),
                        createIsNode)

// ---- additive, multiplicative, as ----

bool Grammar::additiveExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_ADDITIVE);
  return rule(u"Math Operator", seq(CALL(multiplicativeExpr), additiveLoop()));
}

bool Grammar::multiplicativeExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_MULTIPLICATIVE);
  return rule(u"Multiplicative Operator", seq(CALL(coerceExpr), multiplicativeLoop()));
}

bool Grammar::coerceExpr() {
  if (takesShortCuts())
    return operatorLadder(LADDER_COERCE);
  return rule(u"coerceExpr", seq(CALL(unaryExpr), coerceLoop()));
}

KORVANE_BINARY_SUB_RULE(plusSubExpr, u"+", quiet(CALL(plus)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing addition expression."), createAdditionNode)
KORVANE_BINARY_SUB_RULE(minusSubExpr, u"-", quiet(CALL(minus)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing minus expression."), createSubtractionNode)
KORVANE_BINARY_SUB_RULE(rightShiftSubExpr, u">>", quiet(CALL(rightShift)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing Shift Expression."), createRightShiftNode)
KORVANE_BINARY_SUB_RULE(leftShiftSubExpr, u"<<", quiet(CALL(leftShift)), CALL(multiplicativeExpr),
                        CALL_WITH(missingExpression, u"Missing Shift Expression."), createLeftShiftNode)
KORVANE_BINARY_SUB_RULE(multiplicationSubExpr, u"*", quiet(CALL(multiply)), CALL(coerceExpr),
                        CALL_WITH(missingExpression, u"Missing Division Expression."),
                        createMultiplicationNode)
// A second '/' right after the division token (its white space included) refuses the division.
KORVANE_BINARY_SUB_RULE(divisionSubExpr, u"/", quiet(seq(CALL(divide), notPredicate(CALL(divide)))),
                        CALL(coerceExpr), CALL_WITH(missingExpression, u"Missing Division Expression."),
                        createDivisionNode)
KORVANE_BINARY_SUB_RULE(asSubExpr, u"as", CALL(asKeyword), CALL(typeExpression), CALL(missingTypeExpression),
                        createAsNode)

#undef KORVANE_BINARY_SUB_RULE

// ---- the unary level ----

bool Grammar::unaryExpr() {
  if (takesShortCuts()) {
    int32_t lookedAt = cursor();
    if (!PREFIX_FIRST.has(cursorChar()) || !mayStartPrefixForm(lookedAt)) {
      // The rule's own step and the eight forms' skips, and the nesting that the '-' and "not"
      // forms enter before they read (entered and left at once: only its checks remain).
      countWork(9);
      checkStack();
      if (nestingDepth() >= nestingLimit())
        enterNesting();
      checkStack();
      lookedAhead(lookedAt);
      return value();
    }
  }
  return unaryRule();
}

bool Grammar::unaryRule() {
  return rule(u"unary expr",
              firstOf(onlyAt(u"?", CALL(undefinedExpression)), onlyAtNested(u"-", CALL(unaryMinusExpr)),
                      onlyAt(u"!", CALL(booleanNotExpr)), onlyAtNested(u"n", CALL(negatedExpr)),
                      onlyAt(u"u", CALL(usingExpr)), onlyAt(u"i", CALL(ifExpr)),
                      onlyAt(u"u", CALL(unlessExpr)), onlyAt(u"d", CALL(doBlockExpr)), CALL(value)));
}

// A prefix form may start at the cursor: its first character is there, and a word form's whole
// word (else its keyword mismatches where the text leaves the word: `lookedAt`).
bool Grammar::mayStartPrefixForm(int32_t& lookedAt) const {
  const int32_t at = cursor();
  lookedAt = at;
  if (atEnd())
    return false;
  auto startsWord = [&](utils::TextView word) { return wordAt(at, word, lookedAt); };
  switch (cursorChar()) {
  case u'?':
  case u'-':
  case u'!':
    return true;
  case u'n':
    return startsWord(u"not");
  case u'u': {
    const bool using_ = startsWord(u"using");
    const bool unless = startsWord(u"unless");
    return using_ || unless;
  }
  case u'i':
    return startsWord(u"if");
  case u'd':
    return startsWord(u"do");
  default:
    return false;
  }
}

bool Grammar::undefinedExpression() {
  return rule(u"???", seq(CALL(pushPosition), str(u"???"),
                          action([this] { return createUndefinedExpression(); }), CALL(injectPosition)));
}

// «-operand»: the operand is a whole or-level expression; "-5" is a number, not a minus node.
bool Grammar::unaryMinusExpr() {
  return rule(
      u"unaryMinusExpr",
      quiet(nested(seq(CALL(pushPosition), CALL(minus), notPredicate(CALL(number)), CALL(booleanOrExpr),
                       action([this](AstNode* operand) { return createMinusNode(operand); }),
                       CALL(injectPosition)))));
}

// «!value»: negates one primary value; without one the rule gives everything back.
bool Grammar::booleanNotExpr() {
  return rule(u"booleanNotExpr",
              seq(CALL(pushPosition), CALL(exclamationMark), CALL(ws), CALL(value),
                  action([this](AstNode* operand) { return createExclamationNotNode(operand); }),
                  CALL(injectPosition)));
}

// «not operand»: negates a whole or-level expression; the word form is deprecated syntax.
bool Grammar::negatedExpr() {
  return rule(
      u"not",
      nested(seq(
          CALL(pushPosition),
          cut(CALL(notKeyword),
              firstOf(CALL(booleanOrExpr), CALL_WITH(missingExpression, MISSING_BOOLEAN_EXPRESSION))),
          action([this](AstNode* operand) { return markDeprecatedNode(createNotNode(operand), u"2.2.0"); }),
          CALL(injectPosition))));
}

// «( expr )»: the expression keeps its own location and gains a mark for the parentheses. Keys
// and values both try a parenthesised expression at one position, so it is parsed only once
// there; its marks are then added once.
bool Grammar::enclosedExpr() {
  return memoized(&enclosedExprMemo, [this] {
    return rule(
        u"Enclosed Expression",
        nested(seq(CALL(pushPosition),
                   atomic(seq(CALL(parenStart),
                              firstOf(CALL(expr), CALL_WITH(missingExpression, u"Missing Expression.")),
                              firstOf(CALL(parenEnd), fail(u"')' for the enclosed expression.")))),
                   action([this](Value start, AstNode* node) { return markEnclosedNode(start, node); }))));
  });
}

} // namespace korvane::grammar

// Quoted strings. The text between the quotes is cut into text runs and embedded values; escapes
// are recognised only to decide where a run ends and are kept exactly as written (they are
// decoded later, by the quote recorded on the node). A name written without quotes where a
// string may stand (keys, selector names) becomes a string node through `nameString`.
#include "parser/annotation/Marks.h"
#include "parser/ast/structure/StringNodes.h"
#include "grammar/GrammarRules.h"
#include "grammar/RuleParts.h"

namespace korvane::grammar {

using namespace peg;
using parser::ast::AstNode;
using parser::ast::NodeList;
using parser::ast::StringInterpolationNode;
using parser::ast::StringNode;

namespace {
// The same id for every call of `string`, wherever it comes from.
const char stringMemo = 0;
// An escape starts with a backslash: elsewhere the run takes the character as it is.
constexpr dispatch::FirstChars ESCAPE_FIRST{u"\\"};

// The characters of a text run, one repetition step each (`steps`: oneOrMore of the step,
// `moreSteps`: zeroOrMore of it). A step takes an escape at a backslash, else any character but
// the quote and '$'. The plain form reads the characters up to the first quote, '$' or backslash
// in one scan and appends them at once; the steps go on from there.
template <class Steps, class MoreSteps> struct TextRun : dsl::Expr {
  char16_t quote;
  Steps steps;
  MoreSteps moreSteps;
  template <class M> bool parse(Parser& p) const {
    if constexpr (!M::tracing) {
      if (p.takesShortCuts()) {
        const int32_t start = p.cursor();
        while (!p.atEnd()) {
          const char16_t c = p.cursorChar();
          if (c == quote || c == u'$' || c == u'\\')
            break;
          p.advance();
        }
        if (p.cursor() > start) {
          p.countWork();
          p.sb().append(p.input().sliceView(start, p.cursor()));
          return moreSteps.template parse<M>(p);
        }
      }
    }
    return steps.template parse<M>(p);
  }
};

template <class Step> auto textRun(char16_t quote, const Step& step) {
  auto steps = oneOrMore(step);
  auto moreSteps = zeroOrMore(step);
  return TextRun<decltype(steps), decltype(moreSteps)>{{}, quote, steps, moreSteps};
}
} // namespace

// Object keys try a string before values do, and strings nest through their embedded
// expressions: the literal at one position is parsed once and replayed afterwards, so nested
// strings cost linear time. The node a literal of one text part is made of gets the literal's
// quote mark and location here, once.
bool Grammar::string() {
  // Most callers meet no quote: they are answered without the memo table (each kind of string
  // would mismatch at its opening quote).
  if (!charIs(u'"') && !charIs(u'\'') && !charIs(u'`') && skipMismatchingPart(false)) {
    countWork();
    return false;
  }
  return memoized(&stringMemo, [this] {
    if (takesShortCuts() && (charIs(u'"') || charIs(u'\'')) && plainQuotedString())
      return true;
    return rule(u"String",
                seq(CALL(pushPosition),
                    firstOf(CALL(doubleQuotedString), CALL(singleQuotedString), CALL(backTickString)),
                    CALL(injectPosition)));
  });
}

// A literal in double or single quotes of one text run without escapes or embedded values
// ("abc"), read in one scan: the run's node is the literal's, made, marked and located as the
// rules do it (the run's segment, then the literal), and the builder is left as the segment rule
// leaves it when it meets the closing quote. False, having read nothing, where the rules must run.
bool Grammar::plainQuotedString() {
  const parser::SafeStringBasedParserInput& in = input();
  const int32_t start = cursor();
  const char16_t quote = cursorChar();
  int32_t end = start + 1;
  while (!in.isEnd(end)) {
    const char16_t c = in.charAt(end);
    if (c == quote || c == u'$' || c == u'\\')
      break;
    ++end;
  }
  if (end == start + 1 || in.isEnd(end) || in.charAt(end) != quote)
    return false;
  countWork();
  const auto mark = [&](AstNode* node) {
    return quote == u'"' ? markDoubleQuote(node) : markSingleQuote(node);
  };
  skipTo(end);
  AstNode* node = mark(createStringNode(in.sliceView(start + 1, end)));
  locateFromOffset(node, start + 1);
  sb().clear();
  skipTo(end + 1);
  mark(node);
  locateFromOffset(node, start);
  pushResult(node);
  return true;
}

// The parts loop of a quoted string: text runs, "$(expression)" and "$name" not followed by '('.
#define KORVANE_QUOTED_STRING(ruleName, displayName, quote, segment, mark)                                   \
  bool Grammar::ruleName() {                                                                                 \
    return rule(displayName,                                                                                 \
                seq(ch(quote),                                                                               \
                    zeroOrMoreValues(firstOf(atomic(CALL(segment)), CALL(interpolation),                     \
                                             seq(CALL(interpolationVariableRef), notPredicate(ch(u'('))))),  \
                    ch(quote), action([this](NodeList parts) {                                               \
                      return mark(createStringInterpolationNode(std::move(parts)));                          \
                    })));                                                                                    \
  }
KORVANE_QUOTED_STRING(doubleQuotedString, u"\"", u'"', doubleQuoteStringSegment, markDoubleQuote)
KORVANE_QUOTED_STRING(singleQuotedString, u"'", u'\'', singleQuoteStringSegment, markSingleQuote)
#undef KORVANE_QUOTED_STRING

// One text run: escapes and characters other than the quote and '$', collected in sb().
bool Grammar::doubleQuoteStringSegment() {
  return rule(u"doubleQuoteStringSegment",
              seq(CALL(pushPosition), clearSB(),
                  textRun(u'"', firstOf(onlyAt(ESCAPE_FIRST, CALL(doubleQuoteEscapedChar)),
                                        seq(noneOf(u"\"$"), appendSB()))),
                  action([this] { return markDoubleQuote(createStringNode(sb())); }), CALL(injectPosition)));
}

bool Grammar::singleQuoteStringSegment() {
  return rule(u"singleQuoteStringSegment",
              seq(CALL(pushPosition), clearSB(),
                  textRun(u'\'', firstOf(onlyAt(ESCAPE_FIRST, CALL(singleQuoteEscapedChar)),
                                         seq(noneOf(u"'$"), appendSB()))),
                  action([this] { return markSingleQuote(createStringNode(sb())); }), CALL(injectPosition)));
}

// A backslash and what it escapes, appended to sb() as written once the whole escape matched (a
// failed escape leaves the backslash to the run as a plain character).
bool Grammar::doubleQuoteEscapedChar() {
  const int32_t start = cursor();
  if (!rule(u"doubleQuoteEscapedChar",
            seq(ch(u'\\'), firstOf(CALL(doubleQuote), CALL(escapeChar), CALL(unicode)))))
    return false;
  sb().append(input().sliceView(start, cursor()));
  return true;
}

bool Grammar::singleQuoteEscapedChar() {
  const int32_t start = cursor();
  if (!rule(u"singleQuoteEscapedChar",
            seq(ch(u'\\'), firstOf(CALL(singleQuote), CALL(escapeChar), CALL(unicode)))))
    return false;
  sb().append(input().sliceView(start, cursor()));
  return true;
}

bool Grammar::doubleQuote() {
  return rule(u"doubleQuote", ch(u'"'));
}
bool Grammar::singleQuote() {
  return rule(u"singleQuote", ch(u'\''));
}
bool Grammar::escapeChar() {
  return rule(u"escapeChar", anyOf(u"\\$/bfnrt"));
}

bool Grammar::unicode() {
  const CharPredicate& hex = CharPredicate::HexDigit();
  return rule(u"unicode", seq(ch(u'u'), cls(hex, u"HexDigit"), cls(hex, u"HexDigit"), cls(hex, u"HexDigit"),
                              cls(hex, u"HexDigit")));
}

bool Grammar::nameString() {
  return rule(u"NameIdentifier", seq(CALL(pushPosition), CALL(nameIdentifier),
                                     action([this](utils::TextView name) { return createStringNode(name); }),
                                     CALL(injectPosition)));
}

// ---- actions ----

StringNode* Grammar::createStringNode(utils::TextView text) {
  return make<StringNode>(text);
}

AstNode* Grammar::createStringInterpolationNode(NodeList parts) {
  if (parts.empty())
    return make<StringNode>(utils::TextView());
  if (parts.size() == 1 && parts.front()->kind() == StringNode::KIND)
    return parts.front();
  return make<StringInterpolationNode>(std::move(parts));
}

StringInterpolationNode* Grammar::createForcedStringInterpolationNode(NodeList parts) {
  return make<StringInterpolationNode>(std::move(parts));
}

namespace {
AstNode* quoted(AstNode* node, char16_t quote) {
  return node->annotateShared(parser::annotation::quotedStringMark(quote));
}
} // namespace

AstNode* Grammar::markDoubleQuote(AstNode* node) {
  return quoted(node, u'"');
}
AstNode* Grammar::markSingleQuote(AstNode* node) {
  return quoted(node, u'\'');
}
AstNode* Grammar::markBackTickQuote(AstNode* node) {
  return quoted(node, u'`');
}

AstNode* Grammar::markInterpolationExpression(AstNode* node) {
  return node->annotate(make<parser::annotation::InterpolationExpressionAnnotation>(true));
}

AstNode* Grammar::markVariableInterpolationExpression(AstNode* node) {
  return node->annotate(make<parser::annotation::InterpolationExpressionAnnotation>(false));
}

} // namespace korvane::grammar

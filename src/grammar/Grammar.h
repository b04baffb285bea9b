// The Korvane grammar: one parser class that holds every rule of the language and the state those
// rules share. The rule groups (white space, tokens, names, positions, version gating, error
// recovery, literals, expressions, types and structures, documents) are sections of this class,
// each defined in its own source files; docs/grammar.md ("Writing grammar rules") says how a
// rule is written.
//
// A Grammar serves one parse of one text on one thread. Code that only builds and runs a parser
// includes this header; files that define rules also include grammar/GrammarRules.h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "grammar/RecordedComments.h"
#include "grammar/ReservedWords.h"
#include "parser/ast/CommentNode.h"
#include "parser/location/Position.h"
#include "peg/CharPredicate.h"
#include "peg/Parser.h"
#include "utils/KorvaneVersion.h"
#include "utils/Text.h"

namespace korvane::parser::ast {
class BinaryOpNode;
class DoBlockNode;
class ExistsSelectorNode;
class FunctionCallNode;
class FunctionCallParametersNode;
class FunctionNode;
class FunctionParameter;
class FunctionParameters;
class HeaderNode;
class IfNode;
class NameIdentifier;
class NamespaceNode;
class NullSafeNode;
class NullUnSafeNode;
class NumberNode;
class ObjectNode;
class PatternExpressionsNode;
class RegexNode;
class StringInterpolationNode;
class StringNode;
class UndefinedExpressionNode;
class UnaryOpNode;
class UnlessNode;
class UpdateExpressionsNode;
class UriNode;
class UsingNode;
class UsingVariableAssignment;
class VariableReferenceNode;
} // namespace korvane::parser::ast
// The nodes of the literals between bars.
namespace korvane::parser::ast {
class DateTimeNode;
class LocalDateTimeNode;
class LocalDateNode;
class TimeNode;
class LocalTimeNode;
class TimeZoneNode;
class PeriodNode;
} // namespace korvane::parser::ast
// The nodes of type expressions, schemas and functions.
namespace korvane::parser::ast {
class AnnotationNode;
class FunctionNode;
class FunctionParameter;
class FunctionParameters;
class FunctionParameterTypeNode;
class FunctionTypeNode;
class KeyTypeNode;
class KeyValueTypeNode;
class LiteralTypeNode;
class NameNode;
class NameTypeNode;
class NameValueTypeNode;
class NamespaceNode;
class ObjectTypeNode;
class SchemaNode;
class SchemaPropertyNode;
class TarnelTypeNode;
class TarnelTypeNodeWithSchema;
class TypeParameterNode;
class TypeParametersApplicationListNode;
class TypeParametersListNode;
class TypeReferenceNode;
} // namespace korvane::parser::ast
// The nodes of documents: roots, headers, directives, annotations, match cases and update cases.
namespace korvane::parser::ast {
class AnnotationArgumentNode;
class AnnotationArgumentsNode;
class AnnotationParameterNode;
class AnnotationParametersNode;
class DirectiveNode;
class DirectiveOption;
class DirectiveOptionName;
class DocumentNode;
class HeaderNode;
class ImportDirective;
class ImportedElement;
class ImportedElements;
class ModuleNode;
class PatternExpressionNode;
class PatternExpressionsNode;
class UpdateExpressionNode;
class UpdateExpressionsNode;
class UpdateSelectorNode;
class VersionMajor;
class VersionMinor;
} // namespace korvane::parser::ast

namespace korvane::grammar {

namespace detail {
// The characters of ValidNameChar by ASCII character (no other character is one): the name scans'
// test.
inline constexpr std::array<bool, 128> kNameChars = [] {
  std::array<bool, 128> chars{};
  for (char16_t c = 0; c < 128; ++c)
    chars[c] = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
  return chars;
}();
} // namespace detail

class Grammar : public peg::Parser {
 public:
  // `resourceName` names the source in every location the rules make (it must outlive the trees
  // built from this parse); `errorTraceCollectionLimit` is how many rule traces the syntax-error
  // analysis collects; with `attachDocumentation` off, comments are read but not recorded.
  Grammar(const parser::SafeStringBasedParserInput& input, utils::Arena& arena,
          const parser::ast::NameIdentifier* resourceName, int32_t errorTraceCollectionLimit = 5,
          bool attachDocumentation = true);

  // ---- state shared by the rule groups ----
  const parser::ast::NameIdentifier* const resourceName;
  // Input, resource name and arena of the nodes' deferred locations.
  const parser::location::LocationOrigin* const locationOrigin;
  const bool attachDocumentation;
  // The version the document declares (2.0 when it declares none); absent until the document
  // rules set it. Read by `since`.
  std::optional<utils::KorvaneVersion> documentSyntaxVersion;

  // A node of class T, allocated in the request arena.
  template <class T, class... A> T* make(A&&... args) { return arena().make<T>(std::forward<A>(args)...); }
  // The same from exactly these arguments, the arena never added (utils::Arena::makeExactly).
  template <class T, class... A> T* makeExactly(A&&... args) {
    return arena().makeExactly<T>(std::forward<A>(args)...);
  }

  // ===========================================================================================
  // White space and comments (WhiteSpaceHandling.cpp)
  // ===========================================================================================
  // ws: optional white space and comments; never fails. fws: at least one blank or line break,
  // each optionally followed by comments. Both are quiet.
  // Where no comment follows the blanks at the cursor (if any), the plain form passes them, counts
  // its step and ends without a call.
  bool ws() {
    if (takesShortCuts()) {
      const char16_t c = cursorChar();
      if (!mayStartWhiteSpace(c)) {
        countWork();
        return true;
      }
      if (c != u'/') {
        // Blanks with no comment after them.
        skipTo(pastBlanks(cursor()));
        if (!charIs(u'/')) {
          countWork();
          return true;
        }
      }
      return skipWhiteSpace();
    }
    return wsRule();
  }
  bool wsRule();
  // ws outside the error analysis's tracing form (the same outcome, without the expression).
  bool skipWhiteSpace();
  // A blank, a line break or the '/' of a comment (U+FFFF, the character at the end, is none).
  static bool mayStartWhiteSpace(char16_t c) {
    constexpr uint64_t kBlanksAndSlash = uint64_t{1} << u' ' | uint64_t{1} << u'\t' | uint64_t{1} << u'\f' |
                                         uint64_t{1} << u'\r' | uint64_t{1} << u'\n' | uint64_t{1} << u'/';
    return c < 64 && ((kBlanksAndSlash >> c) & 1) != 0;
  }
  bool fws();
  bool eol();
  bool comments();
  bool fcomments();
  bool comment();
  bool lineComment();
  bool docComment();
  bool blockComment();
  // Records the comment whose start position lies on top of the value stack (pops it).
  bool insertComment(parser::ast::CommentType commentType, utils::Text text);
  // The text of a block or documentation comment whose body is in sb(): leading blanks and one
  // '*' per line dropped.
  utils::Text extractTarnelDocText();

  // The character classes are the same for every parse: made once, when the library loads.
  static inline const peg::CharPredicate whiteSpaceChar = peg::CharPredicate::fromChars(u" \f\t");
  static inline const peg::CharPredicate newLineChar = peg::CharPredicate::fromChars(u"\r\n");
  static inline const peg::CharPredicate whiteSpaceOrNewLineChar = whiteSpaceChar + newLineChar;
  // The first offset at or after `from` that holds no blank (the input's end when all are): where
  // the plain form's look-aheads find the next token.
  int32_t pastBlanks(int32_t from) const {
    const utils::Text& text = input().content();
    if (static_cast<size_t>(from) >= text.size())
      return from;
    // The text's terminating NUL is no blank: the scan ends there at the latest.
    const char16_t* p = text.data() + from;
    while (isBlank(*p))
      ++p;
    return static_cast<int32_t>(p - text.data());
  }
  // whiteSpaceOrNewLineChar as a test the compiler sees whole, for the plain form's scans.
  static constexpr bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\r' || c == u'\n';
  }

 private:
  // The last name-end scan (the text never changes while the grammar lives): the brace-less pair's
  // look-ahead and the variable after it read the same name.
  mutable int32_t nameScanFrom_ = -1;
  mutable int32_t nameScanEnd_ = -1;

 public:
  // Comments read so far, by the offset of their first character. The first comment recorded at
  // an offset stands (backtracking and the error analysis read comments again). The document
  // rules attach them to the tree after the parse and empty the record.
  RecordedComments _comments;
  // Where the last comment read in this run starts and ends (-1: none yet).
  int32_t lastCommentStart_ = -1;
  int32_t lastCommentEnd_ = -1;

  // ===========================================================================================
  // Tokens: punctuation (Tokens.cpp)
  // ===========================================================================================
  bool dot();
  bool dollar();
  bool questionMark();
  bool regexStart();
  bool regexEnd();
  bool dateSeparator();
  bool headerSeparator();
  bool squareBracketOpen();
  bool parenStart();
  bool attributesStart();
  bool curlyBracketsStart();
  bool objFieldSep();
  bool atToken();
  bool starToken();
  bool squareBracketEnd();
  bool parenEnd();
  bool attributesEnd();
  bool curlyBracketsEnd();
  bool assignment();
  bool commaSep();
  bool tilde();
  bool pipe();
  bool amp();
  bool prefixSeparatorKeyword();
  bool lambdaMark();
  bool baseTypeKeyword();

  // ===========================================================================================
  // Tokens: operators (Tokens.cpp). No white space before the operator; all but exclamationMark
  // skip it after. The node builder gives the node the matching identity of OpIdentifier.h.
  // ===========================================================================================
  bool exclamationMark();
  bool equals();
  bool notEquals();
  bool similar();
  bool lessOrEqualThan();
  bool greaterOrEqualThan();
  bool lessThan();
  bool greaterThan();
  bool leftShift();
  bool rightShift();
  bool metadataInjector();
  bool plus();
  bool minus();
  bool multiply();
  bool divide();

  // ===========================================================================================
  // Tokens: keywords of operators, literals and control forms (Keywords.cpp)
  // ===========================================================================================
  bool andKeyword();
  bool orKeyword();
  bool defaultKeyword();
  bool notKeyword();
  bool isKeyword();
  bool asKeyword();
  bool nullKeyword();
  bool trueKeyword();
  bool falseKeyword();
  bool fromKeyword();
  bool atKeyword();
  bool withKeyword();
  bool ifKeyword();
  bool unlessKeyword();
  bool elseKeyword();
  bool doBlockKeyword();
  bool usingKeyword();
  bool matchKeyword();
  bool matchesKeyword();
  bool updateKeyword();
  bool caseKeyword();

  // ===========================================================================================
  // Tokens: directive names (DirectiveNames.cpp)
  // ===========================================================================================
  bool namespaceDirectiveName();
  bool outputDirectiveName();
  bool inputDirectiveName();
  bool typeDirectiveName();
  bool varDirectiveName();
  bool functionDirectiveName();
  bool importDirectiveName();
  bool annotationDirectiveName();
  // "%zr" and white space; pushes an optional value: absent, or holding the placeholder of a
  // missing "zr" or "r".
  bool versionDirectiveName();

  // ===========================================================================================
  // Identifiers (Identifiers.cpp)
  // ===========================================================================================
  // The reserved words (one list for the whole library, see ReservedWords.h).
  static constexpr const auto& keywords = RESERVED_WORDS;
  // The display name of notAKeyword: "Not being any of: " and the reserved words.
  static const utils::Text& notAKeywordName();

  // The names "++" and "--" (display names "++" and "--"); each appends its text to sb().
  bool plusPlus();
  bool minusMinus();
  bool validNameStartText();
  bool validNameTest();
  // sb() is none of the reserved words.
  bool notAKeyword();
  bool validName();
  // Pushes the name as a text.
  bool nameIdentifier();
  // Pushes a located NameIdentifier.
  bool nameIdentifierNode();
  // Pushes an optional text: the loader name before '!', or absent.
  bool loader();
  bool fqnSeparator();
  // Pushes the list of the names before each "::".
  bool fullQualifiedNamePrefix();
  // Pushes the optional loader, the prefix list and the last name.
  bool fullQualifiedName();

  // A name node without loader or location.
  parser::ast::NameIdentifier* createNameIdentifier(utils::TextView name);

  static inline const peg::CharPredicate ValidStartName = peg::CharPredicate::Alpha();
  static inline const peg::CharPredicate ValidNameChar = peg::CharPredicate::AlphaNum() + u"_";
  // ValidStartName and ValidNameChar as tests the compiler sees whole, for the plain form's scans
  // (the classes are objects made at load time, so each test through them reads them again).
  static constexpr bool isNameStart(char16_t c) {
    const auto folded = static_cast<char16_t>(c | 0x20);
    return folded >= u'a' && folded <= u'z';
  }
  static constexpr bool isNameChar(char16_t c) { return c < 128 && detail::kNameChars[c]; }
  // The first offset at or after `from` that holds no name character (the input's end when all
  // do): the end of a name whose first character is at `from` - 1 or at `from`.
  int32_t nameEnd(int32_t from) const {
    if (from == nameScanFrom_)
      return nameScanEnd_;
    const utils::Text& text = input().content();
    int32_t end = from;
    if (static_cast<size_t>(from) < text.size()) {
      // The text's terminating NUL is no name character: the scan ends there at the latest.
      const char16_t* p = text.data() + from;
      while (*p < 128 && detail::kNameChars[*p])
        ++p;
      end = static_cast<int32_t>(p - text.data());
    }
    nameScanFrom_ = from;
    nameScanEnd_ = end;
    return end;
  }

  // ===========================================================================================
  // Position tracking (location/PositionTracking.cpp)
  // ===========================================================================================
  // A start position waits on the value stack as positionValue(..) until injectPosition turns it
  // and the cursor into the node's location.
  bool pushPosition();
  // [start, node] -> [node], the node (or the node an optional value holds) located from start
  // to the cursor.
  bool injectPosition();
  // [node] -> [node], located from the start of its first child to the cursor.
  bool injectBinaryPosition();
  bool injectUnaryPosition();
  parser::ast::AstNode* doInjectBinaryPosition(parser::ast::AstNode* node);
  // Where a node used as a left operand starts: its innermost parentheses, else its location.
  parser::location::Position resolveStartPosition(const parser::ast::AstNode* node) const;

  // A position over this parser's input, and the value-stack form of a start position.
  parser::location::Position positionAt(int32_t index) const {
    return parser::location::Position::indexed(index, &input());
  }
  peg::Value positionValue(const parser::location::Position& position);
  parser::location::Position positionOf(const peg::Value& value) const;
  // Locates `node` from the offset `start` to the cursor, as injectPosition does for a start that
  // waits as an offset.
  void locateFromOffset(parser::ast::AstNode* node, int32_t start) {
    if (deferLocationObjects)
      node->setLocationOffsets(locationOrigin, start, cursor());
    else
      locateFromOffsetAsObject(node, start);
  }
  void locateFromOffsetAsObject(parser::ast::AstNode* node, int32_t start);
  // Stores the location from `start` to the cursor in the node: as two offsets when
  // `deferLocationObjects` is on and `start` is over this input, else as a location object.
  void setLocationFrom(parser::ast::AstNode* node, const parser::location::Position& start);
  // On (the default), nodes keep offsets and make their location object only when asked for one.
  // Off for trees that threads will share, which must not be written once published.
  bool deferLocationObjects = true;

 private:
  // Lists the actions fill and empty again within one call, kept so that their room is reused:
  // the children of a node located from its first child, the segments of a qualified name.
  parser::ast::NodeList childrenScratch_;
  std::vector<utils::TextView> segmentsScratch_;

 public:
  // ===========================================================================================
  // Syntax-version gating (VersionControl.cpp)
  // ===========================================================================================
  // Matches, consuming nothing, when the document's version is at least `version` ("2.5"). Rules
  // pass the version as a constant, so that nothing is parsed per call.
  static constexpr utils::KorvaneVersion SYNTAX_2_5{2, 5};
  bool since(utils::TextView version);
  bool since(const utils::KorvaneVersion& version);

  // ===========================================================================================
  // Error recovery (ErrorRecovery.cpp)
  // ===========================================================================================
  // Placeholder rules consume nothing, always match and push one located error node.
  bool injectErrorPosition();
  bool missingExpression(utils::TextView message);
  bool missingFunctionExpression(utils::TextView message);
  bool missingSelectorExpression(utils::TextView message);
  bool missingSelectorName(utils::TextView message);
  bool missingIdentifier(utils::TextView message);
  bool missingFormatDefinition(utils::TextView message);
  bool missingDataFormatDefinition(utils::TextView message);
  bool missingToken(utils::TextView message, utils::TextView token);
  bool missingTypeExpression();
  bool missingFunctionParameter();
  bool missingSchema();
  bool missingUriNode();
  bool missingVersionMajor();
  bool missingVersionMinor();
  // The token, white space, then the rest; when either fails, nothing of them stays and one
  // missing-token node takes their place (message: the given one, else "Missing <token> token").
  // `token` and `rest` are rule expressions (defined in GrammarRules.h).
  template <class Token, class Rest>
  bool guardedByToken(const Token& token, const Rest& rest, utils::TextView tokenText,
                      std::optional<utils::TextView> message = std::nullopt);

  parser::ast::NameIdentifier* createInvalidVariableNameIdentifier(utils::TextView text);
  parser::ast::NameIdentifier* createInvalidFieldNameIdentifier(utils::TextView text);
  static constexpr utils::TextView MISSING_IF_CONDITION_EXPRESSION_MESSAGE =
      u"Missing If Condition Expression";

  // ===========================================================================================
  // Literals (literals/). No literal rule skips white space before or after itself.
  // ===========================================================================================
  // The one entry of every literal: the character under the cursor picks the one kind that can
  // start with it (literals/Literals.cpp).
  bool literal();
  // Numbers as JSON writes them, kept as written.
  bool number();
  // number outside the tracing form: read in one scan (false where the rule must run).
  bool plainNumber();
  bool integer();
  bool digits();
  bool frac();
  bool exp();
  bool booleanLiteral();
  bool trueLiteral();
  bool falseLiteral();
  bool nullLiteral();
  // `true`, `false` and `null` outside the tracing form: the word stands at the cursor, no name
  // character follows it (wholeWordAt), and the literal's node is located over it.
  bool wholeWordAt(utils::TextView word) const;
  bool plainWordLiteral(int32_t length, parser::ast::AstNode* node);

  // Regular expressions and URIs (literals/RegexUriLiteral.cpp).
  bool regexLiteral();
  bool uri();
  bool endOfUri();

  // Strings (literals/StringLiteral.cpp). `string` and `backTickString` are parsed once per
  // position (memoised): keys try a string before values do, and strings nest through their
  // embedded expressions, so a second attempt at one position replays the first.
  bool string();
  // string outside the tracing form, at a double or single quote: a literal of one plain text run
  // read in one scan (false where the rules must run).
  bool plainQuotedString();
  bool doubleQuotedString();
  bool singleQuotedString();
  bool doubleQuoteStringSegment();
  bool singleQuoteStringSegment();
  bool doubleQuoteEscapedChar();
  bool singleQuoteEscapedChar();
  bool doubleQuote();
  bool singleQuote();
  bool escapeChar();
  bool unicode();
  bool nameString();
  // Embedded values and back-tick strings (literals/StringInterpolation.cpp).
  bool interpolation();
  bool interpolationExpr();
  bool interpolationVariableRef();
  bool backTickString();
  bool backTickStringSegment();
  bool backTickEscapedChar();

  // Node actions of the literals. None sets a location.
  parser::ast::NumberNode* createNumberNode(utils::TextView text);
  parser::ast::RegexNode* createRegexNode(utils::TextView text);
  parser::ast::UriNode* createUriNode(utils::TextView text);
  parser::ast::StringNode* createStringNode(utils::TextView text);
  // No parts: a new empty string; one part of class StringNode: that part; else an interpolation.
  parser::ast::AstNode* createStringInterpolationNode(parser::ast::NodeList parts);
  // Always an interpolation node holding exactly the parts (back-tick strings).
  parser::ast::StringInterpolationNode* createForcedStringInterpolationNode(parser::ast::NodeList parts);
  // Each appends one mark and returns the node.
  parser::ast::AstNode* markDoubleQuote(parser::ast::AstNode* node);
  parser::ast::AstNode* markSingleQuote(parser::ast::AstNode* node);
  parser::ast::AstNode* markBackTickQuote(parser::ast::AstNode* node);
  parser::ast::AstNode* markInterpolationExpression(parser::ast::AstNode* node);
  parser::ast::AstNode* markVariableInterpolationExpression(parser::ast::AstNode* node);

  // -------------------------------------------------------------------------------------------
  // Date, time, time-zone and period literals between bars (literals/DateLiterals.cpp, Dates.cpp,
  // Times.cpp, Periods.cpp). No rule skips white space. The texts are kept exactly as written;
  // only the ranges of the two- and three-digit fields are checked, and a field with the right
  // number of digits but out of range ends the whole parse with its fixed text.
  // -------------------------------------------------------------------------------------------
  // '|', one literal kind, '|': pushes one node located over the bars. After the opening bar the
  // literal and the closing bar must follow, else the whole parse fails.
  bool anyDateLiteral();
  // A calendar date, or a time of day with seconds, alone between the bars with every field in
  // range, read in one scan outside the tracing form: the node the rules make, located as they
  // locate it. False, having read nothing, for any other text.
  bool plainDateOrTime();
  // Period, date or date-time, time, time zone, tried in this order; pushes one unlocated node.
  bool anyDateExpression();
  // A date, an optional 'T' and time, an optional zone: a LocalDateNode, LocalDateTimeNode or
  // DateTimeNode.
  bool dateTimeLiteral();

  // The date part (Dates.cpp); these rules push nothing.
  bool date();
  bool year();
  bool calendarDate();
  bool weekDate();
  bool ordinalDate();
  bool day();
  bool www();
  bool dayOfWeek();
  bool ddd();

  // Times and zones (Times.cpp). timeLiteral and timeZoneLiteral push one node, timeExpr its
  // text ('T' included); the others push nothing.
  bool timeLiteral();
  bool timeZoneLiteral();
  bool timeExpr();
  bool timeZone();
  bool timeZoneOffset();
  bool localTime();
  bool hh();
  bool mm();
  bool ss();
  bool zt9();
  bool ot9();

  // Periods (Periods.cpp): periodLiteral pushes one PeriodNode; the others push nothing.
  bool periodLiteral();
  bool duration();
  bool timeDuration();
  bool dateDuration();
  bool years();
  bool months();
  bool days();
  bool hours();
  bool minutes();
  bool seconds();

  // The node builders of the literals between bars: new unlocated nodes holding the text.
  parser::ast::DateTimeNode* createDateTimeNode(utils::TextView text);
  parser::ast::LocalDateTimeNode* createLocalDateTimeNode(utils::TextView text);
  parser::ast::LocalDateNode* createLocalDateNode(utils::TextView text);
  parser::ast::TimeNode* createTimeNode(utils::TextView text);
  parser::ast::LocalTimeNode* createLocalTimeNode(utils::TextView text);
  parser::ast::TimeZoneNode* createTimeZoneNode(utils::TextView text);
  parser::ast::PeriodNode* createPeriodNode(utils::TextView text);
  // No time: a LocalDateNode of the date (a zone is read but not kept); a time without zone: a
  // LocalDateTimeNode; both: a DateTimeNode. The texts are joined as they are (the time text
  // brings its 'T').
  parser::ast::AstNode* createDateTimeNodeWithOptionalTimeZone(utils::TextView date,
                                                               std::optional<utils::TextView> time,
                                                               std::optional<utils::TextView> zone);
  // A TimeNode of time and zone, or a LocalTimeNode of the time alone.
  parser::ast::AstNode* createTimeNodeWithOptionalTimeZone(utils::TextView time,
                                                           std::optional<utils::TextView> zone);

  // The fixed texts with which an out-of-range field ends the parse.
  static constexpr const char16_t* HOUR_RANGE_TEXT = u"'Hour needs to be between [00 - 24]'";
  static constexpr const char16_t* MINUTES_RANGE_TEXT = u"'Minutes needs to be between [00 - 59]'";
  static constexpr const char16_t* DAY_OF_MONTH_RANGE_TEXT = u"'Day of month needs to be between [00 - 31]'";
  static constexpr const char16_t* YEAR_WEEK_RANGE_TEXT = u"'Year week needs to be between [00 - 53]'";
  static constexpr const char16_t* DAY_OF_WEEK_RANGE_TEXT = u"'Days of week needs to be between [1 - 7]'";
  static constexpr const char16_t* DAY_OF_YEAR_RANGE_TEXT = u"'Day of year needs to be between [000 - 366]'";

  // The digit classes of the fields, named after their inclusive ranges (syntax errors name them
  // so).
  static inline const peg::CharPredicate digit01 = peg::CharPredicate::fromChars(u"01");
  static inline const peg::CharPredicate digit03 = peg::CharPredicate::fromChars(u"0123");
  static inline const peg::CharPredicate digit04 = peg::CharPredicate::fromChars(u"01234");
  static inline const peg::CharPredicate digit09 = peg::CharPredicate::fromChars(u"0123456789");
  static inline const peg::CharPredicate digit12 = peg::CharPredicate::fromChars(u"12");
  static inline const peg::CharPredicate digit13 = peg::CharPredicate::fromChars(u"123");
  static inline const peg::CharPredicate digit14 = peg::CharPredicate::fromChars(u"1234");
  static inline const peg::CharPredicate digit15 = peg::CharPredicate::fromChars(u"12345");
  static inline const peg::CharPredicate digit17 = peg::CharPredicate::fromChars(u"1234567");
  static inline const peg::CharPredicate digit19 = peg::CharPredicate::fromChars(u"123456789");

  // ===========================================================================================
  // Expressions (Expressions*.cpp): the precedence ladder, control forms, functions, calls,
  // lambdas, selectors, values and variable references.
  // ===========================================================================================
  // The ladder, loosest level first (Expressions.cpp). Every binary level reads its first
  // operand, then its operators in a loop, so a chain builds its left-leaning tree without one
  // nested call per operator; no level takes white space after its last operand. `expr`,
  // `enclosedExpr`, `unaryMinusExpr` and `negatedExpr` are the recursive entries and count
  // against the parser's nesting limit.
  bool expr();
  bool highLevelExpr();
  bool updateGroupsSubExpr();
  bool matchGroupsSubExpr();
  bool defaultSubExpr();
  bool binaryFunction();
  bool metadataInjectorSubExpr();
  bool booleanOrExpr();
  bool orSubExpr();
  bool booleanAndExpr();
  bool andSubExpr();
  bool equalityExpr();
  bool equalSubExpr();
  bool notEqualSubExpr();
  bool similarSubExpr();
  bool relationalExpr();
  bool lessOrEqualThanSubExpr();
  bool greaterOrEqualThanSubExpr();
  bool greaterThanSubExpr();
  bool lessThanSubExpr();
  bool isSubExpr();
  bool additiveExpr();
  bool plusSubExpr();
  bool minusSubExpr();
  bool rightShiftSubExpr();
  bool leftShiftSubExpr();
  bool multiplicativeExpr();
  bool multiplicationSubExpr();
  bool divisionSubExpr();
  bool coerceExpr();
  bool asSubExpr();
  // The plain form of the ladder from `highLevelExpr` (level 7) down to `coerceExpr` (level 0):
  // the unary operand, then the operator loops of the levels from the innermost out, each ended
  // at once when one look past the blanks finds no operator of any of them; a loop runs only
  // where `mayFindOperator` says its operator may start at that first character past the blanks.
  bool operatorLadder(int level);
  bool mayFindOperator(int level, int32_t i, int32_t& lookedAt) const;
  // Whether the whole of `word` stands at `at`; else `lookedAt` is raised to where the text leaves
  // the word (how far its keyword's mismatch reads).
  bool wordAt(int32_t at, utils::TextView word, int32_t& lookedAt) const;
  // The unary level and the forms it chooses among (Expressions.cpp). Outside the tracing form,
  // where no prefix form can start at the cursor (`mayStartPrefixForm`), it goes to `value` at once.
  bool unaryExpr();
  [[gnu::noinline]] bool unaryRule();
  bool mayStartPrefixForm(int32_t& lookedAt) const;
  bool undefinedExpression();
  bool unaryMinusExpr();
  bool booleanNotExpr();
  bool negatedExpr();
  // An expression in parentheses, marked with their location; parsed once per position.
  bool enclosedExpr();
  // Control forms (ExpressionsControl.cpp).
  bool ifExpr();
  bool unlessExpr();
  bool elseSubExpr();
  bool doBlockExpr();
  bool usingExpr();

  // Node actions of the ladder (ExpressionActions.cpp). None sets a location: an action that
  // builds an operator node returns the node's start position first, and the rule pushes both
  // for injectPosition. Binary nodes start where their left operand starts (its innermost
  // parentheses included).
  using StartAndNode = std::tuple<peg::Value, parser::ast::AstNode*>;
  StartAndNode createPatternsMatchNode(parser::ast::AstNode* lhs,
                                       parser::ast::PatternExpressionsNode* patterns);
  StartAndNode createUpdateNode(parser::ast::AstNode* expression,
                                parser::ast::UpdateExpressionsNode* matchers);
  StartAndNode createAndNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createOrNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createEqNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createSimilarNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createIsNode(parser::ast::AstNode* lhs, parser::ast::AstNode* type);
  parser::ast::UnaryOpNode* createNotNode(parser::ast::AstNode* operand);
  parser::ast::UnaryOpNode* createExclamationNotNode(parser::ast::AstNode* operand);
  StartAndNode createNotEqNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createGreaterThanNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createLessThanNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createLessOrEqualThanNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createGreaterOrEqualThanNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createAdditionNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createSubtractionNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createRightShiftNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createLeftShiftNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createDivisionNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createMultiplicationNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createAsNode(parser::ast::AstNode* lhs, parser::ast::AstNode* type);
  StartAndNode createMetadataInjectorNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  StartAndNode createDefaultNode(parser::ast::AstNode* lhs, parser::ast::AstNode* rhs);
  parser::ast::UnlessNode* createUnlessNode(parser::ast::AstNode* condition, parser::ast::AstNode* body,
                                            parser::ast::AstNode* elseExpr);
  parser::ast::IfNode* createIfNode(parser::ast::AstNode* condition, parser::ast::AstNode* body,
                                    parser::ast::AstNode* elseExpr);
  // The infix call «lhs function rhs», marked as written infix; starts where lhs starts.
  StartAndNode createBinaryNode(parser::ast::AstNode* lhs, parser::ast::VariableReferenceNode* function,
                                std::optional<parser::ast::AstNode*> typeParameters,
                                parser::ast::AstNode* rhs);
  parser::ast::UnaryOpNode* createMinusNode(parser::ast::AstNode* operand);
  parser::ast::UsingNode* createUsingNode(std::vector<parser::ast::UsingVariableAssignment*> assignments,
                                          parser::ast::AstNode* body);
  parser::ast::DoBlockNode* createDoBlockNode(parser::ast::HeaderNode* header, parser::ast::AstNode* body);
  parser::ast::UndefinedExpressionNode* createUndefinedExpression();
  // Appends a parenthesis mark located from `start` to the cursor.
  parser::ast::AstNode* markEnclosedNode(const peg::Value& start, parser::ast::AstNode* node);
  parser::ast::AstNode* markDeprecatedNode(parser::ast::AstNode* node, utils::TextView since);

  // Node actions of the selector, value, variable and function rules (ExpressionActions.cpp).
  // In every selector action the first argument is the value selected from.
  parser::ast::BinaryOpNode* createValueSelectorNode(parser::ast::AstNode* value, parser::ast::AstNode* key);
  parser::ast::BinaryOpNode* createArrayValueSelectorNode(parser::ast::AstNode* value,
                                                          parser::ast::AstNode* key);
  parser::ast::BinaryOpNode* createDynamicArrayValueSelectorNode(parser::ast::AstNode* value,
                                                                 parser::ast::AstNode* key);
  parser::ast::BinaryOpNode* createAttributeSelectorNode(parser::ast::AstNode* value,
                                                         parser::ast::AstNode* name);
  parser::ast::BinaryOpNode* createArrayAttributeSelectorNode(parser::ast::AstNode* value,
                                                              parser::ast::AstNode* name);
  parser::ast::BinaryOpNode* createSchemaSelectorNode(parser::ast::AstNode* value,
                                                      parser::ast::AstNode* name);
  parser::ast::BinaryOpNode* createObjectKeyFilterNode(parser::ast::AstNode* value,
                                                       parser::ast::AstNode* key);
  parser::ast::BinaryOpNode* createDynamicSelectorNode(parser::ast::AstNode* value,
                                                       parser::ast::AstNode* expression);
  parser::ast::BinaryOpNode* createFilterSelectorNode(parser::ast::AstNode* value,
                                                      parser::ast::FunctionNode* condition);
  parser::ast::UnaryOpNode* createDescendantsSelectorNode(parser::ast::AstNode* value);
  parser::ast::UnaryOpNode* createAllAttributeSelectorNode(parser::ast::AstNode* value);
  parser::ast::UnaryOpNode* createAllSchemaSelectorNode(parser::ast::AstNode* value);
  parser::ast::UnaryOpNode* createNamespaceSelectorNode(parser::ast::AstNode* value);
  parser::ast::NullSafeNode* createNullSafeNode(parser::ast::AstNode* chain);
  parser::ast::NullUnSafeNode* createNullUnSafeNode(parser::ast::AstNode* chain);
  parser::ast::ExistsSelectorNode* createExistsSelectorNode(parser::ast::AstNode* chain);
  parser::ast::AstNode* markBracketSelector(parser::ast::AstNode* selector);
  // Marks the node's first child as also selecting from the value itself.
  parser::ast::AstNode* markDescendantIncludeThisSelector(parser::ast::AstNode* node);
  parser::ast::VariableReferenceNode* createVariableReferenceNode(parser::ast::NameIdentifier* name);
  parser::ast::UsingVariableAssignment* createVariableAssignmentNode(parser::ast::NameIdentifier* name,
                                                                     parser::ast::AstNode* value);
  // The segments joined with "::", with the loader.
  parser::ast::NameIdentifier* createFullQualifiedNameIdentifier(std::optional<utils::TextView> loader,
                                                                 const std::vector<utils::TextView>& prefix,
                                                                 utils::TextView name);
  parser::ast::FunctionParameter* createFunctionParameter(std::vector<parser::ast::AstNode*> annotations,
                                                          parser::ast::NameIdentifier* name,
                                                          std::optional<parser::ast::AstNode*> type,
                                                          std::optional<parser::ast::AstNode*> defaultValue);
  // The parameters, then the trailing placeholder when there is one.
  parser::ast::FunctionParameters*
  createFunctionParameters(std::vector<parser::ast::FunctionParameter*> parameters,
                           std::optional<parser::ast::FunctionParameter*> trailing);
  parser::ast::FunctionNode* createFunctionNode(std::optional<parser::ast::AstNode*> typeParameterList,
                                                parser::ast::FunctionParameters* params,
                                                std::optional<parser::ast::AstNode*> returnType,
                                                parser::ast::AstNode* body);
  parser::ast::FunctionCallParametersNode*
  createFunctionCallParametersNode(parser::ast::NodeList args, std::optional<parser::ast::AstNode*> trailing);
  // The same from the collected arguments, without a list of them on the heap for a short call.
  parser::ast::FunctionCallParametersNode*
  createFunctionCallParametersNode(const peg::ValueList& args, std::optional<parser::ast::AstNode*> trailing);
  // The call of a tagged back-tick string, after the start of the tag: the tag applied to the
  // array of the string's text parts (empty strings between adjacent embedded values and at the
  // ends) and the array of its embedded values.
  StartAndNode createCustomInterpolationNode(parser::ast::AstNode* tag,
                                             parser::ast::StringInterpolationNode* string);
  // A brace-less object of one pair: with the condition added to the pair of `object`, or of the
  // dynamic key and the value.
  parser::ast::ObjectNode* createConditionalSingleKeyValuePairObject(parser::ast::ObjectNode* object,
                                                                     parser::ast::AstNode* condition);
  parser::ast::ObjectNode* createDynamicSingleKeyValuePairObject(parser::ast::AstNode* key,
                                                                 parser::ast::AstNode* value);

  // -------------------------------------------------------------------------------------------
  // Function literals, lambdas and their parameters (Functions.cpp). One node, FunctionNode, for
  // both. A lambda that turns out not to be one (a parenthesised expression) only mismatches;
  // the parameter list of a `fun` declaration must close.
  // -------------------------------------------------------------------------------------------
  // [type parameters] (parameters) [: Type] = body, after the name of a `fun` directive.
  bool functionLiteral();
  // [type parameters] (parameters) [: Type] -> body.
  bool lambdaLiteral();
  bool functionParameters();
  bool lambdaParameters();
  // annotations name [: Type] [= default]
  bool parameter();

  // ===========================================================================================
  // Values, names, calls and selectors (Values.cpp, Variables.cpp, Calls.cpp, Selectors.cpp,
  // SelectorsDot.cpp, SelectorsBracket.cpp). Rules that extend the node on top of the stack
  // (calls, selectors, the modifiers) pop it and push the node that replaces it.
  // ===========================================================================================
  // The primary value of every expression: one node.
  bool value();
  [[gnu::noinline]] bool valueRule();
  // value outside the tracing form, at a letter: a plain reference up to its suffixes (the offset
  // after the blanks that follow it; -1, having read nothing, where the rule must run).
  int32_t plainReferenceValue();
  // value outside the tracing form, at a digit or a quote: the parts before the literal counted
  // where they all mismatch (false, having counted nothing, where the rule must run).
  bool plainLiteralValueStart();
  // The value's call suffix and selector chain outside the tracing form.
  bool plainValueSuffixes();
  bool parentBasedExpr();
  bool singleDynamicKeyValuePairObject();
  bool conditionalSingleKeyValuePairObject();
  // "(" expr ")": the inner expression, unmarked, or no match. Called through the memo table, so
  // a parenthesised text that two rules read at one position is parsed once.
  bool parenthesisedExpr();
  // The value is exactly an ObjectNode written as one pair without braces.
  static bool isSingleKeyValuePair(const peg::Value& value);
  // What a second condition on a brace-less pair «((a: 1) if c) if d» meets: the parse ends.
  static constexpr const char16_t* SECOND_CONDITION_TEXT = u"a single condition for the key-value pair";
  // Appends the parentheses mark from `start` to the cursor, unless the node already carries the
  // mark of these same parentheses (a memoised node read again at the same position).
  parser::ast::AstNode* markEnclosedOnce(const parser::location::Position& start, parser::ast::AstNode* node);

  // Names and variable references.
  bool variable();
  // variable outside the tracing form, at a letter: a plain name is read in one scan (nothing
  // where the rule must run).
  std::optional<bool> plainVariable();
  // The reference by the plain name from `start` to `end`, made and located as the rules make it
  // (the cursor moves to `end`).
  void pushPlainReference(int32_t start, int32_t end);
  bool variableReference();
  bool namedRef();
  bool validFQN();
  bool incompleteNameIdentifier();
  bool dollarVariable();
  bool dollarNameIdentifier();
  bool dollarNamedVariable();
  bool namedVariable();
  bool variableDeclaration();
  bool variableAssignment();
  bool variableInitialValue();
  bool invalidNameDeclaration();
  bool invalidFieldNameDeclaration();

  // Calls and tagged back-tick strings.
  bool functionCall();
  bool functionCallArgs();
  bool customInterpolation();
  bool customStringInterpolation();
  bool filterSelectorLambda();

  // Selector chains.
  bool selectors();
  // Outside the tracing form: a ".name" step of a chain and the null-safe modifier, taken without
  // their rules where nothing else can match (false, having read nothing, elsewhere).
  bool plainDotStep();
  bool plainIndexStep();
  bool plainNullSafeModifier();
  bool baseSelector();
  bool dotSelector();
  bool baseDotSelector();
  bool bracketSelector();
  bool baseBracketSelector();
  bool selectorModifier();
  bool nullSafeModifier();
  bool nullUnSafeModifier();
  bool keyExistsModifier();
  // Selectors after "." (some also inside brackets).
  bool valueSelector();
  bool valueSelectorWithoutRecovery();
  bool arrayValueSelector();
  bool attributeSelector();
  bool arrayAttributeSelector();
  bool arrayAttributeSelectorAlternative();
  bool allAttributeSelector();
  bool schemaSelector();
  bool allSchemaSelector();
  bool namespaceSelector();
  bool objectKeyFilter();
  bool descendantsSelector();
  bool standaloneDescendantsSelector();
  bool descendantChildSelector();
  // Selectors only inside brackets.
  bool dynamicSelector();
  bool dynamicArrayValueSelector();
  bool filterSelector();
  bool objectKeyDynamicSelector();

  // ===========================================================================================
  // Types and structures (structure/): type expressions, objects, arrays, attributes, schemas,
  // namespaces.
  // ===========================================================================================
  // -------------------------------------------------------------------------------------------
  // Type expressions (structure/TypeExpressions.cpp): unions ("|"), intersections ("&", binding
  // tighter), metadata ("<~" schema, applied to everything accumulated so far) over the basic
  // types. Every type they yield carries the two schemas (TarnelTypeNodeWithSchema).
  // -------------------------------------------------------------------------------------------
  // The one entry of the type grammar; a recursive entry under the nesting guard.
  bool typeExpression();
  bool unionType();
  bool unionTypeExpression();
  bool metadataInjectorExpression();
  bool intersectionType();
  bool intersectionTypeExpression();
  // A type reference or selector, an object type, a function type, a parenthesised type or a
  // literal type, tried in this order.
  bool basicTypeExpression();
  // "(" type ")" [schema]: the inner node itself, marked with the span of the parentheses.
  bool enclosedTypeExpression();

  // Appends the span from `start` to the cursor as an EnclosedMarkAnnotation; returns the node.
  parser::ast::TarnelTypeNodeWithSchema* markEnclosedTypeNode(peg::Value start,
                                                              parser::ast::TarnelTypeNodeWithSchema* node);
  // A new union (intersection) of the two, plain ones among them merged, and where it starts.
  std::tuple<peg::Value, parser::ast::TarnelTypeNodeWithSchema*>
  createUnionExpression(parser::ast::TarnelTypeNodeWithSchema* left,
                        parser::ast::TarnelTypeNodeWithSchema* right);
  std::tuple<peg::Value, parser::ast::TarnelTypeNodeWithSchema*>
  createIntersectionExpression(parser::ast::TarnelTypeNodeWithSchema* left,
                               parser::ast::TarnelTypeNodeWithSchema* right);
  // The node with its "<~" schema set, and where it starts.
  std::tuple<peg::Value, parser::ast::TarnelTypeNodeWithSchema*>
  createMetadataTypeExpression(parser::ast::TarnelTypeNodeWithSchema* node, parser::ast::SchemaNode* schema);
  // Refuses a second schema after a parenthesised type (RedefiningSchemaException), else
  // injectSchemaToTarnelType.
  parser::ast::TarnelTypeNodeWithSchema*
  checkSchemaDuplicatedDefinition(parser::ast::TarnelTypeNodeWithSchema* node,
                                  std::optional<parser::ast::SchemaNode*> schema);
  // Sets the node's schema when one is given; returns the node.
  parser::ast::TarnelTypeNodeWithSchema*
  injectSchemaToTarnelType(parser::ast::TarnelTypeNodeWithSchema* node,
                           std::optional<parser::ast::SchemaNode*> schema);
  // The union and the intersection that the last "|" and "&" steps built. The next step of the
  // same chain appends its operand to that node's list instead of copying the list into a new
  // node, so a chain of n operands costs one node and linear time and memory; a union of
  // intersections keeps its union chain across the intersections between its steps.
  parser::ast::TarnelTypeNodeWithSchema* lastUnion_ = nullptr;
  parser::ast::TarnelTypeNodeWithSchema* lastIntersection_ = nullptr;

  // -------------------------------------------------------------------------------------------
  // Type references, field selectors, literal types, the dynamic return type and declared type
  // names (structure/TypeReferences.cpp).
  // -------------------------------------------------------------------------------------------
  bool typeReferenceSelectorLiteral();
  // Name [<T, ...>] [schema]; an argument list that does not close is left to the caller.
  bool typeReferenceLiteral();
  bool typeFieldSelectors();
  // "." fieldName [schema], wrapping the type on top of the stack.
  bool typeFieldSelector();
  // Outside the tracing form: the ".name" steps of a chain taken without their rules where no
  // schema follows the name (false, having read nothing, where the rule must run).
  bool plainTypeFieldSelectors();
  bool plainTypeFieldStep(parser::ast::TarnelTypeNode*& chain);
  // A string, boolean or number used as a type, [schema].
  bool literalType();
  // "?" as the result type of a `fun` declaration.
  bool dynamicReturnTypeExpression();
  bool typeDeclaration();

  parser::ast::TypeReferenceNode*
  createTypeReferenceNode(parser::ast::NameIdentifier* name,
                          std::optional<std::vector<parser::ast::TarnelTypeNode*>> typeArguments,
                          std::optional<parser::ast::SchemaNode*> schema);
  std::tuple<peg::Value, parser::ast::TarnelTypeNodeWithSchema*>
  createTypeReferenceSelectorNode(parser::ast::TarnelTypeNode* selectedFrom, peg::Value start,
                                  parser::ast::NameNode* fieldName,
                                  std::optional<parser::ast::SchemaNode*> schema);
  parser::ast::LiteralTypeNode* createLiteralType(parser::ast::AstNode* literal,
                                                  std::optional<parser::ast::SchemaNode*> schema);
  parser::ast::TarnelTypeNode* createDynamicReturnType();

  // -------------------------------------------------------------------------------------------
  // Object types (structure/ObjectTypes.cpp): {a: T}, closed {| |}, ordered {- -}, both {-| |-};
  // keys by name (prefix, quoted, or the any-name "_") with attribute types, or "(TypeName)";
  // "*" repeated and "?" optional. No recovery: a mismatch fails the object type.
  // -------------------------------------------------------------------------------------------
  bool objectTypeExpression();
  bool simpleObject();
  bool exactObject();
  bool orderedObject();
  bool keyValuePairType();
  bool keyType();
  bool nameValueType();
  bool anyNameType();
  bool nameWithPrefix();
  // A quoted name, pushed as the text between the quotes as written (backslashes kept).
  bool namedString();
  bool doubleQuotedNamedString();
  bool singleQuotedNamedString();
  // A backslash and the quote, both kept (display names doubleQuoteEscapedChar and
  // singleQuoteEscapedChar; the string literals have rules of those names too).
  bool doubleQuoteEscapedNameChar();
  bool singleQuoteEscapedNameChar();

  parser::ast::ObjectTypeNode* createSimpleObjectType(std::vector<parser::ast::TarnelTypeNode*> properties);
  parser::ast::ObjectTypeNode* markCloseObject(parser::ast::ObjectTypeNode* node);
  parser::ast::ObjectTypeNode* markOrderedObject(parser::ast::ObjectTypeNode* node);
  parser::ast::KeyValueTypeNode* createKeyValuePairType(parser::ast::TarnelTypeNode* key,
                                                        std::optional<bool> repeated,
                                                        std::optional<bool> optional,
                                                        parser::ast::TarnelTypeNode* value);
  parser::ast::KeyTypeNode* createKeyType(parser::ast::NameTypeNode* name,
                                          std::optional<std::vector<parser::ast::TarnelTypeNode*>> attrs);
  parser::ast::NameValueTypeNode* createNameValueType(parser::ast::NameTypeNode* name,
                                                      std::optional<bool> optional,
                                                      parser::ast::TarnelTypeNode* value);
  parser::ast::NameTypeNode* createAnyName();
  parser::ast::NameTypeNode* createNameWithPrefix(std::optional<parser::ast::NamespaceNode*> ns,
                                                  utils::TextView name);

  // -------------------------------------------------------------------------------------------
  // Function types, type parameters and type arguments (structure/FunctionTypes.cpp). None of
  // these rules recovers or cuts, except the placeholder of a missing type argument.
  // -------------------------------------------------------------------------------------------
  // (a: A, B, c?: C) -> R [schema]
  bool functionType();
  bool functionTypeParameter();
  // Two values: the optional name and whether "?" followed it; never fails.
  bool functionTypeParameterName();
  // <T, U <: Bound>, directly at the cursor.
  bool typeParametersList();
  bool typeParameterType();
  // [ws] <A, B> of a call; a missing argument becomes a placeholder.
  bool typeParameterApplicationList();

  parser::ast::FunctionTypeNode* createFunctionType(std::vector<parser::ast::FunctionParameterTypeNode*> args,
                                                    parser::ast::TarnelTypeNode* returnType,
                                                    std::optional<parser::ast::SchemaNode*> schema);
  parser::ast::FunctionParameterTypeNode*
  createFunctionParameterTypeNode(std::optional<parser::ast::NameIdentifier*> name, bool optional,
                                  parser::ast::TarnelTypeNode* valueType);
  parser::ast::TypeParameterNode* createTypeParameter(parser::ast::NameIdentifier* name,
                                                      std::optional<parser::ast::TarnelTypeNode*> base);
  parser::ast::TypeParametersListNode*
  createTypeParameterList(std::vector<parser::ast::TypeParameterNode*> typeParameters);
  parser::ast::TypeParametersApplicationListNode*
  createTypeParameterApplicationList(std::vector<parser::ast::TarnelTypeNode*> typeParameters);

  // -------------------------------------------------------------------------------------------
  // Schema literals (structure/Schemas.cpp): {name: value, "name": value, (name: value) if (c)}.
  // Once "{" is read the schema must close, or the parse ends.
  // -------------------------------------------------------------------------------------------
  bool schema();
  bool property();
  bool conditionalProperty();
  // ":" and an expression, or a placeholder for either; never fails.
  bool propertyValue();

  parser::ast::SchemaPropertyNode* createPropertyNode(parser::ast::AstNode* name,
                                                      parser::ast::AstNode* value);
  parser::ast::SchemaPropertyNode* createConditionalPropertyNode(parser::ast::AstNode* name,
                                                                 parser::ast::AstNode* value,
                                                                 parser::ast::AstNode* condition);
  parser::ast::SchemaNode* createSchemaNode(std::vector<parser::ast::SchemaPropertyNode*> properties);

  // ===========================================================================================
  // Structures (structure/): field names and if conditions, objects, arrays, key attributes,
  // namespace prefixes and the ns directive.
  // ===========================================================================================
  // A located NameNode: optional prefix, then a name, a quoted string or an invalid name.
  bool fieldName();
  // fieldName outside the tracing form, at a letter: a plain name is read in one scan (false where
  // the rule must run).
  bool plainFieldName();
  // "(" condition ")": the condition expression (or its placeholder).
  bool ifCondition();
  parser::ast::AstNode* createNameNode(std::optional<parser::ast::NamespaceNode*> ns,
                                       parser::ast::AstNode* name);

  // Object literals.
  bool multipleKeyValuePairObj();
  bool emptyObject();
  bool objectExpressions();
  bool objectElement();
  bool objectElements();
  bool staticKeyValuePair();
  bool bracedKeyValuePair();
  bool keyValuePair(bool valueThroughMemo);
  bool key();
  bool objectKVExpression();
  bool objectExpansion();
  bool dynamicKeyValuePair();
  bool dynamicKeyExpr();
  bool conditionalKeyValuePair();
  bool headTailObject();
  bool singleKeyValuePairObj();
  bool mayStartBraceLessPair(int32_t& lookedAt);
  // The value on top of the stack is a pair without condition.
  bool isSimpleKvp() const;
  parser::ast::AstNode* createKeyNode(std::optional<parser::ast::NamespaceNode*> ns,
                                      parser::ast::AstNode* name,
                                      std::optional<parser::ast::AstNode*> attributes);
  parser::ast::AstNode* createKeyValuePairNode(parser::ast::AstNode* key, parser::ast::AstNode* value);
  parser::ast::AstNode* createDynamicKeyNode(parser::ast::AstNode* expression,
                                             std::optional<parser::ast::AstNode*> attributes);
  parser::ast::AstNode* createConditionalKeyValuePairNode(parser::ast::AstNode* key,
                                                          parser::ast::AstNode* value,
                                                          parser::ast::AstNode* condition);
  parser::ast::AstNode* createConditionalKeyValuePair(parser::ast::AstNode* object,
                                                      parser::ast::AstNode* condition);
  parser::ast::AstNode* createEmptyObjectNode();
  parser::ast::AstNode* createObjectNode(parser::ast::AstNode* first,
                                         std::optional<std::vector<parser::ast::AstNode*>> rest,
                                         bool trailingComma);
  parser::ast::AstNode* createHeadTailObjectNode(parser::ast::AstNode* pair, parser::ast::AstNode* tail);
  parser::ast::AstNode* createSingleKeyValueObjectNode(parser::ast::AstNode* pair);

  // Array literals (their node actions belong to the array rule file).
  bool array();
  bool emptyArray();
  bool arrayExpression();
  bool tailArray();
  bool arrayElements();
  bool conditionalArrayElement();

  // Key attributes.
  bool attributes();
  bool emptyAttributes();
  bool fullAttributes();
  bool attribute();
  bool conditionalAttribute();
  bool attributeName();
  bool dynamicAttributeName();
  std::optional<parser::ast::AstNode*> createAttributesNode(std::vector<parser::ast::AstNode*> items);
  parser::ast::AstNode* createNameValuePairNode(parser::ast::AstNode* key, parser::ast::AstNode* value);
  parser::ast::AstNode* createConditionalNameValuePairNode(parser::ast::AstNode* key,
                                                           parser::ast::AstNode* value,
                                                           parser::ast::AstNode* condition);
  parser::ast::AstNode* createDynamicNameNode(parser::ast::AstNode* expression);

  // Namespace prefixes ("namespace" is a word of C++, hence namespacePrefix) and the ns directive.
  bool namespacePrefix();
  bool noNamespace();
  bool declaredNamespace();
  bool namespaceDirective();
  std::optional<parser::ast::NamespaceNode*> createNamespaceNode(parser::ast::NameIdentifier* prefix);
  parser::ast::AstNode* createNamespaceDirective(std::vector<parser::ast::AstNode*> annotations,
                                                 parser::ast::NameIdentifier* prefix,
                                                 parser::ast::AstNode* uri);

  // ===========================================================================================
  // Documents: the script and module start rules (Documents.cpp), header directives
  // (Directives*.cpp), annotations (Annotations.cpp), match patterns (Patterns.cpp), update
  // bodies (Updates.cpp) and the attachment of the recorded comments (CommentAttachment.cpp).
  // ===========================================================================================

  // -------------------------------------------------------------------------------------------
  // Start rules (Documents.cpp). Both first fix documentSyntaxVersion by a look-ahead, and both
  // end at the end of the input. The do block reuses fullHeader and content.
  // -------------------------------------------------------------------------------------------
  // A script: an optional header, "---", one body expression. Pushes a located DocumentNode.
  bool document();
  // A module: one or more directives and nothing else. Pushes a located ModuleNode.
  bool module();
  bool moduleDefinition();
  bool mappingWithHeader();
  bool mappingNoHeader();
  // One or more directives as a located HeaderNode (from before the leading white space to after
  // the white space that follows the last directive).
  bool fullHeader();
  // [start, end, node] -> [node] located from start to end.
  bool injectPosition2();
  // A body expression, or the missing-body placeholder; never fails.
  bool content();

  parser::ast::DocumentNode* createDocumentNode(parser::ast::HeaderNode* header, parser::ast::AstNode* body);
  // The header and, below it, its end position (for injectPosition2).
  std::tuple<peg::Value, parser::ast::HeaderNode*>
  createHeaderNode(std::vector<parser::ast::DirectiveNode*> directives, peg::Value end);
  parser::ast::ModuleNode* createModule(std::vector<parser::ast::DirectiveNode*> directives);

  // -------------------------------------------------------------------------------------------
  // The directive frame and the version directive (Directives.cpp).
  // -------------------------------------------------------------------------------------------
  // directive (ws directive)*, as a list; the white space after the last one stays unread.
  bool directives();
  // Annotations, then one directive chosen by its first character; the directive gets the
  // annotations and the location from its first annotation on.
  bool directive();
  bool directiveSwitch();
  // Look-ahead of the start rules: reads a leading version directive (or takes 2.0) into
  // documentSyntaxVersion; leaves nothing on the value stack.
  bool setSyntaxVersion();
  bool versionDirective();
  bool versionMajor();
  bool versionMinor();

  parser::ast::VersionMajor* createVersionMajorNode(utils::TextView text);
  parser::ast::VersionMinor* createVersionMinorNode(utils::TextView text);
  // A VersionDirective when the mark and the separator were written whole, else an
  // ErrorDirectiveNode of the error nodes among the four parts.
  parser::ast::DirectiveNode* createVersionDirective(std::optional<parser::ast::AstNode*> nameError,
                                                     parser::ast::VersionMajor* major,
                                                     std::optional<parser::ast::AstNode*> separatorError,
                                                     parser::ast::VersionMinor* minor);

  // -------------------------------------------------------------------------------------------
  // Input and output directives, their formats and options (DirectivesInputOutput.cpp).
  // -------------------------------------------------------------------------------------------
  bool inputDirective();
  bool outputDirective();
  bool contentType();
  bool dataFormat();
  // The MIME text (type "/" subtype, then "-+._"-separated letters and digits); pushes it.
  bool mime();
  // Letters and digits; pushes them.
  bool id();
  // option (, option)* [,]: pushes the list.
  bool options();
  bool option();
  bool optionName();
  // An option's value: a literal, or the missing-value placeholder (display name "value").
  bool optionValue();

  parser::ast::AstNode*
  createInputDirective(parser::ast::NameIdentifier* name, std::optional<parser::ast::AstNode*> type,
                       std::optional<parser::ast::AstNode*> format,
                       std::optional<std::vector<parser::ast::DirectiveOption*>> options);
  parser::ast::AstNode*
  createOutputDirective(std::optional<parser::ast::AstNode*> type, parser::ast::AstNode* format,
                        std::optional<parser::ast::AstNode*> withDataFormat,
                        std::optional<std::vector<parser::ast::DirectiveOption*>> options);
  parser::ast::AstNode* createMimeNode(utils::TextView text);
  parser::ast::AstNode* createIdNode(utils::TextView text);
  parser::ast::DirectiveOptionName* createOptionNameNode(utils::TextView text);
  parser::ast::DirectiveOption* createOptionNode(parser::ast::DirectiveOptionName* name,
                                                 parser::ast::AstNode* value);

  // -------------------------------------------------------------------------------------------
  // The declaring directives var, fun, type and annotation (DirectivesDeclarations.cpp).
  // -------------------------------------------------------------------------------------------
  bool varDirective();
  bool functionDirective();
  bool typeDirective();
  // A type, "???", or the missing-type placeholder; never fails.
  bool typeValue();
  bool annotationDirective();
  bool annotationParameters();
  bool annotationParameter();

  parser::ast::AstNode* createVarDirective(parser::ast::NameIdentifier* name,
                                           std::optional<parser::ast::AstNode*> type,
                                           parser::ast::AstNode* value);
  // A TypeDirective, or an ErrorDirectiveNode when the name or the "=" is missing.
  parser::ast::AstNode* createTypeDirective(parser::ast::NameIdentifier* name,
                                            std::optional<parser::ast::AstNode*> typeParameters,
                                            parser::ast::AstNode* value);
  parser::ast::AstNode* createFunctionDirective(parser::ast::NameIdentifier* name,
                                                parser::ast::AstNode* literal);
  parser::ast::AstNode* createAnnotationDirective(parser::ast::NameIdentifier* name,
                                                  parser::ast::AnnotationParametersNode* params);
  parser::ast::AnnotationParametersNode*
  createAnnotationParametersNode(std::optional<std::vector<parser::ast::AnnotationParameterNode*>> params);
  parser::ast::AnnotationParameterNode*
  createAnnotationParameterNode(parser::ast::NameIdentifier* name, parser::ast::AstNode* type,
                                std::optional<parser::ast::AstNode*> defaultValue);

  // -------------------------------------------------------------------------------------------
  // The import directive (DirectivesImport.cpp): names from a module, "*" from a module, a module
  // alone, a module under an alias.
  // -------------------------------------------------------------------------------------------
  bool importDirective();
  bool importWithSubElements();
  bool importedElements();
  bool importedElement();
  bool startImport();
  bool importedModuleNoAlias();
  bool importModuleOnly();
  bool importModule();

  parser::ast::AstNode* createImportWithSubElementsDirective(parser::ast::ImportedElements* elements,
                                                             parser::ast::ImportedElement* module);
  parser::ast::AstNode* createImportModuleDirective(parser::ast::ImportedElement* module);
  parser::ast::ImportedElements* createImportedElements(std::vector<parser::ast::ImportedElement*> elements);
  parser::ast::ImportedElement* createImportedElement(parser::ast::NameIdentifier* name,
                                                      std::optional<parser::ast::NameIdentifier*> alias);
  parser::ast::ImportedElement* createImportedElementNoAlias(parser::ast::NameIdentifier* name);

  // -------------------------------------------------------------------------------------------
  // Annotations (Annotations.cpp): @Name or @Name(arg = value, ...) before a directive or a
  // parameter.
  // -------------------------------------------------------------------------------------------
  // Zero or more annotations separated by white space; pushes their list; never fails.
  bool annotations();
  bool annotation();
  bool annotationArgs();
  bool annotationArg();

  parser::ast::AnnotationNode* createAnnotation(parser::ast::NameIdentifier* name,
                                                std::optional<parser::ast::AnnotationArgumentsNode*> args);
  parser::ast::AnnotationArgumentsNode*
  createAnnotationArgs(std::optional<std::vector<parser::ast::AnnotationArgumentNode*>> args);
  parser::ast::AnnotationArgumentNode* createAnnotationArg(parser::ast::NameIdentifier* name,
                                                           parser::ast::AstNode* value);
  // Sets the annotations as the directive's code annotations; returns the directive.
  parser::ast::DirectiveNode* injectAnnotations(std::vector<parser::ast::AnnotationNode*> annotations,
                                                parser::ast::DirectiveNode* directive);

  // -------------------------------------------------------------------------------------------
  // Match patterns (Patterns.cpp): the braces after "match" with their cases.
  // -------------------------------------------------------------------------------------------
  // "{" cases "}": pushes a located PatternExpressionsNode; fails without "{"; a recursive entry.
  bool patterns();
  bool pattern();
  bool regexPattern();
  bool namedRegexPattern();
  bool typePattern();
  bool namedTypePattern();
  bool literalPattern();
  bool namedLiteralPattern();
  bool namedExpressionPattern();
  bool deconstructPattern();
  bool emptyArrayPattern();
  bool deconstructArrayPattern();
  bool emptyObjectPattern();
  bool deconstructObjectPattern();
  bool defaultPattern();

  parser::ast::PatternExpressionsNode*
  createPatternsNode(std::optional<std::vector<parser::ast::PatternExpressionNode*>> patterns);

  // -------------------------------------------------------------------------------------------
  // Update bodies (Updates.cpp): the braces after "update" with their cases.
  // -------------------------------------------------------------------------------------------
  // "{" cases "}": pushes a located UpdateExpressionsNode; fails without "{" and a first case; a
  // recursive entry.
  bool updateExpressions();
  bool updateExpr();
  // Two names: the value's, then the index's (injected "$" and "$$" where none is written).
  bool updateArg();
  // One step of the path, chosen by "." or "["; the steps nest to the right.
  bool updateSelectorExpression();
  bool propertyUpdateSelector();
  bool attributeNameUpdaterSelector();
  bool multiFieldNameUpdaterSelector();
  bool fieldNameUpdaterSelector();
  bool arrayIndexSelector();

  parser::ast::UpdateExpressionsNode*
  createUpdateExpressions(std::vector<parser::ast::UpdateExpressionNode*> cases);
  parser::ast::UpdateExpressionNode* createUpdateExpression(parser::ast::NameIdentifier* name,
                                                            parser::ast::NameIdentifier* indexId,
                                                            parser::ast::AstNode* selector,
                                                            std::optional<bool> forceCreate,
                                                            std::optional<parser::ast::AstNode*> condition,
                                                            parser::ast::AstNode* updateExpression);

  // -------------------------------------------------------------------------------------------
  // Comment attachment (CommentAttachment.cpp).
  // -------------------------------------------------------------------------------------------
  // Hands every recorded comment to one node of the tree under `root` (the root at worst) and
  // empties _comments; returns `root`. Comments are taken in the order of their offsets.
  parser::ast::AstNode* assignCommentNodes(parser::ast::AstNode* root);

 protected:
  // Each run starts without recorded comments and without a chain node: both point into the
  // arena of an earlier run.
  void startRun() override;
};

} // namespace korvane::grammar

// The short cuts of plain parses: names, qualified names and white space read by one scan, and
// parts skipped where they cannot start. Each reader leaves exactly what its rule expression
// leaves (the outcome, the cursor, the value stack, the string builder and the recorded
// comments), and whole documents parse to the same trees and errors with and without them.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "FuzzCorpus.h"
#include "GrammarHarness.h"
#include "TreeText.h"
#include "grammar/GrammarRules.h"
#include "parser/annotation/Marks.h"
#include "parser/ast/CommentNode.h"
#include "peg/ErrorFormatter.h"
#include "sdk/ModuleSources.h"

namespace korvane::test {
namespace {

using grammar::Grammar;
using namespace peg;

struct Outcome {
  RuleRun run;
  std::string sb;
  std::map<int32_t, std::string> comments;
};

Outcome runWith(const char* source, const std::function<bool(Grammar&)>& rule) {
  GrammarHarness h(source);
  h.grammar().sb() = u"stale";
  Outcome out;
  out.run = h.run(rule);
  out.sb = u8(h.grammar().sb());
  for (const auto& [offset, comment] : h.grammar()._comments)
    out.comments[offset] = u8(comment->text) + "/" + std::to_string(static_cast<int>(comment->commentType));
  return out;
}

void expectSame(const char* source, const Outcome& fast, const Outcome& expression) {
  EXPECT_EQ(fast.run.matched, expression.run.matched) << source;
  EXPECT_EQ(fast.run.cursor, expression.run.cursor) << source;
  EXPECT_EQ(fast.run.stack, expression.run.stack) << source;
  EXPECT_EQ(fast.sb, expression.sb) << source;
  EXPECT_EQ(fast.comments, expression.comments) << source;
}

#define RULE(name)                                                                                           \
  dsl::Call<&Grammar::name> {                                                                                \
    {}, KORVANE_PEG_UTEXT_(#name)                                                                            \
  }

const char* const kNameTexts[] = {
    "abc1_x",  "a",        "Z9",    "if",    "iff",       "ifx y",     "null",    "nullable", "default",
    "private", "privates", "async", "as",    "a\xC3\xA9", "_a",        "1a",      "",         " a",
    "++",      "++x",      "+++",   "+x",    "+",         "--",        "--1",     "---",      "-",
    "-x",      "a!b",      "a!",    "a!1",   "if!a",      "m!a::b",    "a::b::c", "a::",      "a::if",
    "a :: b",  "a:b",      "a:",    "if::a", "x!=y",      "payload.a", "a\x01",   "abc def",
};

// The scans test names and blanks without the classes; they must take the classes' characters,
// every UTF-16 code unit included.
TEST(PlainShortCuts, ScanTestsTakeTheClassesCharacters) {
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    const auto u = static_cast<char16_t>(c);
    EXPECT_EQ(Grammar::isNameStart(u), Grammar::ValidStartName.apply(u)) << c;
    EXPECT_EQ(Grammar::isNameChar(u), Grammar::ValidNameChar.apply(u)) << c;
    EXPECT_EQ(Grammar::isBlank(u), Grammar::whiteSpaceOrNewLineChar.apply(u)) << c;
  }
}

TEST(PlainShortCuts, NameReadsWhatTheNameExpressionReads) {
  for (const char* source : kNameTexts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.validName(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      return g.rule(u"Name Identifier",
                    seq(RULE(validNameStartText), RULE(validNameTest), RULE(notAKeyword)));
    });
    expectSame(source, fast, expression);
  }
}

TEST(PlainShortCuts, QualifiedNameReadsWhatItsExpressionReads) {
  for (const char* source : kNameTexts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.fullQualifiedName(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      return g.rule(u"fullQualifiedName",
                    seq(RULE(loader), RULE(fullQualifiedNamePrefix), RULE(nameIdentifier)));
    });
    expectSame(source, fast, expression);
  }
}

TEST(PlainShortCuts, WhiteSpaceReadsWhatItsExpressionReads) {
  const char* const texts[] = {
      "",           "x",
      " \t\f\r\nx", "  /* a */ /** b\n * c */\n// d\nx",
      "/",          "/x",
      " / x",       "//",
      "// open",    "/*",
      "/* open",    "/**",
      "/**/",       " /* a *//* b */x",
      "\vx",        "\xC2\xA0x",
      "  \n  ",     "/* a */ /",
  };
  for (const char* source : texts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.ws(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      return g.rule(u"ws", quiet(zeroOrMore(firstOf(RULE(comment), cls(g.whiteSpaceOrNewLineChar)))));
    });
    expectSame(source, fast, expression);
  }
}

TEST(PlainShortCuts, ForcedWhiteSpaceReadsWhatItsExpressionReads) {
  // Blanks with and without the comments that may follow each of them (line by line, closed or
  // not, and a '/' that starts none), and texts with no blank first; fws alone and in the words
  // that end with it or without it.
  const char* const texts[] = {"",
                               "x",
                               " x",
                               " \t\f\r\nx",
                               " /* a */ x",
                               " // a\n b",
                               " /* a */\n/* b */ x",
                               " /",
                               " /x",
                               " /* open",
                               "/* a */ x",
                               "\xC2\xA0x",
                               " \n// a\n\n b",
                               " /** d */\nx",
                               "\vx",
                               " with x",
                               "  \n  ",
                               " /* a */ with /* b */ x"};
  for (const char* source : texts) {
    const Outcome fast = runWith(source, [](Grammar& g) { return g.fws(); });
    const Outcome expression = runWith(source, [](Grammar& g) {
      return g.rule(u"fws", quiet(oneOrMore(seq(cls(g.whiteSpaceOrNewLineChar), optional(RULE(fcomments))))));
    });
    expectSame(source, fast, expression);
  }
  for (const char* word : {"and", "or", "default", "not", "else"}) {
    for (const char* after : {"", " x", "x", "  // c\n x", " /* c */x", "/* c */ x", "\n\tx"}) {
      const std::string source = std::string(word) + after;
      for (bool (Grammar::*keyword)() : {&Grammar::andKeyword, &Grammar::orKeyword, &Grammar::defaultKeyword,
                                         &Grammar::notKeyword, &Grammar::elseKeyword}) {
        const Outcome fast = runWith(source.c_str(), [&](Grammar& g) { return (g.*keyword)(); });
        const Outcome expression = runWith(source.c_str(), [&](Grammar& g) {
          peg::ParserLimits limits = g.limits();
          limits.plainShortCuts = false;
          g.setLimits(limits);
          return (g.*keyword)();
        });
        expectSame(source.c_str(), fast, expression);
      }
    }
  }
}

TEST(PlainShortCuts, StringRunsReadWhatTheirExpressionsRead) {
  // The run ends at the quote, a '$' or the end; escapes, failed escapes and U+FFFF inside it.
  const char* const texts[] = {
      "abc\"",
      "abc'",
      "a b$c\"",
      "a\\\"b\"",
      "\\u0041x'",
      "a\\qb\"",
      "\\",
      "x\\",
      "a\\",
      "\"",
      "'",
      "$x",
      "",
      "x\xEF\xBF\xBFy\"",
      "a\\$b'",
      "ab\\'c'",
      "\\\\\\\"tail\"",
  };
  struct Entry {
    const char* name;
    bool (Grammar::*rule)();
  };
  const Entry entries[] = {{"doubleQuoteStringSegment", &Grammar::doubleQuoteStringSegment},
                           {"singleQuoteStringSegment", &Grammar::singleQuoteStringSegment},
                           {"string", &Grammar::string}};
  for (const Entry& entry : entries) {
    for (const char* text : texts) {
      for (const std::string& source :
           {std::string(text), "\"" + std::string(text), "'" + std::string(text)}) {
        const Outcome fast = runWith(source.c_str(), [&](Grammar& g) { return (g.*entry.rule)(); });
        const Outcome expression = runWith(source.c_str(), [&](Grammar& g) {
          peg::ParserLimits limits = g.limits();
          limits.plainShortCuts = false;
          g.setLimits(limits);
          return (g.*entry.rule)();
        });
        SCOPED_TRACE(entry.name);
        expectSame(source.c_str(), fast, expression);
      }
    }
  }
}

// Runs each rule over each text with and without short cuts: the outcome and the recorded
// comments agree, and after a match the cursor and the value stack (after a mismatch the caller
// backtracks; the string builder is scratch space that the name readers use differently).
struct RuleEntry {
  const char* name;
  bool (Grammar::*rule)();
};

void expectAlikeWithoutShortCuts(std::initializer_list<RuleEntry> entries,
                                 std::initializer_list<const char*> texts) {
  for (const RuleEntry& entry : entries) {
    for (const char* source : texts) {
      const Outcome fast = runWith(source, [&](Grammar& g) { return (g.*entry.rule)(); });
      const Outcome expression = runWith(source, [&](Grammar& g) {
        peg::ParserLimits limits = g.limits();
        limits.plainShortCuts = false;
        g.setLimits(limits);
        return (g.*entry.rule)();
      });
      SCOPED_TRACE(entry.name);
      EXPECT_EQ(fast.run.matched, expression.run.matched) << source;
      EXPECT_EQ(fast.run.cut, expression.run.cut) << source;
      EXPECT_EQ(fast.comments, expression.comments) << source;
      if (!expression.run.matched)
        continue;
      EXPECT_EQ(fast.run.cursor, expression.run.cursor) << source;
      EXPECT_EQ(fast.run.stack, expression.run.stack) << source;
    }
  }
}

TEST(PlainShortCuts, OperatorLevelsReadWhatTheirExpressionsRead) {
  // Operands with and without operators after them, the operators of every level after an
  // operand of each other level, comments and line breaks before an operator, and texts where a
  // level's operator character starts something else.
  expectAlikeWithoutShortCuts(
      {{"expr", &Grammar::expr},
       {"highLevelExpr", &Grammar::highLevelExpr},
       {"booleanOrExpr", &Grammar::booleanOrExpr},
       {"booleanAndExpr", &Grammar::booleanAndExpr},
       {"equalityExpr", &Grammar::equalityExpr},
       {"relationalExpr", &Grammar::relationalExpr},
       {"additiveExpr", &Grammar::additiveExpr},
       {"multiplicativeExpr", &Grammar::multiplicativeExpr},
       {"coerceExpr", &Grammar::coerceExpr}},
      {"a", "a ", "a\n, b", "a)", "", "a + b * c", "a * b + c", "a as String + 1 == b and c or d default e",
       "a or b and c == d < e + f * g as String", "!a + -b", "-a * 2", "a /* c */ + b", "a // d\n or b",
       "a\n  and b", "a + ", "a ==", "a is String", "a f b", "a ++ b", "a -- b", "a $ b", "a <~ {x: 1} + b",
       "a default b match { case x -> x }", "a update { case .x -> 1 } or b", "(a + b) * c",
       "a.b[0] + f(1) - g(2)", "1 + 2 - 3 >> 4 << 5", "a / / b", "a // b", "a ~= b != c",
       "a >= b <= c > d < e", "x if y", "a orb", "a andb", "a  asx", "a\tor\fb", "not a or b",
       "if (a) b else c + d", "a * /* x */", "a + b /", "a /* c */ /* d */ or b", "a /**/ + b",
       "a /** e */ * b", "a // x",
       // Word operators read in part, whole or as the start of a name; a
       // reserved word or a name after an operand, with '!' or ':' after it.
       "a a", "a an b", "a and", "a andy b", "a o", "a ori", "a i b", "a isx", "a in b", "a is", "a as",
       "a ask b", "a + b as", "a == b and c isx", "a else b", "a else! b", "a else: b", "a elsewhere b",
       "a null", "a true b", "a if b", "a d b", "a de", "a m", "a u b", "a\xC3\xA9 b", "a == b else c",
       "a + b\n else c", "a * b not c", "a < b in c",
       // Prefix forms, and names that start like their words.
       "no", "not", "not a", "nota + 1", "note.x", "us + 1", "using", "usin(1)", "unles", "unless",
       "upper(a) == b", "i", "items[0] + 1", "iff", "d", "do", "done.x", "default", "??", "-", "!", "!a.b"});
}

TEST(PlainShortCuts, LambdasAndBraceLessPairsAreTriedWhereTheyMayStart) {
  // Parameter lists of every form, parenthesised texts that are none, and the keys of brace-less
  // pairs followed by comments of every kind, closed or not.
  expectAlikeWithoutShortCuts({{"lambdaLiteral", &Grammar::lambdaLiteral},
                               {"singleKeyValuePairObj", &Grammar::singleKeyValuePairObj},
                               {"value", &Grammar::value}},
                              {"(x) -> x",
                               "(x, y) -> x",
                               "(x: Number) -> x",
                               "(x = 1) -> x",
                               "(x == 1)",
                               "(@A x) -> x",
                               "() -> 1",
                               "(,) -> 1",
                               "( x ) -> x",
                               "(/* c */ x) -> x",
                               "(x /* c */) -> x",
                               "(++) -> 1",
                               "(--, x) -> 1",
                               "(a.b)",
                               "(a + b)",
                               "(1)",
                               "(\"s\")",
                               "(if (a) b else c)",
                               "(a b)",
                               "(",
                               "( ",
                               "(a",
                               "(a ",
                               "(\xC3\xA9) -> 1",
                               "(x\xC3\xA9) -> 1",
                               "(a) if b",
                               "(a: 1) if b",
                               "(a): 2",
                               "(x)\n-> x",
                               "<T>(x: T) -> x",
                               " (x) -> x",
                               "a: 1",
                               "a /* c */: 1",
                               "a // c\n: 1",
                               "a /* c */ b",
                               "0 /* c */, 1",
                               "a /**/ : 1",
                               "a /**/ x /* y */: 1",
                               "a /** d */ : 1",
                               "a / b",
                               "a /",
                               "a /* open",
                               "a /** open",
                               "a // c",
                               "a #b: 1",
                               "a /* c */ # b: 1",
                               "\"k\" /* c */: 1",
                               "a @(x: 1): 2",
                               "a /* c */ @(x: 1): 2",
                               "a /* c */ /* d */ : 1",
                               "a /*/ : 1 */ : 2",
                               "a /* c */ / b",
                               "a // c\n/* d */ # e: 1",
                               "0 /* c */",
                               "a /* c */ /* open",
                               "\"k\" // c\n",
                               "1 /* c */ @(x: 1): 2"});
}

TEST(PlainShortCuts, VariablesFieldNamesNumbersAndStringsReadWhatTheirRulesRead) {
  // Plain names, reserved words, names with a loader, a prefix or a namespace after them, names
  // that end at blanks or comments, numbers with and without their fraction or exponent, and
  // quoted literals of one plain run and of other forms.
  expectAlikeWithoutShortCuts({{"variable", &Grammar::variable},
                               {"fieldName", &Grammar::fieldName},
                               {"number", &Grammar::number},
                               {"string", &Grammar::string},
                               {"value", &Grammar::value}},
                              {"abc",       "a1_b )",   "if",        "iff",   "true",    "null",
                               "default",   "a!b",      "a!=b",      "a!",    "a::b",    "a::",
                               "a:b",       "a :: b",   "a\xC3\xA9", "a#b",   "a #b",    "a /* c */ #b",
                               "a\n# b",    "a / b",    "a /",       "a/",    "x)",      "A$",
                               "",          "$x",       "abc.d",     "\"q\"", "p#a",     "a  x",
                               "a#",        "\xC3\xA9", "0",         "1",     "12",      "007",
                               "-1",        "-",        "-x",        "1.5",   "1.",      "1.x",
                               "1e5",       "1E+5",     "1e",        "1e+",   "1e-x",    "1.5e-3",
                               "12.34.5",   "1ex",      "-0.5E2,",   "9 ",    "1/2",     "0x1",
                               "\"a b\".c", "'x'",      "\"\"",      "''",    "\"a$b\"", "\"a\\\"b\"",
                               "\"open",    "'a\"b'",   "\"a'b\" x"});
}

TEST(PlainShortCuts, DatesAndTimesReadWhatTheirRulesRead) {
  // Dates and times of the one-scan form, fields at and past their bounds, and the other forms.
  expectAlikeWithoutShortCuts({{"anyDateLiteral", &Grammar::anyDateLiteral},
                               {"literal", &Grammar::literal},
                               {"value", &Grammar::value}},
                              {"|2024-01-08|",
                               "|2024-13-08|",
                               "|2024-59-31|",
                               "|2024-60-01|",
                               "|2024-01-32|",
                               "|2024-01-00|",
                               "|2024-01-30|",
                               "|2024-01-40|",
                               "|2024-00-09|",
                               "|2024-01-08",
                               "|2024-01-8|",
                               "|2024-1-08|",
                               "|2024-01-08T10:15:00|",
                               "|2024-01-08Z|",
                               "|2024-001|",
                               "|2024-W01|",
                               "|+12345-01-01|",
                               "|10:15:00|",
                               "|00:00:00|",
                               "|24:00:00|",
                               "|25:00:00|",
                               "|19:59:60|",
                               "|10:15:61|",
                               "|10:60:00|",
                               "|10:15:70|",
                               "|10:15:00.5|",
                               "|10:15|",
                               "|10:15:00Z|",
                               "|10:15:00+01:00|",
                               "|10:15:00",
                               "|1:15:00|",
                               "|P1D|",
                               "|Z|",
                               "|2024-01-08| .x",
                               "|10:15:00|.x",
                               "|2024-01-08 |",
                               "|"});
}

TEST(PlainShortCuts, ValueSuffixesReadWhatTheirRulesRead) {
  // A value followed by blanks, comments, the end, or a call suffix or a selector after blanks.
  expectAlikeWithoutShortCuts({{"value", &Grammar::value}, {"unaryExpr", &Grammar::unaryExpr}},
                              {"a",          "a ",       "a  , b",        "a\n)",      "a /* c */ .b",
                               "a // c\n.b", "a /",      "a / b",         "a (1)",     "a <String>(1)",
                               "a\t.b",      "a [0]",    "a\n[0]",        "a .b",      "a  ",
                               "1 .5",       "\"s\" .x", "a /* c */ (1)", "a /* open", "f (1) .b",
                               "a.b (2)",    "a. *b",    "a.*b",          "a.*@b",     "a. /* c */ *b",
                               "a.*",        "a. b",     "{a: 1}.b",      "[1].b",     "{",
                               "[",          "(a).b"});
}

// The bracket marks of a tree, in the order of a walk: the marks that the tree's text omits.
std::string bracketMarks(const parser::ast::AstNode* node) {
  if (node == nullptr)
    return "";
  std::string out = node->hasAnnotation<parser::annotation::BracketSelectorAnnotation>() ? "b" : ".";
  for (const parser::ast::AstNode* child : node->children())
    out += bracketMarks(child);
  return out;
}

// Runs value, unaryExpr and expr over each text with and without short cuts: each matches alike
// and leaves the same cursor, values, bracket marks and comments.
void expectValuesAlikeWithoutShortCuts(std::initializer_list<const char*> texts) {
  for (const RuleEntry& entry : std::initializer_list<RuleEntry>{
           {"value", &Grammar::value}, {"unaryExpr", &Grammar::unaryExpr}, {"expr", &Grammar::expr}}) {
    for (const char* source : texts) {
      std::string marks[2];
      Outcome outcome[2];
      for (int shortCuts = 0; shortCuts < 2; ++shortCuts) {
        GrammarHarness h(source);
        peg::ParserLimits limits = h.grammar().limits();
        limits.plainShortCuts = shortCuts == 1;
        h.grammar().setLimits(limits);
        outcome[shortCuts].run = h.run(entry.rule);
        for (const auto& [offset, comment] : h.grammar()._comments)
          outcome[shortCuts].comments[offset] = u8(comment->text);
        for (const peg::Value& v : outcome[shortCuts].run.values)
          if (v.kind() == peg::Value::Kind::Node && !v.isOptional())
            marks[shortCuts] += bracketMarks(v.asNode()) + "|";
      }
      SCOPED_TRACE(entry.name);
      EXPECT_EQ(outcome[1].run.matched, outcome[0].run.matched) << source;
      EXPECT_EQ(outcome[1].run.cut, outcome[0].run.cut) << source;
      EXPECT_EQ(outcome[1].comments, outcome[0].comments) << source;
      if (!outcome[0].run.matched)
        continue;
      EXPECT_EQ(outcome[1].run.cursor, outcome[0].run.cursor) << source;
      EXPECT_EQ(outcome[1].run.stack, outcome[0].run.stack) << source;
      EXPECT_EQ(marks[1], marks[0]) << source;
    }
  }
}

TEST(PlainShortCuts, SelectorStepsReadWhatTheirRulesRead) {
  // Field steps of plain names, of quoted names (plain runs and every other form) and of names the
  // rules must read (reserved words, prefixes, blanks and comments before and after the dot),
  // index steps of one number without fraction or
  // exponent and of every other index, and chains with and without their modifiers.
  expectValuesAlikeWithoutShortCuts(
      {"a.b",        "a.b.c",        "a.if",         "a.iff",      "a.b#c",        "a.b #c",
       "a.b /c",     "a.b/* c */.d", "a .b",         "a. b",       "a.\"q\"",      "a.b1_x.y2",
       "a.b!",       "a.b?",         "a.b!=c",       "a.b?.c",     "a.b ?",        "a.b !",
       "a.",         "a.1",          "a..b",         "a.*b",       "a.@b",         "a.^b",
       "a.&b",       "a.#",          "a.b(1)",       "a.b (1)",    "a.b<T>(1)",    "a.b[0]",
       "a[0]",       "a[12]",        "a[0].b",       "a[01]",      "a[1.5]",       "a[1e3]",
       "a[1.]",      "a[1]x",        "a[1 ]",        "a[ 1]",      "a[1]#",        "a[1#b]",
       "a[-1]",      "a[1",          "a[",           "a[]",        "a[1 + 2]",     "a[1][2][3]",
       "a.b[2].c!",  "a[0]?",        "a[0]!",        "a[9]  ",     "a.b // c\n.d", "a.b\n[0]",
       "a.b,",       "a[0])",        "f(a.b).c",     "a.b == c.d", "a.b.c.d.e.f",  "a.'q'",
       "a.\"q\".b",  "a.\"q$x\"",    "a.\"q\\\"r\"", "a.\"open",   "a.\"\"",       "a.\"q\"#b",
       "a.'q' == b", "a.\"$(x)\".y"});
}

TEST(PlainShortCuts, CallsReadWhatTheirRulesRead) {
  // Calls at their parenthesis with no, one and many arguments (more than a call keeps inline),
  // trailing commas, comments and line breaks before the closing parenthesis, calls left open,
  // type arguments, calls in chains and calls of calls.
  expectValuesAlikeWithoutShortCuts({"f(1)",
                                     "f()",
                                     "f( )",
                                     "f(a, b)",
                                     "f(a,)",
                                     "f(a , )",
                                     "f(a, /* c */ b)",
                                     "f(a /* c */)",
                                     "f(a // c\n)",
                                     "f(a\n)",
                                     "f(a",
                                     "f(",
                                     "f(,)",
                                     "f(a,,b)",
                                     "f (1)",
                                     "f<T>(1)",
                                     "f <T> (1)",
                                     "f(1)(2)",
                                     "f(1) (2)",
                                     "a.b(1).c",
                                     "a[0](1)",
                                     "f(a, b, c, d, e, f, g, h, i, j)",
                                     "f((1))",
                                     "f(a)!",
                                     "f(a)?",
                                     "f(a) + 1",
                                     "f(x -> x)",
                                     "f(g(h(1)), 2)",
                                     "f(a: 1)",
                                     "f(if (a) b else c)",
                                     "f(1))",
                                     "f(a b)"});
}

TEST(PlainShortCuts, WordLiteralsReadWhatTheirRulesRead) {
  // The three words alone, before the characters that may follow a value, and as the start of a
  // longer name or of none.
  expectValuesAlikeWithoutShortCuts({"true",         "false",  "null",          "true ", "false]", "null)",
                                     "true.a",       "null?",  "true == false", "trueX", "true1",  "true_",
                                     "nullable",     "falsey", "tru",           "t",     "nul",    "f",
                                     "true\xC3\xA9", "null!",  "false(1)"});
}

TEST(PlainShortCuts, PlainReferencesAndLiteralsReadWhatTheirRulesRead) {
  // A plain name, a number or a quoted text followed (right after it or past blanks) by each
  // character that starts a brace-less pair's rest, a tagged string or a comment, by the end, by a
  // suffix or an operator; reserved words, names with a loader or a prefix, names that end in
  // other characters, and quoted texts with escapes, embedded values or no closing quote.
  expectValuesAlikeWithoutShortCuts({"1",
                                     "12 ",
                                     "0.5",
                                     "1: 2",
                                     "1 : 2",
                                     "1@(x: 1): 2",
                                     "1 #a",
                                     "1`x`",
                                     "1 /* c */",
                                     "1 // c\n",
                                     "1/2",
                                     "1 .x",
                                     "1.x",
                                     "1(2)",
                                     "1 [0]",
                                     "1, 2",
                                     "1e5)",
                                     "007",
                                     "1a",
                                     "\"s\"",
                                     "'s'",
                                     "\"s\": 1",
                                     "'s' : 1",
                                     "\"s\"@(x: 1)",
                                     "\"s\"#a",
                                     "\"s\" /* c */",
                                     "\"s\"`x`",
                                     "\"s\".x",
                                     "\"s\" (1)",
                                     "\"s\" + \"t\"",
                                     "\"a\\\"b\": 1",
                                     "\"a$b\": 1",
                                     "\"$(x)\"",
                                     "\"open",
                                     "'open: 1",
                                     "\"\"",
                                     "''",
                                     "\"a'b\" x",
                                     "'a\"b'.c"});
  expectValuesAlikeWithoutShortCuts({"a",         "abc1_x",    "a ",       "a\n",
                                     "a: 1",      "a : 1",     "a\t:1",    "a@(x: 1): 2",
                                     "a @(x: 1)", "a#b: 1",    "a # b",    "a`t`",
                                     "a `t`",     "a /* c */", "a // c\n", "a/b",
                                     "a / b",     "a.b",       "a .b",     "a(1)",
                                     "a (1)",     "a<T>(1)",   "a[0]",     "a [0]",
                                     "a + b",     "a, b",      "a)",       "a]",
                                     "a}",        "a!b",       "a!=b",     "a::b",
                                     "a:",        "if",        "true",     "null",
                                     "nullx",     "private",   "privat",   "payload",
                                     "payload.x", "a\xC3\xA9", "a\x01",    "ab\xEF\xBF\xBF",
                                     "a?",        "a!",        "a ?",      "a =",
                                     "a -> 1",    "a  \n  .b", "a\n\t: 1", "Z9 @",
                                     "a_b#",      "x `",       "a :: b",   "a::"});
}

#undef RULE

// The tree (or the error, or the failure) of a document or module parse, and the comments it
// recorded.
std::string parsed(const utils::Text& text, bool module, bool shortCuts) {
  const parser::SafeStringBasedParserInput input(text);
  utils::Arena arena;
  const parser::ast::NameIdentifier resource(u"test");
  Grammar g(input, arena, &resource);
  peg::ParserLimits limits = g.limits();
  limits.plainShortCuts = shortCuts;
  g.setLimits(limits);
  const peg::ParseResult r = g.runRule(module ? &Grammar::module : &Grammar::document);
  if (r.isSyntaxError())
    return "error: " + u8(peg::ErrorFormatter().format(r.error(), input));
  if (r.isFailure())
    return "failure: " + u8(r.failure().message);
  std::string out = treeText(r.value().asNode());
  for (const auto& [offset, comment] : g._comments)
    out += "\n" + std::to_string(offset) + ": " + u8(comment->text);
  return out;
}

TEST(PlainShortCuts, DocumentsParseAlikeWithAndWithoutShortCuts) {
  std::vector<utils::Text> scripts = test::fuzzCorpusScripts();
  ASSERT_GT(scripts.size(), 500u);
  // Every form whose start a short cut looks at, each operator and prefix form once.
  const utils::Text forms = u16(
      "%zr 2.5\n---\n[a == b, a != b, a ~= b, a <= b, a >= b, a > b, a < b, a is String, a + b, a - b, a >> b,\n"
      "a << b, a * b, a / b, a as String, a or b, a and b, a default b, a match { case x if x > 1 -> x }, a match { case is String -> 1 },\n"
      "a update { case .x -> 1 }, a f b, a f<String> b, a ++ b, a -- b, a $ b, a <~ {x: 1}, -a, !a, ???,\n"
      "not a, using (x = 1) x, if (a) b else c, unless (a) b else c, do { 1 }, (x) -> x, <T>(x: T) -> x,\n"
      "(x: Number): Number -> x, f(1), f<String>(1), f <String> (1), a.b[0](1) (2), a!b, a::b, m!a::b, $.x,\n"
      "a /* c */ + b // d\n, a\n  or b, `x`, f `y`, {a: 1} , a: 1, \"k\": 2, (a): 3, (a: 1) if b, [1],\n"
      "{p#a: 1, p # b: 2, c /* x */ # d: 3, e\n#f: 4, \"q\": 5, 'r' : 6, \"s\\\"t\": 7, 'u$(a)': 8, \"v$w\": 9},\n"
      "p#a: 1, \"q\" : 2, 'r': 3, \"s\" @(x: 1): 4, \"t\", 'u', \"a\\\"b\\u0041\\n$(c)\", 'd\\'e$f',\n"
      "a.p#b, a.p /* c */ # b, a.\"q\", a.*p#b, a.@p#b, f`t\\`$(x)$y`, f `z`, [(a) if b, (c), d, (e) if (f)],\n"
      "{a: {b: 1} ~ c}, {(a): 1, (b: 2) if c, (d)}, privates, defaults, asy, nulls, -x]");
  EXPECT_EQ(parsed(forms, false, true).rfind("error: ", 0), std::string::npos) << parsed(forms, false, true);
  for (size_t k = 1; k <= 16; ++k)
    scripts.push_back(forms.substr(0, forms.size() * k / 16));
  size_t trees = 0;
  for (const utils::Text& script : scripts) {
    const size_t n = script.size();
    for (const utils::Text& variant :
         {script, script.substr(0, n / 2), script.substr(0, n / 3) + u")" + script.substr(n / 3)}) {
      const std::string fast = parsed(variant, false, true);
      EXPECT_EQ(fast, parsed(variant, false, false)) << u8(variant);
      trees += fast.rfind("error: ", 0) != 0 && fast.rfind("failure: ", 0) != 0;
    }
  }
  EXPECT_GT(trees, 300u);
  // Errors next to the names and numbers that plain parses read in one scan, and next to words
  // after an operand that start no operator or start one in part.
  for (const char* body : {"[1.x, 2]",          "[1e+, a]",
                           "[a.b c]",           "[-x, 1.]",
                           "[a!b::, c]",        "[a.p#, b]",
                           "[a.b / c d]",       "[if.x]",
                           "[a.if, 2]",         "[1 2]",
                           "[a.b.c.]",          "[f(a, 1e)]",
                           "[a ori b]",         "[a an b]",
                           "[a == b isx]",      "[a else b]",
                           "[a else: b]",       "[if (a) b elsewhere c]",
                           "[(a) and]",         "[a asx String]",
                           "[a.b or]",          "[a * b true]",
                           "[a < b i]",         "[if (a) b els c]",
                           "[nota b]",          "[usin g]",
                           "[upper(a) b]",      "[a.b (1) c]",
                           "[a /* c */ (1) d]", "[|2024-01-08|, |10:15:00|]",
                           "[|2024-01-08| x]",  "[|2024-61-01|]",
                           "[|24:60:00|]",      "[|10:15:00 |]",
                           "[|2024-01-3|]",     "[a.b[0 ] c]",
                           "[a[1]#, 2]",        "[a.b.if]",
                           "[a[01] b]",         "[a.b! c]"}) {
    const utils::Text script = u16(std::string("%zr 2.0\n---\n") + body);
    EXPECT_EQ(parsed(script, false, true), parsed(script, false, false)) << body;
  }
  for (const auto& source : sdk::embeddedModuleSources()) {
    const utils::Text text = utils::utf8ToUtf16(source.text());
    const std::string fast = parsed(text, true, true);
    EXPECT_EQ(fast.rfind("error: ", 0), std::string::npos) << source.path;
    EXPECT_EQ(fast, parsed(text, true, false)) << source.path;
  }
}

TEST(PlainShortCuts, TypeSelectionsParseAlikeWithAndWithoutShortCuts) {
  // Steps of plain names (the short cut's), then the forms its step leaves to the rule: schemas
  // after a step, prefixes, quoted names, reserved words, blanks and comments around the dot, and
  // chains inside other type expressions; the first ones must parse.
  const char* const kTypes[] = {
      "R.a",          "R.a.b.c",      "R.a_1.b2", "R<A>.b.c",        "Array<R.a.b>", "R.a | S.b & T",
      "R.a.b {m: 1}", "R.a {m: 1}.b", "R.a{}",    "R.p#a",           "R.a #b",       "R.if",
      "R.\"q\".b",    "R .a",         "R. a",     "R.a /* c */ | S", "R.a // c",     "R.a\n.b",
      "R.a.",         "R.1",          "R.a.if.b", "R.a\t{m: 1}"};
  size_t trees = 0;
  for (const char* type : kTypes) {
    const utils::Text script =
        u16(std::string("%zr 2.0\ntype X = ") + type + "\nfun f(x: " + type + ") = x\n---\n1");
    const std::string fast = parsed(script, false, true);
    EXPECT_EQ(fast, parsed(script, false, false)) << type;
    trees += fast.rfind("error: ", 0) != 0;
  }
  EXPECT_GE(trees, 8u);
}

} // namespace
} // namespace korvane::test

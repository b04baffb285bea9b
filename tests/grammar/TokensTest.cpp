// Punctuation, operator, keyword and directive-name tokens: what they read, the white space they
// take, the longer symbols they leave alone, and the display names syntax errors show.
#include "GrammarHarness.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

struct TokenCase {
  const char* rule;
  GrammarHarness::RuleFn fn;
  const char* source;
  const char* rest; // the unread input after a match; null: the rule fails
};

// Expands to two initialisers, the rule's name as text and the pointer to its member function:
// T(dot) becomes "dot", &Grammar::dot. One spelling fills both fields, which keeps the name in a
// failure message in step with the rule that ran. It works only in a braced row whose first two
// fields are these.
#define T(name) #name, &Grammar::name

// Runs each row in a harness of its own, so no row sees input or stack left by another, and checks
// the match, the unread input after a match, and the value stack.
void checkTokens(std::initializer_list<TokenCase> cases) {
  for (const TokenCase& c : cases) {
    GrammarHarness h(c.source);
    RuleRun r = h.run(c.fn);
    const std::string what = std::string(c.rule) + " on '" + c.source + "'";
    // An empty rest still means a match, one that read the whole source; only null asks for a
    // failure.
    EXPECT_EQ(r.matched, c.rest != nullptr) << what;
    if (c.rest != nullptr && r.matched) {
      EXPECT_EQ(r.rest, c.rest) << what;
    }
    EXPECT_EQ(r.stack, "[]") << what; // tokens push nothing, matching or not
  }
}

// White space belongs to some tokens and not to others. Openers such as [ and { take it behind
// them, closers such as ] and ) in front, and the comma on both sides: " ,  a" leaves a. The
// header and date separators accept none in front, so " ---" fails. Symbols of several characters
// must be unbroken, as "- >" and "@ (a" show.
TEST(Tokens, Punctuation) {
  // Only some longer symbols are refused: = does not match at the start of ==, yet it reads the
  // first character of => and leaves >, and ~ likewise leaves the = of ~=. An ordered choice
  // between such a token and the longer symbol must therefore try the longer one first.
  checkTokens({
      {T(dot), "..", "."},
      {T(dollar), "$$", "$"},
      {T(questionMark), "? ", " "},
      {T(regexStart), "/a/", "a/"},
      {T(dateSeparator), "|2020", "2020"},
      {T(dateSeparator), " |", nullptr},
      {T(headerSeparator), "----", "-"},
      {T(headerSeparator), " ---", nullptr},
      {T(squareBracketOpen), "[ 1", "1"},
      {T(parenStart), "( /* c */ x", "x"},
      {T(attributesStart), "@(  a", "a"},
      {T(attributesStart), " @(a", nullptr},
      {T(attributesStart), "@ (a", nullptr},
      {T(curlyBracketsStart), "{  a", "a"},
      {T(objFieldSep), ": a", "a"},
      {T(atToken), "  @(", "("},
      {T(atToken), "@ x", " x"},
      {T(starToken), "  * a", " a"},
      {T(squareBracketEnd), " ] ", " "},
      {T(parenEnd), " // c\n) ", " "},
      {T(attributesEnd), " )", ""},
      {T(curlyBracketsEnd), "  }  ", "  "},
      {T(assignment), " = 1", " 1"},
      {T(assignment), "=>", ">"},
      {T(assignment), "=", ""},
      {T(assignment), "/* c */=", ""},
      {T(assignment), "==", nullptr},
      {T(commaSep), " ,  a", "a"},
      {T(tilde), " ~ a", "a"},
      {T(tilde), "~=", "="},
      {T(pipe), " | a", "a"},
      {T(amp), " & a", "a"},
      {T(prefixSeparatorKeyword), " # a", "a"},
      {T(lambdaMark), "  ->  a", "a"},
      {T(lambdaMark), "->>", ">"},
      {T(lambdaMark), "- >", nullptr},
      {T(lambdaMark), "-->", nullptr},
      {T(baseTypeKeyword), " <: a", "a"},
      {T(baseTypeKeyword), "< :", nullptr},
  });
}

// Two spaces serve both kinds of token: parenEnd, commaSep and others that skip leading white
// space reach the end of the input, while dot and headerSeparator already fail at the first space.
TEST(Tokens, EveryTokenFailsAtTheEndOfTheInput) {
  for (GrammarHarness::RuleFn fn :
       {&Grammar::dot, &Grammar::headerSeparator, &Grammar::parenEnd, &Grammar::commaSep,
        &Grammar::assignment, &Grammar::lambdaMark, &Grammar::lessThan, &Grammar::minus,
        &Grammar::exclamationMark, &Grammar::curlyBracketsEnd}) {
    EXPECT_FALSE(GrammarHarness("  ").run(fn).matched);
  }
}

// The tokens <, >, + and - look at the next character and refuse when it would make a longer
// operator: < fails on <<, <= and <~. Only the adjacent character counts, so "< =" matches <,
// takes the space and leaves =. The longer operators do not look ahead in this way: "<==" reads <=
// and leaves =. Nor does !, which reads the first character of != and leaves the rest.
TEST(Tokens, Operators) {
  checkTokens({
      {T(exclamationMark), "!= ", "= "},
      {T(notEquals), "!= x", "x"},
      {T(equals), "== x", "x"},
      {T(equals), "=x", nullptr},
      {T(similar), "~= x", "x"},
      {T(lessThan), "<", ""},
      {T(lessThan), "< =", "="},
      {T(lessThan), "<<", nullptr},
      {T(lessThan), "<=", nullptr},
      {T(lessThan), "<~", nullptr},
      {T(greaterThan), "> 1", "1"},
      {T(greaterThan), ">1", "1"},
      {T(greaterThan), ">>", nullptr},
      {T(greaterThan), ">=", nullptr},
      {T(lessOrEqualThan), "<==", "="},
      {T(greaterOrEqualThan), ">= 1", "1"},
      {T(leftShift), "<<=", "="},
      {T(rightShift), ">>=", "="},
      {T(metadataInjector), "<~~", "~"},
      {T(plus), "+1", "1"},
      {T(plus), "++", nullptr},
      {T(minus), "- -", "-"},
      {T(minus), "--", nullptr},
      {T(minus), "->", nullptr},
      {T(multiply), "* 2", "2"},
      // White space after an operator includes comments and line breaks.
      {T(divide), "/ // c\n  x", "x"},
  });
}

// For and, or, default and null a letter, digit or underscore behind the word spoils the match, so
// andy, and1 and and_x fail while "and(x)" matches. Others differ: not and as are refused before a
// parenthesis, and with needs white space on both sides. The from and at keywords check no word
// end at all, so "fromage" leaves age.
TEST(Tokens, KeywordsOfOperatorsAndLiterals) {
  checkTokens({
      {T(andKeyword), "and x", "x"},
      {T(andKeyword), "and(x)", "(x)"},
      {T(andKeyword), "and", ""},
      {T(andKeyword), "andy", nullptr},
      {T(andKeyword), "and_x", nullptr},
      {T(andKeyword), "and1", nullptr},
      {T(andKeyword), "AND x", nullptr},
      {T(orKeyword), "or\nx", "x"},
      {T(orKeyword), "order", nullptr},
      {T(defaultKeyword), "default{", "{"},
      {T(defaultKeyword), "defaults", nullptr},
      {T(notKeyword), "not x", "x"},
      {T(notKeyword), "not(x)", nullptr},
      {T(notKeyword), "nothing", nullptr},
      {T(notKeyword), "not", nullptr},
      {T(isKeyword), "is String", "String"},
      {T(asKeyword), "as(x)", nullptr},
      {T(nullKeyword), "null,", ","},
      {T(nullKeyword), "null x", " x"},
      {T(nullKeyword), "null", ""},
      {T(nullKeyword), "nullable", nullptr},
      {T(nullKeyword), "null_", nullptr},
      {T(nullKeyword), "null2", nullptr},
      {T(trueKeyword), "true)", ")"},
      {T(falseKeyword), "falsey", nullptr},
      {T(fromKeyword), "fromage", "age"},
      {T(fromKeyword), " from", nullptr},
      {T(atKeyword), "  at  x", "x"},
      {T(atKeyword), "atom", "om"},
      {T(atKeyword), "a t", nullptr},
      {T(withKeyword), " with json", "json"},
      {T(withKeyword), "with json", nullptr},
      {T(withKeyword), " without", nullptr},
      {T(withKeyword), " with", nullptr},
  });
}

// The tokens if and unless leave the white space behind them unread, else, do and match take it,
// and case requires it. For else and case a comment does not count: "else// c" leaves the comment
// and "case//c\n" fails, whereas the white space after an operator includes comments.
TEST(Tokens, KeywordsOfControlForms) {
  // The bytes \xC3\xA9 are one non-ASCII letter in UTF-8. It does not continue the word, so if
  // matches before it just as before $ or -, where iff, if_ and if2 fail.
  checkTokens({
      {T(ifKeyword), "if(", "("},
      {T(ifKeyword), "if x", " x"},
      {T(ifKeyword), "iff", nullptr},
      {T(ifKeyword), "if_", nullptr},
      {T(ifKeyword), "if2", nullptr},
      {T(ifKeyword), "if-", "-"},
      {T(ifKeyword), "if$", "$"},
      {T(ifKeyword), "if\xC3\xA9", "\xC3\xA9"},
      {T(ifKeyword), "if", ""},
      {T(ifKeyword), "If", nullptr},
      {T(ifKeyword), " if", nullptr},
      {T(unlessKeyword), "unless (", " ("},
      {T(elseKeyword), "else x", "x"},
      {T(elseKeyword), "else\n    x", "x"},
      {T(elseKeyword), "else{", "{"},
      {T(elseKeyword), "else->", "->"},
      {T(elseKeyword), "elsew", nullptr},
      {T(elseKeyword), "else", ""},
      {T(elseKeyword), "else// c", "// c"},
      {T(doBlockKeyword), "do{", "{"},
      {T(doBlockKeyword), "do {", "{"},
      {T(doBlockKeyword), "don", nullptr},
      {T(usingKeyword), "using(", "("},
      {T(usingKeyword), "usings", nullptr},
      {T(updateKeyword), "update{", "{"},
      {T(updateKeyword), "updated", nullptr},
      {T(matchKeyword), "match {", "{"},
      {T(matchKeyword), "match{", "{"},
      {T(matchKeyword), "matches", nullptr},
      {T(matchKeyword), "match_", nullptr},
      {T(matchesKeyword), "matches /a/", "/a/"},
      {T(matchesKeyword), "matches/a/", "/a/"},
      {T(matchesKeyword), "matchesX", nullptr},
      {T(caseKeyword), " \n case\tx", "x"},
      {T(caseKeyword), "case(", nullptr},
      {T(caseKeyword), "case{", nullptr},
      {T(caseKeyword), "casex", nullptr},
      {T(caseKeyword), "case//c\n", nullptr},
      {T(caseKeyword), "case", nullptr},
  });
}

// A directive word is read together with the white space behind it, which must be there: "import"
// at the end of the input fails, and so does "outputs". A line break will do, as in "import\nx".
TEST(Tokens, DirectiveWords) {
  checkTokens({
      {T(outputDirectiveName), "output application/json", "application/json"},
      {T(outputDirectiveName), "outputs", nullptr},
      {T(outputDirectiveName), "Output json", nullptr},
      {T(functionDirectiveName), "fun f", "f"},
      {T(functionDirectiveName), "funny", nullptr},
      {T(importDirectiveName), "import\nx", "x"},
      {T(importDirectiveName), "import", nullptr},
      {T(namespaceDirectiveName), "ns a", "a"},
      {T(inputDirectiveName), "input a", "a"},
      {T(typeDirectiveName), "type a", "a"},
      {T(varDirectiveName), "var a", "a"},
      {T(annotationDirectiveName), "annotation a", "a"},
  });
}

// Unlike the tokens above, this rule pushes a value: None for a complete mark, Some with a
// placeholder for one that lacks letters. "%z 2.0" has two characters of the mark, so the
// placeholder for r stands at 2-2; "% 2.0" has one, so the placeholder for zr stands at 1-1.
TEST(Tokens, VersionMark) {
  struct Case {
    const char* source;
    bool matched;
    // Null leaves the field unchecked, here and in stack; failure is stated by matched, unlike in
    // TokenCase, where a null rest asks for it.
    const char* rest;
    const char* stack;
  } cases[] = {
      {"%zr 2.0", true, "2.0", "[None]"},
      // A missing part of the mark leaves a placeholder, located with zero width after what was
      // written of it.
      {"%z 2.0", true, "2.0",
       "[Some(MissingTokenErrorAstNode(Missing version token i.e. %zr,r) @2-2 +injected)]"},
      {"% 2.0", true, "2.0",
       "[Some(MissingTokenErrorAstNode(Missing version token i.e. %zr,zr) @1-1 +injected)]"},
      // No white space after what was matched or made up.
      {"%zrx 2.0", false, nullptr, nullptr},
      {"%zx 2.0", false, nullptr, nullptr},
      {"%2.0", false, nullptr, nullptr},
      {"%ZR 2.0", false, nullptr, nullptr},
      // Without the '%' nothing is read or made.
      {"zr 2.0", false, nullptr, "[]"},
  };
  for (const Case& c : cases) {
    RuleRun r = GrammarHarness(c.source).run(&Grammar::versionDirectiveName);
    EXPECT_EQ(r.matched, c.matched) << c.source;
    EXPECT_FALSE(r.cut) << c.source;
    if (c.rest != nullptr) {
      EXPECT_EQ(r.rest, c.rest) << c.source;
    }
    if (c.stack != nullptr) {
      EXPECT_EQ(r.stack, c.stack) << c.source;
    }
  }
}

// The names syntax errors give the tokens, each seen where the token was expected but "x" stood.
TEST(Tokens, DisplayNamesInSyntaxErrors) {
  // No token in the table starts with x, so each fails on its first character and the message
  // names the rule as a whole.
  struct Case {
    const char* rule;
    GrammarHarness::RuleFn fn;
    const char* name;
  } cases[] = {
      {T(dot), "."},
      {T(dollar), "$"},
      {T(questionMark), "?"},
      {T(regexStart), "/"},
      {T(regexEnd), "/"},
      {T(dateSeparator), "|"},
      {T(headerSeparator), "---"},
      {T(squareBracketOpen), "squareBracketOpen"},
      {T(parenStart), "parenStart"},
      {T(attributesStart), "attributesStart"},
      {T(curlyBracketsStart), "{"},
      {T(objFieldSep), ":"},
      {T(atToken), "atToken"},
      {T(starToken), "starToken"},
      {T(squareBracketEnd), "squareBracketEnd"},
      {T(parenEnd), "parenEnd"},
      {T(attributesEnd), "attributesEnd"},
      {T(curlyBracketsEnd), "}"},
      {T(assignment), "="},
      {T(commaSep), ","},
      {T(tilde), "~"},
      {T(pipe), "|"},
      {T(amp), "&"},
      {T(prefixSeparatorKeyword), "#"},
      {T(lambdaMark), "->"},
      {T(baseTypeKeyword), "baseType"},
      {T(exclamationMark), "!"},
      {T(equals), "=="},
      {T(notEquals), "!="},
      {T(similar), "~="},
      {T(lessOrEqualThan), "<="},
      {T(greaterOrEqualThan), ">="},
      {T(lessThan), "<"},
      {T(greaterThan), ">"},
      {T(leftShift), "<<"},
      {T(rightShift), ">>"},
      {T(metadataInjector), "<~"},
      {T(plus), "+"},
      {T(minus), "-"},
      {T(multiply), "*"},
      {T(divide), "/"},
      {T(andKeyword), "and"},
      {T(orKeyword), "or"},
      {T(defaultKeyword), "default"},
      {T(notKeyword), "not"},
      {T(isKeyword), "is"},
      {T(asKeyword), "as"},
      {T(nullKeyword), "null"},
      {T(trueKeyword), "true"},
      {T(falseKeyword), "false"},
      {T(fromKeyword), "from"},
      {T(atKeyword), "at"},
      {T(withKeyword), "with"},
      {T(ifKeyword), "if"},
      {T(unlessKeyword), "unless"},
      {T(elseKeyword), "else"},
      {T(doBlockKeyword), "do"},
      {T(usingKeyword), "using"},
      {T(matchKeyword), "match"},
      {T(matchesKeyword), "matches"},
      {T(updateKeyword), "update"},
      {T(caseKeyword), "case"},
      {T(namespaceDirectiveName), "ns"},
      {T(outputDirectiveName), "output"},
      {T(inputDirectiveName), "input"},
      {T(typeDirectiveName), "type"},
      {T(varDirectiveName), "var"},
      {T(functionDirectiveName), "fun"},
      {T(importDirectiveName), "import"},
      {T(annotationDirectiveName), "annotation"},
      {T(versionDirectiveName), "zr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrammarHarness("x").syntaxError(c.fn),
              std::string("Invalid input 'x', expected ") + c.name + " (line 1, column 1):\n")
        << c.rule;
  }
}

// An atomic token is reported as one unit: the position is its start and the quoted input runs
// through the character that did not fit, so "outpux" is shown whole at column 1 although the
// mismatch is its sixth letter. Outside an atomic token the inner part that failed is named:
// "cxse" gives column 2 and expected 'a', where a plain x in the table above gave case.
TEST(Tokens, MismatchesInsideAtomicTokensAreReportedAtTheirStart) {
  struct Case {
    const char* rule;
    GrammarHarness::RuleFn fn;
    const char* source;
    const char* error;
  } cases[] = {
      // The second '=' is missing: reported at the first.
      {T(equals), "=x", "Invalid input \"=x\", expected == (line 1, column 1):\n"},
      // A refused longer operator shows the operator and the refused character.
      {T(lessThan), "<=", "Invalid input \"<=\", expected < (line 1, column 1):\n"},
      {T(outputDirectiveName), "outpux", "Invalid input \"outpux\", expected output (line 1, column 1):\n"},
      {T(andKeyword), "andy", "Invalid input \"andy\", expected and (line 1, column 1):\n"},
      // "case" is not atomic: the mismatch keeps its own position.
      {T(caseKeyword), "cxse", "Invalid input 'x', expected 'a' (line 1, column 2):\n"},
      {T(assignment), "==", "Invalid input \"==\", expected = (line 1, column 1):\n"},
      // The white space before "with" belongs to the atomic keyword.
      {T(withKeyword), " x", "Invalid input \" x\", expected with (line 1, column 1):\n"},
      // Only the '}' is atomic, not the white space before it.
      {T(curlyBracketsEnd), "  x", "Invalid input 'x', expected '}' (line 1, column 3):\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrammarHarness(c.source).syntaxError(c.fn), c.error) << c.rule;
}

#undef T

} // namespace
} // namespace korvane::test

// The literal dispatch and the literals of one token, regular expressions and URIs: the node and
// its text as written, its location, and what each rule leaves to its caller.
#include "grammar/GrammarHarness.h"
#include "grammar/TreeText.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

struct LiteralCase {
  const char* source;
  GrammarHarness::RuleFn rule;
  // Expected text of one parse: the node's own text, "@start-end", then " |" and the unread rest
  // if the rule stopped early. "1." gives "1@0-1 |." because the number ends before the dot. "no
  // match" is a plain failure, "cut" one that ends the whole parse.
  const char* tree; // parseTree of the rule
};

void expectLiterals(const std::vector<LiteralCase>& cases) {
  for (const LiteralCase& c : cases)
    EXPECT_EQ(parseTree(c.source, c.rule), c.tree) << "source: " << c.source;
}

// A fraction or exponent counts only if digits follow, otherwise the number ends before it: "1.e5"
// yields 1 and leaves ".e5". A leading zero ends the integer part, so "007" yields 0 and leaves
// "07" for the caller to reject. The text is kept as written, so thirty digits neither overflow
// nor lose precision.
TEST(Literals, Numbers) {
  const auto number = &Grammar::number;
  expectLiterals({
      {"-12.50e+3", number, "-12.50e+3@0-9"},
      {"1E5", number, "1E5@0-3"},
      {"0.5", number, "0.5@0-3"},
      {"-0", number, "-0@0-2"},
      {"007", number, "0@0-1 |07"},
      {"1.", number, "1@0-1 |."},
      {"1.e5", number, "1@0-1 |.e5"},
      {"1e", number, "1@0-1 |e"},
      {"1e+", number, "1@0-1 |e+"},
      {"12abc", number, "12@0-2 |abc"},
      {"123456789012345678901234567890", number, "123456789012345678901234567890@0-30"},
      {"-", number, "no match"},
      {"-x", number, "no match"},
      {"+1", number, "no match"},
      {".5", number, "no match"},
      {"\xD9\xA3", number, "no match"}, // an Arabic-Indic digit is no digit
  });
  // The tree text of a one-token literal shows no class name, so the node type needs its own
  // check.
  GrammarHarness h("-12.50e+3");
  EXPECT_EQ(h.run(&Grammar::number).values.at(0).asNode()->className(), std::string("NumberNode"));
}

TEST(Literals, BooleansAndNull) {
  expectLiterals({
      {"true", &Grammar::trueLiteral, "true@0-4"},
      {"true ", &Grammar::trueLiteral, "true@0-4 | "},
      {"true-1", &Grammar::trueLiteral, "true@0-4 |-1"},
      {"false", &Grammar::booleanLiteral, "false@0-5"},
      {"null", &Grammar::booleanLiteral, "no match"},
      {"null", &Grammar::nullLiteral, "null@0-4"},
      {"nothing", &Grammar::nullLiteral, "no match"},
  });
  // A letter, digit or underscore right after the word, or different capitals, must fail the whole
  // rule, or a name such as "nullable" would be split into null and "able". "true-1" above passes
  // because "-" cannot continue a word.
  for (const char* word : {"trueish", "true_1", "true9", "falsey", "nullable", "True", "FALSE", "Null"})
    EXPECT_EQ(parseTree(word, &Grammar::literal), "no match") << word;
  GrammarHarness h("null");
  const auto* node = h.run(&Grammar::literal).values.at(0).asNode();
  EXPECT_EQ(node->className(), std::string("NullNode"));
  EXPECT_EQ(u8(node->literalValue()), "null");
}

// Both quote styles print with double quotes, so those two rows differ only in their source. A
// back-tick string stays an interpolation node even for one plain run.
TEST(Literals, DispatchPicksOneKindByTheFirstCharacter) {
  const auto literal = &Grammar::literal;
  expectLiterals({
      {"42", literal, "42@0-2"},
      {"-4", literal, "-4@0-2"},
      {"\"s\"", literal, "\"s\"@0-3"},
      {"'s'", literal, "\"s\"@0-3"},
      {"`s`", literal, "StringInterpolationNode@0-3(\"s\"@1-2)"},
      {"true", literal, "true@0-4"},
      {"false", literal, "false@0-5"},
      {"null", literal, "null@0-4"},
      {"/x/", literal, "x@0-3"},
      {"|2020-01-01|", literal, "2020-01-01@0-12"},
      // The kind chosen by the first character alone: "n" that is not null is no literal.
      {"none", literal, "no match"},
      {"x", literal, "no match"},
      {"", literal, "no match"},
  });
  // No expectation of its own at a character outside the table ("???" stands for none).
  EXPECT_EQ(GrammarHarness("x").syntaxError(&Grammar::literal),
            "Invalid input 'x', expected ??? (line 1, column 1):\n");
}

// The text drops the slashes and turns "\/" into "/", but the location still covers the source:
// the six characters of /a\/b/ give "a/b@0-6". Other escapes keep their backslash.
TEST(Literals, RegularExpressions) {
  const auto regex = &Grammar::regexLiteral;
  expectLiterals({
      {"/a.b/", regex, "a.b@0-5"},
      {"/a\\/b/", regex, "a/b@0-6"},
      {"/\\d+\\.\\d*/", regex, "\\d+\\.\\d*@0-10"},
      {"/a/i", regex, "a@0-3 |i"},
      {"/a\nb/", regex, "a\nb@0-5"},
      {"//", regex, "no match"},
      {"/", regex, "no match"},
      {"/abc", regex, "cut"},
      {"/a\\\\/", regex, "cut"},
  });
  // The error points at the opening slash, column 1, not at the end of input where the closing
  // slash is missing.
  EXPECT_EQ(GrammarHarness("/abc").syntaxError(regex),
            "Invalid input \"/abc\", expected Regex (line 1, column 1):\n");
}

// A URI is one or more characters up to the first space, tab or line break, which stays unread.
// Its form is not checked, and "//" inside it starts no comment.
TEST(Literals, Uris) {
  const auto uri = &Grammar::uri;
  expectLiterals({
      {"urn:a:b rest", uri, "urn:a:b@0-7 | rest"},
      {"urn:a:b\trest", uri, "urn:a:b@0-7 |\trest"},
      {"urn:a:b\r\n", uri, "urn:a:b@0-7 |\r\n"},
      {"urn:a:b\n", uri, "urn:a:b@0-7 |\n"},
      {"http://x.org/a#b", uri, "http://x.org/a#b@0-16"},
      {"x//y", uri, "x//y@0-4"},
      {" x", uri, "no match"},
      {"\nx", uri, "no match"},
      {"", uri, "no match"},
  });
  GrammarHarness h("urn:x");
  EXPECT_EQ(h.run(uri).values.at(0).asNode()->className(), std::string("UriNode"));
}

} // namespace
} // namespace korvane::test

/*
 * Checks how names, loaders and qualified names are read, and which words are refused as names.
 * Tables of inputs run through single Grammar rules and compare the value stack and the unread
 * rest. The reserved-word lookup is compared with a plain search of the list, and the last test
 * fixes the wording of syntax errors.
 */
#include <algorithm>
#include <vector>

#include "GrammarHarness.h"
#include "grammar/ReservedWords.h"

namespace korvane::test {
namespace {

using grammar::Grammar;

// A name is read as far as it goes before it is compared with the reserved words, so "iff" is a
// name and "if" is not, and case matters. Two plus or minus signs may start a name, but a third is
// not part of it: "+++" gives "++" and leaves "+". "---" is refused as a reserved word. A
// non-ASCII letter ends a name.
TEST(Identifiers, NameLexing) {
  struct Case {
    const char* source;
    const char* stack; // after nameIdentifier; null: no name, nothing consumed
    const char* rest;
  } cases[] = {
      {"abc1_x", "[\"abc1_x\"]", ""},
      {"_a", nullptr, nullptr},
      {"1a", nullptr, nullptr},
      {"iff", "[\"iff\"]", ""},
      {"If", "[\"If\"]", ""},
      {"nullable", "[\"nullable\"]", ""},
      {"if", nullptr, nullptr},
      {"null", nullptr, nullptr},
      {"default", nullptr, nullptr},
      {"async", nullptr, nullptr},
      // Keyword tokens that are not reserved are names.
      {"not", "[\"not\"]", ""},
      {"match", "[\"match\"]", ""},
      {"matches", "[\"matches\"]", ""},
      {"update", "[\"update\"]", ""},
      {"at", "[\"at\"]", ""},
      {"with", "[\"with\"]", ""},
      {"from", "[\"from\"]", ""},
      {"++", "[\"++\"]", ""},
      {"--", "[\"--\"]", ""},
      {"++x", "[\"++x\"]", ""},
      {"--1", "[\"--1\"]", ""},
      {"+++", "[\"++\"]", "+"},
      {"---", nullptr, nullptr},
      {"+", nullptr, nullptr},
      {"-", nullptr, nullptr},
      {"+-", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"a\xC3\xA9", "[\"a\"]", "\xC3\xA9"},
      {"\xC3\xA9", nullptr, nullptr},
      {"ab cd", "[\"ab\"]", " cd"},
  };
  for (const Case& c : cases) {
    // The harness is a temporary that is gone after this statement, so only the flags and strings
    // of the result may be used, not its values.
    RuleRun r = GrammarHarness(c.source).run(&Grammar::nameIdentifier);
    EXPECT_EQ(r.matched, c.stack != nullptr) << c.source;
    if (c.stack != nullptr) {
      EXPECT_EQ(r.stack, c.stack) << c.source;
      EXPECT_EQ(r.rest, c.rest) << c.source;
    }
  }
}

TEST(Identifiers, NameNodeIsLocatedOverTheName) {
  // The harness is a named variable because the node read below must stay alive after run()
  // returns.
  GrammarHarness h("abc  ");
  RuleRun r = h.run(&Grammar::nameIdentifierNode);
  EXPECT_EQ(r.stack, "[NameIdentifier abc @0-3]");
  EXPECT_EQ(r.rest, "  ");
  const auto* name = static_cast<const parser::ast::NameIdentifier*>(r.values.at(0).asNode());
  EXPECT_FALSE(name->loader.has_value());
  // The location names the resource that the harness passed to the Grammar.
  EXPECT_EQ(u8(name->storedLocation()->resourceName->name), "test");
}

// On success the rule leaves three values, even when loader and prefix are absent. No blanks are
// allowed around the separators: "a :: b" stops after "a", while "m! a" fails because the loader
// has been read and no name follows directly.
TEST(Identifiers, QualifiedNames) {
  struct Case {
    const char* source;
    const char* stack; // loader, prefix, last name; null: the rule fails
    const char* rest;
  } cases[] = {
      {"a", "[None, [], \"a\"]", ""},
      {"a::b::c", "[None, [\"a\", \"b\"], \"c\"]", ""},
      {"m!a::b", "[Some(\"m\"), [\"a\"], \"b\"]", ""},
      {"m!b", "[Some(\"m\"), [], \"b\"]", ""},
      {"a :: b", "[None, [], \"a\"]", " :: b"},
      {"a::", nullptr, nullptr},
      {"if::a", nullptr, nullptr},
      {"null!a", nullptr, nullptr},
      {"m! a", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    RuleRun r = GrammarHarness(c.source).run(&Grammar::fullQualifiedName);
    EXPECT_EQ(r.matched, c.stack != nullptr) << c.source;
    if (c.stack != nullptr) {
      EXPECT_EQ(r.stack, c.stack) << c.source;
      EXPECT_EQ(r.rest, c.rest) << c.source;
    }
  }
}

TEST(Identifiers, LoaderIsOptional) {
  RuleRun withLoader = GrammarHarness("m! x").run(&Grammar::loader);
  EXPECT_EQ(withLoader.stack, "[Some(\"m\")]");
  EXPECT_EQ(withLoader.rest, " x");
  // A single colon makes no loader. The rule still matches, but gives back the "m" it looked at.
  RuleRun without = GrammarHarness("m:x").run(&Grammar::loader);
  EXPECT_TRUE(without.matched);
  EXPECT_EQ(without.stack, "[None]");
  EXPECT_EQ(without.rest, "m:x");
}

TEST(Identifiers, ReservedWordsAreOneListOfTwentyEight) {
  EXPECT_EQ(Grammar::keywords.size(), 28u);
  // Compares addresses: both names must refer to the same list, not to equal copies.
  EXPECT_EQ(&Grammar::keywords, &grammar::RESERVED_WORDS);
  EXPECT_EQ(
      u8(Grammar::notAKeywordName()),
      "Not being any of: if, else, unless, using, ---, as, is, null, true, false, default, case, fun, input, "
      "output, ns, type, import, var, and, or, throw, do, for, yield, enum, private, async");
}

// The lookup refuses most words by their length and first character: it must still answer
// exactly as a search of the list does, for each word and for every word one edit away.
TEST(Identifiers, ReservedWordLookupAgreesWithTheList) {
  // The slow but obvious answer that the fast lookup is measured against.
  auto listed = [](utils::TextView w) {
    return std::find(grammar::RESERVED_WORDS.begin(), grammar::RESERVED_WORDS.end(), w) !=
           grammar::RESERVED_WORDS.end();
  };
  // Near misses picked by hand: the empty word, hyphen runs shorter and longer than "---", a
  // reserved word with a letter added, and other letter case.
  std::vector<utils::Text> words = {u"",        u"a",        u"-",       u"--", u"----",
                                    u"payload", u"privates", u"\u00e9f", u"If", u"NULL"};
  for (utils::TextView w : grammar::RESERVED_WORDS) {
    const utils::Text word(w);
    words.push_back(word);
    // The last index lies past the final character, where only an insertion is possible. For "if"
    // this gives 24 insertions, 16 replacements and 2 removals.
    for (size_t i = 0; i <= word.size(); ++i) {
      for (char16_t c : {u'a', u'e', u's', u'z', u'A', u'-', u'_', u'1'}) {
        words.push_back(word.substr(0, i) + c + word.substr(i));
        if (i < word.size())
          words.push_back(word.substr(0, i) + c + word.substr(i + 1));
      }
      if (i < word.size())
        words.push_back(word.substr(0, i) + word.substr(i + 1));
    }
  }
  size_t reserved = 0;
  for (const utils::Text& w : words) {
    EXPECT_EQ(grammar::isReservedWord(w), listed(w)) << u8(w);
    reserved += listed(w);
  }
  // The count may exceed the list's size, since an edit can give a reserved word again, as "is"
  // becomes "as". The check shows that the comparison met reserved words and not just refusals.
  EXPECT_GE(reserved, grammar::RESERVED_WORDS.size());
}

TEST(Identifiers, DisplayNamesInSyntaxErrors) {
  // The three ways a name can start share their frames down to the start rule's name.
  EXPECT_EQ(GrammarHarness("1").syntaxError(&Grammar::nameIdentifier),
            "Invalid input '1', expected [a-Z] (line 1, column 1):\n");
  EXPECT_EQ(GrammarHarness("1").syntaxError(&Grammar::nameIdentifierNode),
            "Invalid input '1', expected [a-Z] (line 1, column 1):\n");
  // The optional loader and prefix are expected first (the error lists the first five traces).
  EXPECT_EQ(GrammarHarness("1").syntaxError(&Grammar::fullQualifiedName),
            "Invalid input '1', expected loader or fullQualifiedNamePrefix (line 1, column 1):\n");
  EXPECT_EQ(GrammarHarness("x").syntaxError(&Grammar::fqnSeparator),
            "Invalid input 'x', expected fqnSeparator (line 1, column 1):\n");
  // A reserved word: the name is refused after it was read.
  EXPECT_EQ(
      GrammarHarness("").syntaxError([](Grammar& g) {
        // notAKeyword judges the text already in this buffer, so the word is placed there by hand
        // and the input stays empty. Hence the error speaks of the end of input and not of "case".
        g.sb() = u"case";
        return g.notAKeyword();
      }),
      u8(u"Unexpected end of input, expected " + Grammar::notAKeywordName() + u" (line 1, column 1):\n"));
}

} // namespace
} // namespace korvane::test

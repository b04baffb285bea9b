/*
 * Checks how a source location is shown to a reader, compared and added to error messages. A
 * location joins two positions and a resource name; the positions work out line and column from an
 * input or are given them directly. The snippet tests go from a single line to neighbouring and
 * distant lines, then to columns and lines at the edge.
 */
#include "parser/location/TarnelLocation.h"

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/exception/Exceptions.h"

namespace korvane::parser::location {
namespace {

using ast::NameIdentifier;

// The end offset is exclusive: 0 to 1 covers one character and draws one caret. The positions
// refer to the input, which must outlive the location.
TarnelLocation at(const SafeStringBasedParserInput& in, int32_t start, int32_t end) {
  return TarnelLocation(Position::indexed(start, &in), Position::indexed(end, &in),
                        NameIdentifier::ANONYMOUS_NAME());
}

utils::Text numberedLines(int count) {
  utils::Text t;
  for (int i = 1; i <= count; ++i)
    t += u"l" + utils::toText(i) + u"\n";
  return t;
}

TEST(LocationSnippet, OneLineWithCarets) {
  SafeStringBasedParserInput in(u"a\nb");
  EXPECT_EQ(at(in, 0, 1).locationString(), u"\n1| a\n   ^");
  // Last line without a final line break: one is added before the caret line.
  EXPECT_EQ(at(in, 2, 3).locationString(), u"\n2| b\n   ^");
}

TEST(LocationSnippet, TextEndingInNewline) {
  SafeStringBasedParserInput in(u"x\n");
  EXPECT_EQ(at(in, 0, 1).locationString(), u"\n1| x\n   ^");
  // The empty last line after the final line break.
  EXPECT_EQ(at(in, 2, 2).locationString(), u"\n2| \n   ^");
}

TEST(LocationSnippet, WorkedExampleOnLineTwelve) {
  utils::Text text;
  for (int i = 0; i < 11; ++i)
    text += u"x\n";
  text += u"  foo bar\n";
  SafeStringBasedParserInput in(text);
  const int32_t lineStart = 22;
  EXPECT_EQ(at(in, lineStart + 4, lineStart + 8).locationString(),
            u"\n12|   foo bar\n" + utils::Text(8, u' ') + u"^^^^");
}

TEST(LocationSnippet, AdjacentLinesShowDotsAndNoCarets) {
  SafeStringBasedParserInput in(numberedLines(10));
  const int32_t s = in.getLineIndex(9), e = in.getLineIndex(10) + 1;
  // The 9 is padded to the width of 10. The second line follows the dots without a number.
  EXPECT_EQ(at(in, s, e).locationString(), u"\n 9| l9\n...\nl10\n");
}

TEST(LocationSnippet, DistantLinesShowAGap) {
  SafeStringBasedParserInput in(numberedLines(8));
  EXPECT_EQ(at(in, in.getLineIndex(3), in.getLineIndex(7)).locationString(), u"\n3| l3\n |  ...\n7| l7\n");
}

TEST(LocationSnippet, EdgeColumnsAndUnknownLines) {
  FixedLineSource line(u"abc\n");
  auto simple = [&](int32_t lineNo, int32_t col) { return Position::simple(0, lineNo, col, &line); };
  const auto* anon = NameIdentifier::ANONYMOUS_NAME();
  // Columns count from 1, so a start column of 0 leaves no place for a caret.
  EXPECT_EQ(TarnelLocation(simple(1, 0), simple(1, 3), anon).locationString(),
            u"\n1| abc\n"); // no caret line
  // The end column lies before the start, yet one caret is drawn under column 3, after three
  // characters of prefix and two blanks.
  EXPECT_EQ(TarnelLocation(simple(1, 3), simple(1, 2), anon).locationString(), u"\n1| abc\n     ^");
  EXPECT_EQ(TarnelLocation(simple(-1, 1), simple(-1, 1), anon).locationString(), u"Unknown location");
  EXPECT_EQ(TarnelLocation::unknown().locationString(), u"Unknown location");
}

TEST(Location, ResourceWithLocationHasNoBlankAfterColumn) {
  utils::Text text = u"\n\nabcdefghij";
  SafeStringBasedParserInput in(text);
  EXPECT_EQ(at(in, 8, 9).resourceWithLocation(), u"anonymous (line: 3, column:7)");
}

TEST(Location, EqualityAndContains) {
  SafeStringBasedParserInput a(u"some text here"), sameText(u"some text here"), other(u"different text");
  // Two separate inputs with the same text count as equal, so the text decides and not the
  // address.
  EXPECT_EQ(at(a, 1, 3), at(sameText, 1, 3));
  EXPECT_EQ(at(a, 1, 3).hash(), at(sameText, 1, 3).hash());
  EXPECT_FALSE(at(a, 1, 3) == at(other, 1, 3));

  NameIdentifier anonymous(u"anonymous");
  EXPECT_EQ(TarnelLocation(Position::unknown(), Position::unknown(), &anonymous), TarnelLocation::unknown());

  utils::Text longText(30, u'x');
  SafeStringBasedParserInput in(longText);
  const TarnelLocation loc = at(in, 10, 20);
  EXPECT_TRUE(loc.contains(10));
  // contains accepts the end offset itself, although the snippet draws no caret for it.
  EXPECT_TRUE(loc.contains(20));
  EXPECT_FALSE(loc.contains(21));
  NameIdentifier elsewhere(u"elsewhere");
  // The resource name plays no part in contains.
  EXPECT_TRUE(
      loc.contains(TarnelLocation(Position::indexed(12, &in), Position::indexed(20, &in), &elsewhere)));
  EXPECT_FALSE(loc.contains(at(in, 9, 15)));
}

TEST(Position, SimplePositionsCompareTheirProviderByIdentity) {
  FixedLineSource p1(u"x"), p2(u"x");
  EXPECT_EQ(Position::simple(1, 1, 2, &p1), Position::simple(1, 1, 2, &p1));
  // Unlike the inputs of indexed positions, two line sources with the same text are not
  // interchangeable here.
  EXPECT_FALSE(Position::simple(1, 1, 2, &p1) == Position::simple(1, 1, 2, &p2));
  EXPECT_EQ(Position::simple(4, 1, 5, &p1).toString(), u"[index: 4, line: 1, column: 5]");
  EXPECT_LT(Position::unknown().compare(Position::simple(1, 1, 2, &p1)), 0);
}

TEST(LocatedException, AddsTheSnippetOnlyForKnownLocations) {
  SafeStringBasedParserInput in(u"abc");
  exception::ParseException withLoc(u"Bad", at(in, 0, 1));
  // Of the two line breaks, one follows the message and the other opens the snippet.
  EXPECT_EQ(withLoc.getMessage(), u"Bad\n\n1| abc\n   ^");
  NameIdentifier anonymous(u"anonymous");
  exception::ParseException unknown(u"Bad",
                                    TarnelLocation(Position::unknown(), Position::unknown(), &anonymous));
  EXPECT_EQ(unknown.getMessage(), u"Bad");
  exception::InvalidEscapeException esc(u"Unicode", u"\\u12", u"a\\u12", std::nullopt);
  EXPECT_EQ(esc.getMessage(), u"Invalid 'Unicode' escape expression `\\u12` at text `a\\u12`.");
}

} // namespace
} // namespace korvane::parser::location

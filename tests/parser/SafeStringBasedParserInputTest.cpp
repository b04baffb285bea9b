/*
 * Checks how the parser input turns text offsets into lines and columns, both counted from 1, and
 * what it does at its edges. A line owns the '\n' that ends it, and the offset just past the last
 * unit is still a valid position. Beyond the edges, getLineAndColumn throws, while getLine gives
 * an empty text and charAt gives 0xFFFF.
 */
#include "parser/SafeStringBasedParserInput.h"

#include "TestSupport.h"

namespace korvane::parser {
namespace {

using LC = std::pair<int32_t, int32_t>;

TEST(ParserInput, EmptyText) {
  SafeStringBasedParserInput in(u"");
  EXPECT_EQ(in.getLine(1), u"");
  EXPECT_EQ(in.getLine(2), u"");
  EXPECT_EQ(in.getLineAndColumn(0), LC(1, 1));
  EXPECT_EQ(in.charAt(0), 0xFFFF);
  try {
    in.getLineAndColumn(1);
    FAIL();
  } catch (const InvalidIndexError& e) {
    EXPECT_STREQ(e.what(), "Invalid index: 1");
  }
}

TEST(ParserInput, LinesAndColumnsOfTwoLines) {
  SafeStringBasedParserInput in(u"a\nb");
  EXPECT_EQ(in.getLineAndColumn(1), LC(1, 2)); // the '\n' belongs to the line it ends
  EXPECT_EQ(in.getLineAndColumn(2), LC(2, 1));
  EXPECT_EQ(in.getLineAndColumn(3), LC(2, 2)); // the end of the text
  EXPECT_EQ(in.getLine(1), u"a\n");
  EXPECT_EQ(in.getLine(2), u"b");
  EXPECT_EQ(in.getLine(0), u"");
  EXPECT_EQ(in.getLine(3), u"");
  EXPECT_EQ(in.getLineIndex(2), 2);
  EXPECT_EQ(in.getLineIndex(3), -1);
  EXPECT_THROW(in.getLineAndColumn(-1), InvalidIndexError);
  EXPECT_THROW(in.getLineAndColumn(4), InvalidIndexError);
}

TEST(ParserInput, CarriageReturnIsAnOrdinaryCharacter) {
  SafeStringBasedParserInput in(u"a\r\nb");
  EXPECT_EQ(in.getLine(1), u"a\r\n");
  EXPECT_EQ(in.getLineAndColumn(1), LC(1, 2));
}

TEST(ParserInput, TextEndingInNewlineHasAnEmptyLastLine) {
  SafeStringBasedParserInput in(u"x\n");
  EXPECT_EQ(in.lineCount(), 2);
  EXPECT_EQ(in.getLineAndColumn(2), LC(2, 1));
  EXPECT_EQ(in.getLine(2), u"");
}

TEST(ParserInput, ReadsPastTheEndAsEndOfInputAndClampsSlices) {
  SafeStringBasedParserInput in(u"hello");
  EXPECT_EQ(in.charAt(5), 0xFFFF);
  EXPECT_EQ(in.charAt(105), 0xFFFF);
  // The end is cut back to the length, here from 100 to 5. A negative start, or an end before the
  // start, is not adjusted but throws.
  EXPECT_EQ(in.sliceString(2, 100), u"llo");
  EXPECT_EQ(in.sliceString(1, 1), u"");
  EXPECT_THROW(in.sliceString(-1, 2), InvalidIndexError);
  EXPECT_THROW(in.sliceString(4, 2), InvalidIndexError);
}

TEST(ParserInput, NonBmpCharactersCountTwoUnits) {
  SafeStringBasedParserInput in(u"\U0001F600x\ny");
  EXPECT_EQ(in.getLineAndColumn(2), LC(1, 3));
  EXPECT_EQ(in.getLineAndColumn(4), LC(2, 1));
}

TEST(ParserInput, ManyLinesBisect) {
  utils::Text text;
  for (int i = 0; i < 1000; ++i)
    text += u"ab\n";
  SafeStringBasedParserInput in(text);
  for (int line = 1; line <= 1000; line += 37) {
    EXPECT_EQ(in.getLineAndColumn((line - 1) * 3 + 1), LC(line, 2));
    EXPECT_EQ(in.getLineAndColumn((line - 1) * 3), LC(line, 1));
  }
}

TEST(ParserInput, EqualityFollowsTheText) {
  SafeStringBasedParserInput a(u"abc"), b(u"abc"), c(u"abd");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == a);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(a.hash(), utils::hashText(u"abc"));
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == SafeStringBasedParserInput(u"ab"));
}

} // namespace
} // namespace korvane::parser

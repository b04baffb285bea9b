// The indenting writer: lazy indentation, line-break callbacks, ignored line breaks.
#include "TestSupport.h"
#include "codegen/StringCodeWriter.h"

namespace korvane::codegen {
namespace {

using korvane::test::u8;

TEST(StringCodeWriter, IndentsALineAtItsFirstText) {
  StringCodeWriter w(2);
  w.print(u"a").indent().indent().println().print(u"x").print(u"y");
  EXPECT_EQ(u8(w.toString()), "a\n    xy");
  // A line that receives no text stays empty; an empty print still writes the indentation.
  w.println().println().print(u"");
  EXPECT_EQ(u8(w.toString()), "a\n    xy\n\n    ");
}

TEST(StringCodeWriter, PrintlnOfTextAndPrintIndentBypassTheLazyIndentation) {
  StringCodeWriter w(2);
  w.print(u"{").indent().println().println(u"}");
  EXPECT_EQ(u8(w.toString()), "{\n}\n");
  w.printIndent().println(u"}");
  EXPECT_EQ(u8(w.toString()), "{\n}\n  }\n");
  // The text after printIndent on the same line is not indented twice.
  w.printIndent().print(u"z");
  EXPECT_EQ(u8(w.toString()), "{\n}\n  }\n  z");
}

TEST(StringCodeWriter, PrintsSpacedAndQuotedTextUnchanged) {
  StringCodeWriter w(2);
  w.printSpace(u"if").printQuoted(u"a\"b\\c").print(u'!');
  EXPECT_EQ(u8(w.toString()), "if \"a\"b\\c\"!");
}

TEST(StringCodeWriter, RunsCallbacksAtTheNextLineBreakOnly) {
  StringCodeWriter w(2);
  w.onNewLine([](StringCodeWriter& writer) {
    writer.print(u" // one");
    // Registered while the callbacks run: waits for the following break.
    writer.onNewLine([](StringCodeWriter& inner) { inner.print(u" // two"); });
  });
  EXPECT_TRUE(w.hasNewLineListener());
  w.print(u"x").println().print(u"y");
  EXPECT_EQ(u8(w.toString()), "x // one\ny");
  EXPECT_TRUE(w.hasNewLineListener());
  // A callback never followed by a line break prints nothing.
  EXPECT_EQ(u8(w.toString()), "x // one\ny");
  w.println();
  EXPECT_EQ(u8(w.toString()), "x // one\ny // two\n");
  EXPECT_FALSE(w.hasNewLineListener());
}

TEST(StringCodeWriter, IgnoredLineBreaksStillRunTheCallbacks) {
  StringCodeWriter w(2);
  w.onNewLine([](StringCodeWriter& writer) { writer.print(u"c"); });
  w.startIgnoringNewLines().startIgnoringNewLines().print(u"a").println().endIgnoringNewLines().println();
  EXPECT_EQ(u8(w.toString()), "ac\n");
}

TEST(StringCodeWriter, LevelBelowZeroIndentsNothing) {
  StringCodeWriter w(2);
  w.dedent();
  EXPECT_EQ(w.indentLevel(), -1);
  w.println().printIndent().print(u"x");
  EXPECT_EQ(u8(w.toString()), "\nx");
}

TEST(StringCodeWriter, PrintsSeparatorsBetweenItems) {
  StringCodeWriter w(2);
  std::vector<const char16_t*> items{u"a", u"b", u"c"};
  w.printForeachWithSeparator(u", ", items, [&](const char16_t* item) { w.print(item); });
  EXPECT_EQ(u8(w.toString()), "a, b, c");
  std::vector<const char16_t*> none;
  w.printForeachWithSeparator(u", ", none, [&](const char16_t* item) { w.print(item); });
  EXPECT_EQ(u8(w.toString()), "a, b, c");
}

} // namespace
} // namespace korvane::codegen

/*
 * Checks how the texts of a compile request (script, mapping list, input list) are turned into
 * values, and which failure a bad one yields. Parsers return a variant holding either the parsed
 * value or a failure result, so the tests check which alternative is held or fetch the expected
 * one directly. The splitting rule pinned first, that only trailing empty pieces vanish, explains
 * many of the later list results. The last tests run the whole driver to fix the order in which
 * problems are reported, and check the message made from whatever exception is being handled.
 */
#include "qxl/RequestParser.h"

#include "TestSupport.h"
#include "parser/phase/RuntimeContext.h"
#include "qxl/CompileDriver.h"
#include "utils/Arena.h"

#include <functional>
#include <new>
#include <stdexcept>

namespace korvane::qxl {
namespace {

using Pieces = std::vector<std::u16string>;

// Copies the views into owning strings, so that they compare with the expected pieces by content.
Pieces toTexts(const std::vector<utils::TextView>& views) {
  return Pieces(views.begin(), views.end());
}

// Stops right after the opening quote; a test appends the offending entry and the closing quote
// with its full stop.
const utils::Text kMappingSyntax = u"The string of ZR to Qxl function mappings needs to follow the syntax: "
                                   u"\"FullyQualifiedNameOfZRFunction -> QxlFunction\" but was \"";

TEST(SplitText, CutsEverywhereAndDropsOnlyTrailingEmptyPieces) {
  // Empty text still gives one empty piece, while text made only of separators gives none. The
  // list parsers differ on "" and "," for this reason.
  EXPECT_EQ(toTexts(splitText(u"", u",")), Pieces{u""});
  EXPECT_EQ(toTexts(splitText(u"abc", u",")), Pieces{u"abc"});
  EXPECT_EQ(toTexts(splitText(u",,,", u",")), Pieces{});
  EXPECT_EQ(toTexts(splitText(u",a", u",")), (Pieces{u"", u"a"}));
  EXPECT_EQ(toTexts(splitText(u"a,,b,", u",")), (Pieces{u"a", u"", u"b"}));
  EXPECT_EQ(toTexts(splitText(u"a->b->", u"->")), (Pieces{u"a", u"b"}));
  // The leftmost full match of the separator cuts: in "a-->b" it starts at the second hyphen, so
  // the first stays with the left piece.
  EXPECT_EQ(toTexts(splitText(u"a-->b", u"->")), (Pieces{u"a-", u"b"}));
}

TEST(TrimText, DropsControlCharactersAndBlanksButNotOtherWhiteSpace) {
  EXPECT_EQ(trimText(u" \t\u0001a b\u001F\n "), u"a b");
  // A no-break space lies above U+0020, so it survives at both ends.
  EXPECT_EQ(trimText(u"\u00A0a\u00A0"), u"\u00A0a\u00A0");
  EXPECT_EQ(trimText(u" \t "), u"");
}

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Flattens the mappings into plain pairs in their stored order, so one comparison covers keys,
// escaped names and order.
Entries entriesOf(const FunctionMappings& mappings) {
  Entries out;
  for (const auto& entry : mappings.entries())
    out.emplace_back(entry.key, entry.escapedQxlName);
  return out;
}

struct MappingCase {
  std::u16string list;
  Entries entries;
};

void PrintTo(const MappingCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(test::u8(c.list));
}

class ParseMappingList : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ParseMappingList, GivesTrimmedEntriesInListOrder) {
  auto parsed = parseMappingList(GetParam().list);
  // A fatal assertion, because std::get on the other alternative would throw instead of reporting
  // a readable failure.
  ASSERT_TRUE(std::holds_alternative<FunctionMappings>(parsed));
  EXPECT_EQ(entriesOf(std::get<FunctionMappings>(parsed)), GetParam().entries);
}

// Trimming has to follow the cut at the arrow: " -> " gives two blank pieces and so an entry with
// an empty key and value. Trimmed first, it would be "->", which splits into no pieces at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMappingList,
    ::testing::Values(MappingCase{u"zr::Core::upper -> toUpper, zr::Core::lower->toLower",
                                  {{u"zr::Core::upper", u"toUpper"}, {u"zr::Core::lower", u"toLower"}}},
                      MappingCase{u",", {}},
                      MappingCase{u"a->b,", {{u"a", u"b"}}},  // a trailing comma is ignored
                      MappingCase{u"a->b->", {{u"a", u"b"}}}, // so is a trailing arrow after a value
                      MappingCase{u"->b", {{u"", u"b"}}}, MappingCase{u" -> ", {{u"", u""}}},
                      MappingCase{u"a->x, b->y, a->z", {{u"a", u"z"}, {u"b", u"y"}}}, // replaced in place
                      // The QXL name is host input: it is kept escaped, so it cannot close its quoted item.
                      MappingCase{u"f -> x\"] [\"y\\", {{u"f", u"x\\\"] [\\\"y\\\\"}}},
                      MappingCase{u"f -> a\u0001b", {{u"f", u"a\\u0001b"}}}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::to_string(info.index); });

struct MalformedCase {
  std::u16string list;
  std::u16string piece; // the entry the message quotes, as it stood in the list
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(test::u8(c.list));
}

class MalformedMappingList : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMappingList, FailsWithTheFirstMalformedEntryUntrimmed) {
  auto parsed = parseMappingList(GetParam().list);
  ASSERT_TRUE(std::holds_alternative<FailureIsmeralCompilationResult>(parsed));
  const auto& errors = std::get<FailureIsmeralCompilationResult>(parsed).errors();
  ASSERT_EQ(errors.size(), 1u);
  // The entry is quoted with its blanks: for "x -> y, bad , also bad" the message holds " bad ",
  // and the later bad entry adds no second error.
  EXPECT_EQ(errors[0].message, kMappingSyntax + GetParam().piece + u"\".");
  EXPECT_EQ(errors[0].location, parser::location::TarnelLocation::unknown());
}

// An empty entry is malformed when it is kept by the split: the whole of "", a leading one, or one
// between two commas. "a->" fails because its empty right side is dropped, leaving one piece where
// two are needed.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedMappingList,
                         ::testing::Values(MalformedCase{u"", u""}, MalformedCase{u"a->", u"a->"},
                                           MalformedCase{u"a->b->c", u"a->b->c"},
                                           MalformedCase{u"a->b,,c->d", u""}, MalformedCase{u",a->b", u""},
                                           MalformedCase{u"x -> y, bad , also bad", u" bad "},
                                           MalformedCase{u"upper", u"upper"}),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                           // Test names must be unique and may not contain characters such as
                           // arrows or commas, so the index serves as the name.
                           return std::to_string(info.index);
                         });

TEST(FunctionMappings, LooksUpByExactName) {
  auto parsed = parseMappingList(u"zr::Core::upper -> toUpper");
  const auto& mappings = std::get<FunctionMappings>(parsed);
  // Fatal, since the next line dereferences the pointer; a name that is not found gives null.
  ASSERT_NE(mappings.findEscapedQxlName(u"zr::Core::upper"), nullptr);
  EXPECT_EQ(*mappings.findEscapedQxlName(u"zr::Core::upper"), u"toUpper");
  EXPECT_EQ(mappings.findEscapedQxlName(u"upper"), nullptr);
  // The lookup is case-sensitive and wants the whole qualified name, not its last part.
  EXPECT_EQ(mappings.findEscapedQxlName(u"zr::core::upper"), nullptr);
}

// The blank piece in "a, ,b" is not empty when the list is split and becomes an empty name only by
// trimming. An empty list therefore means one empty name, and ",," means no names.
TEST(ParseInputList, TrimsEveryNameAndKeepsEmptyOnes) {
  EXPECT_EQ(parseInputList(u" payload , attributes "), (Pieces{u"payload", u"attributes"}));
  EXPECT_EQ(parseInputList(u""), Pieces{u""});
  EXPECT_EQ(parseInputList(u"a, ,b"), (Pieces{u"a", u"", u"b"}));
  EXPECT_EQ(parseInputList(u",,"), Pieces{});
}

// Throws if the text was decoded after all or if the failure carries no error, which fails the
// calling test.
utils::Text failureMessage(const std::variant<utils::Text, FailureIsmeralCompilationResult>& decoded) {
  return std::get<FailureIsmeralCompilationResult>(decoded).errors().at(0).message;
}

TEST(DecodeRequestText, DecodesUtf8WithReplacementCharacters) {
  // C3 A9 is one accented letter in UTF-8, whereas FF can never occur in UTF-8 and becomes U+FFFD
  // without failing the request.
  auto decoded = decodeRequestText("caf\xC3\xA9 \xFF!", "script");
  ASSERT_TRUE(std::holds_alternative<utils::Text>(decoded));
  EXPECT_EQ(std::get<utils::Text>(decoded), u"caf\u00E9 \uFFFD!");
}

TEST(DecodeRequestText, RefusesNullAndTooLongTexts) {
  EXPECT_EQ(failureMessage(decodeRequestText(nullptr, "input list")),
            u"The input list must not be a null pointer.");
  // The limit is inclusive: three units pass at a limit of 3, four do not.
  EXPECT_TRUE(std::holds_alternative<utils::Text>(decodeRequestText("abc", "script", 3)));
  const utils::Text tooLong =
      u"The script is longer than 3 UTF-16 code units, the most the compiler accepts.";
  EXPECT_EQ(failureMessage(decodeRequestText("abcd", "script", 3)), tooLong);
  // Twelve bytes cannot fit in 3 units, as a UTF-16 unit stands for at most three bytes of valid
  // UTF-8, so the byte length alone settles it.
  EXPECT_EQ(failureMessage(decodeRequestText("abcdefghijkl", "script", 3)), tooLong); // refused unread
  // A character outside the basic plane counts as two units.
  EXPECT_EQ(failureMessage(decodeRequestText("ab\xF0\x9F\x98\x80", "script", 3)), tooLong);
}

// The driver as a whole: which text is read first decides which failure a request gets.
TEST(GetIsmeralCompilationResult, ReportsProblemsInRequestOrder) {
  parser::phase::RuntimeContext context(nullptr);
  utils::Arena arena;
  // Runs one request through the driver and returns its first error's message; the context and
  // arena are shared by all the requests of this test.
  auto message = [&](const char* script, const char* mappings, const char* inputs) {
    const IsmeralCompilationResult r = getIsmeralCompilationResult(context, arena, script, mappings, inputs);
    EXPECT_FALSE(r.success());
    return r.errors().at(0).message;
  };
  // The script is read first, even when the mapping list is malformed.
  EXPECT_EQ(message(nullptr, "a->", nullptr), u"The script must not be a null pointer.");
  // A malformed mapping entry ends the request before the input list is read or the script parsed.
  EXPECT_EQ(message("this is { not Korvane", "f->g, h", nullptr), kMappingSyntax + u" h\".");
  // The texts read before the null one are acceptable here and in the next case, so the null is
  // the first problem met.
  EXPECT_EQ(message("1", nullptr, ""), u"The mapping list must not be a null pointer.");
  EXPECT_EQ(message("1", "f->g", nullptr), u"The input list must not be a null pointer.");
}

// What any exception ends in, wherever it is caught on the way to the host.
TEST(CurrentExceptionMessage, NamesWhatWasThrown) {
  // Each throw is wrapped in a function so that it happens inside the loop's try block. The cases
  // cover the compiler's own exception, exhausted memory, another standard exception, whose what()
  // text follows a prefix, and a thrown int, which has no text to add.
  const std::vector<std::pair<std::function<void()>, utils::Text>> cases = {
      {[] { throw CompilationException(u"Cannot translate this."); }, u"Cannot translate this."},
      {[] { throw std::bad_alloc(); }, u"Out of memory while compiling the script."},
      {[] { throw std::logic_error("the scope graph lost a node"); },
       u"Internal compiler error: the scope graph lost a node"},
      {[] { throw 42; }, u"Internal compiler error."},
  };
  for (const auto& [raise, expected] : cases) {
    try {
      raise();
      ADD_FAILURE() << "nothing thrown";
    } catch (...) {
      // The function takes no argument and works from the exception being handled, so it has to be
      // called inside the catch block.
      EXPECT_EQ(currentExceptionMessage(), expected);
    }
  }
}

} // namespace
} // namespace korvane::qxl

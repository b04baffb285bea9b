/*
 * Runs the identifier check over a table of texts: `If` passes while `if` is reserved, a letter
 * outside ASCII fails in any position, and empty text or a trailing line feed is refused.
 */
#include "TestSupport.h"
#include "sdk/NameIdentifierHelper.h"

namespace korvane::sdk {
namespace {

TEST(NameIdentifierHelper, AcceptsLetterThenLettersDigitsAndUnderscoresExceptReservedWords) {
  struct Case {
    const char16_t* text;
    bool valid;
  };
  const Case cases[] = {
      {u"a", true},    {u"abc_1Z", true}, {u"If", true},    {u"_a", false},  {u"1a", false},
      {u"a-b", false}, {u"é", false},     {u"aé", false},   {u"", false},    {u"if", false},
      {u"---", false}, {u"async", false}, {u"null", false}, {u"a b", false}, {u"a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(korvane::test::u8(c.text));
    EXPECT_EQ(NameIdentifierHelper::isValidIdentifier(c.text), c.valid);
  }
}

} // namespace
} // namespace korvane::sdk

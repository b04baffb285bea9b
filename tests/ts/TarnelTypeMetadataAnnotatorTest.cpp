#include "ts/TarnelTypeMetadataAnnotator.h"

#include <string>
#include <vector>

#include "TestSupport.h"
#include "grammar/DocumentTestSupport.h"
#include "parser/ast/types/TarnelTypeNode.h"
#include "ts/ScalarTypes.h"
#include "ts/TypeTestSupport.h"

namespace korvane::ts {
namespace {

using test::u8;

class TarnelTypeMetadataAnnotatorTest : public test::TypeTest {
 protected:
  // The entries that the "<~" schema of the written type adds to `result`.
  std::vector<std::string> annotate(std::string_view written, TarnelType* result) {
    test::GrammarHarness h(written);
    h.grammar().documentSyntaxVersion = utils::KorvaneVersion(2, 0);
    auto* node = parser::ast::dyn_cast<parser::ast::TarnelTypeNodeWithSchema>(
        test::parseWith(h, &grammar::Grammar::typeExpression));
    EXPECT_NE(node, nullptr) << written;
    if (node == nullptr || node->asTypeSchema() == nullptr)
      return {"no schema"};
    TarnelTypeMetadataAnnotator(*node->asTypeSchema(), result, nullptr).annotate();
    std::vector<std::string> out;
    if (result->rawMetadata() == nullptr)
      return {"no metadata"};
    for (const Metadata* entry : result->metadata())
      out.push_back(u8(entry->toString()));
    return out;
  }
};

TEST_F(TarnelTypeMetadataAnnotatorTest, EachPlainlyNamedPropertyBecomesAnEntryInOrder) {
  struct Case {
    const char* written;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      // Values decoded by their own quote; a number, a boolean and null keep their text.
      {R"(String <~ {a: 'it\'s', "b": "q\"", a: 1.50, c: true, d: null})",
       {R"("a": "it's")", R"("b": "q\"")", R"("a": 1.50)", R"("c": true)", R"("d": null)"}},
      // Arrays and objects element by element; a computed key, an expression and a call are
      // unknown, and so is a variable without a scope graph to resolve it.
      {R"(String <~ {a: [1, "s", x], o: {k: 1, (1 + 2): "v"}, e: 1 + 2, f: g(1)})",
       {R"("a": [1, "s", "unknown"])", "\"o\": {\n  \"k\": 1, \n  \"unknown\": \"v\"\n}", R"("e": "unknown")",
        R"("f": "unknown")"}},
      // A malformed unicode escape keeps the text as written.
      {R"(String <~ {u: "\u12"})", {R"("u": "\\u12")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(annotate(c.written, StringType::create()), c.entries);
  }
}

TEST_F(TarnelTypeMetadataAnnotatorTest, AnEmptySchemaMarksPresentEmptyMetadataAndEntriesFollowExistingOnes) {
  TarnelType* empty = StringType::create();
  EXPECT_EQ(annotate("String <~ {}", empty), std::vector<std::string>());
  EXPECT_NE(empty->rawMetadata(), nullptr);
  TarnelType* documented = StringType::create()->withDocumentation(utils::TextView(u"doc"), at(1, 2));
  const std::vector<std::string> entries = annotate("String <~ {z: 1}", documented);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], R"("z": 1)");

  // The property name is the text as written: its escapes are not decoded.
  TarnelType* named = StringType::create();
  annotate(R"(String <~ {"b\n": 1})", named);
  ASSERT_EQ(named->metadata().size(), 1u);
  EXPECT_EQ(named->metadata()[0]->name, u"b\\n");
}

} // namespace
} // namespace korvane::ts

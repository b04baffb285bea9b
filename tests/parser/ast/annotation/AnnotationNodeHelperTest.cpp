/*
 * Checks how the arguments of an annotation are read back as a text, a list of texts or a map, and
 * how an annotation is picked from a list by its name. The fixture turns pairs of name and value
 * into an annotation node, which the lookups then search by argument name. A text lookup gives no
 * value both for an absent name and for a value that is not a literal, so its result does not tell
 * the two apart.
 */
#include "parser/ast/annotation/AnnotationNodeHelper.h"

#include "parser/ast/NodeTestSupport.h"
#include "parser/ast/annotation/AnnotationNode.h"
#include "parser/ast/structure/ArrayNode.h"
#include "parser/ast/structure/StringNodes.h"

namespace korvane::parser::ast {
namespace {

using test::NodeFixture;
using Texts = std::vector<utils::Text>;

class AnnotationArguments : public NodeFixture {
 protected:
  // «@A(n1 = v1, n2 = v2, ...)»
  AnnotationNode* annotationWith(std::vector<std::pair<const char16_t*, AstNode*>> args) {
    std::vector<AnnotationArgumentNode*> list;
    for (auto& [argName, value] : args)
      list.push_back(make<AnnotationArgumentNode>(name(argName), value));
    return make<AnnotationNode>(name(u"A"), make<AnnotationArgumentsNode>(std::move(list)));
  }
  StringNode* str(const char16_t* text) { return make<StringNode>(text); }
};

TEST_F(AnnotationArguments, LiteralValuesReadAsText) {
  auto* a =
      annotationWith({{u"v", str(u"2.3.0")}, {u"n", lit(u"1")}, {u"r", ref(u"x")}, {u"v", str(u"later")}});
  EXPECT_EQ(AnnotationNodeHelper::argString(u"v", *a), u"2.3.0"); // the first of a repeated name
  EXPECT_EQ(AnnotationNodeHelper::argString(u"n", *a), u"1");
  // Argument names are compared with case, so `V` does not find `v`.
  EXPECT_EQ(AnnotationNodeHelper::argString(u"V", *a), std::nullopt);
  EXPECT_EQ(AnnotationNodeHelper::argString(u"r", *a), std::nullopt);
  EXPECT_EQ(AnnotationNodeHelper::argString(u"w", *a), std::nullopt);
  EXPECT_EQ(AnnotationNodeHelper::argString(u"v", *make<AnnotationNode>(name(u"A"))), std::nullopt);

  // The map keeps literal arguments only, a repeated name with its last value.
  const std::map<utils::Text, utils::Text> expected = {{u"v", u"later"}, {u"n", u"1"}};
  // For `v` the map holds `later` where argString() gives `2.3.0`, so one cannot stand in for the
  // other when a name may repeat. The reference under `r` is left out.
  EXPECT_EQ(AnnotationNodeHelper::argsAsMap(*a), expected);
  EXPECT_TRUE(AnnotationNodeHelper::argsAsMap(*make<AnnotationNode>(name(u"A"))).empty());
}

TEST_F(AnnotationArguments, ArraysReadAsTextLists) {
  auto* a = annotationWith({{u"l", make<ArrayNode>(NodeList{str(u"a"), ref(u"x"), str(u"b")})},
                            {u"e", make<ArrayNode>(NodeList{})},
                            {u"s", str(u"a")}});
  // The reference is skipped without failing the whole list, so `b` moves from index 2 in the
  // array to index 1 in the result.
  EXPECT_EQ(AnnotationNodeHelper::argStringSeq(u"l", *a), (Texts{u"a", u"b"}));
  EXPECT_EQ(AnnotationNodeHelper::argStringSeq(u"e", *a), Texts{});
  // A single text is not turned into a list of one. No value means the argument is not an array,
  // while an empty array gives an empty list.
  EXPECT_EQ(AnnotationNodeHelper::argStringSeq(u"s", *a), std::nullopt);
  EXPECT_EQ(AnnotationNodeHelper::argString(u"l", *a), std::nullopt);
}

TEST_F(AnnotationArguments, CodeAnnotationIsFoundByFullName) {
  auto* since = make<AnnotationNode>(name(u"Since"));
  auto* qualified = make<AnnotationNode>(name(u"zr::Core::Since"));
  auto* secondSince = make<AnnotationNode>(name(u"Since"));
  const std::vector<AnnotationNode*> list = {qualified, since, secondSince};
  // The qualified name comes first in the list but is passed over, as its last segment alone is
  // not enough; of the two equal names the earlier one is returned.
  EXPECT_EQ(findCodeAnnotation(list, *name(u"Since")), since);
  // The loader takes part in the comparison, so the same name with a loader finds nothing.
  EXPECT_EQ(findCodeAnnotation(list, *make<NameIdentifier>(u"Since", u"loader")), nullptr);
}

} // namespace
} // namespace korvane::parser::ast

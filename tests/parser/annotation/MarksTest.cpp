/*
 * Checks how parse marks behave as values and how a node hands them back. The first two tests
 * build marks on their own and compare equality, hash and printed form. The last two attach
 * arena-made marks to a NameIdentifier with annotate and read them back by class or by position,
 * once after changing a mark that is already attached.
 */
#include "parser/annotation/Marks.h"

#include "TestSupport.h"
#include "parser/ast/NameIdentifier.h"
#include "utils/Arena.h"

namespace korvane::parser::annotation {
namespace {

TEST(Marks, EqualityFollowsClassAndFields) {
  struct Case {
    const char* what;
    AstNodeAnnotation* a;
    AstNodeAnnotation* b;
    bool equal;
  };
  // The arena holds the marks of the table, so the rows can keep plain pointers for the length of
  // the test.
  utils::Arena arena;
  // Upcasts a mark of whatever class make returns, so that one pair of columns can hold different
  // classes and the comparison starts from the base interface.
  auto mk = [&](auto* m) -> AstNodeAnnotation* { return m; };
  const Case cases[] = {
      {"not forms", mk(arena.make<BooleanNotTypeAnnotation>(NotType::Word)),
       mk(arena.make<BooleanNotTypeAnnotation>(NotType::Exclamation)), false},
      {"same not form", mk(arena.make<BooleanNotTypeAnnotation>(NotType::Word)),
       mk(arena.make<BooleanNotTypeAnnotation>(NotType::Word)), true},
      {"quotes", mk(arena.make<QuotedStringAnnotation>(u'\'')), mk(arena.make<QuotedStringAnnotation>(u'"')),
       false},
      {"same quote", mk(arena.make<QuotedStringAnnotation>(u'`')),
       mk(arena.make<QuotedStringAnnotation>(u'`')), true},
      {"since text", mk(arena.make<DeprecatedAnnotation>(u"2.2.0")),
       mk(arena.make<DeprecatedAnnotation>(u"2.2")), false},
      {"interpolation form", mk(arena.make<InterpolationExpressionAnnotation>(true)),
       mk(arena.make<InterpolationExpressionAnnotation>(false)), false},
      {"labels", mk(arena.make<LabelsAstNodeAnnotation>(std::vector<utils::Text>{u"a", u"b"})),
       mk(arena.make<LabelsAstNodeAnnotation>(std::vector<utils::Text>{u"b", u"a"})), false},
      {"versions", mk(arena.make<SinceAstNodeAnnotation>(versioncheck::SVersion(2, 3, 0))),
       mk(arena.make<SinceAstNodeAnnotation>(versioncheck::SVersion(2, 3, 0))), true},
      {"field-less marks of one class", mk(arena.make<BracketSelectorAnnotation>()),
       mk(arena.make<BracketSelectorAnnotation>()), true},
      {"field-less marks of two classes", mk(arena.make<BracketSelectorAnnotation>()),
       mk(arena.make<InjectedNodeAnnotation>()), false},
      {"field-less marks of two other classes", mk(arena.make<InternalAstNodeAnnotation>()),
       mk(arena.make<SingleKeyValuePairNodeAnnotation>()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Asked in both directions, because an equals that looked at one side's class or fields alone
    // could pass one way and fail the other.
    EXPECT_EQ(c.a->equals(*c.b), c.equal);
    EXPECT_EQ(c.b->equals(*c.a), c.equal);
    // Hashes are compared for equal pairs alone: equal marks must hash alike, while unequal ones
    // are free to collide.
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
}

TEST(Marks, TextForms) {
  EXPECT_EQ(BooleanNotTypeAnnotation(NotType::Exclamation).toString(),
            u"BooleanNotTypeAnnotation(Exclamation)");
  // The version here is plain text and is printed as given, which fits the table above, where
  // 2.2.0 and 2.2 are different marks.
  EXPECT_EQ(DeprecatedAnnotation(u"2.2.0").toString(), u"DeprecatedAnnotation(2.2.0)");
  EXPECT_EQ(InterpolationExpressionAnnotation(false).toString(), u"InterpolationExpressionAnnotation(false)");
  EXPECT_EQ(QuotedStringAnnotation(u'"').toString(), u"QuotedStringAnnotation(\")");
  EXPECT_EQ(SinceAstNodeAnnotation(versioncheck::SVersion(2, 4, 0)).toString(),
            u"SinceAstNodeAnnotation(SVersion(2,4,0))");
  EXPECT_EQ(LabelsAstNodeAnnotation({u"x", u"y"}).toString(), u"LabelsAstNodeAnnotation(List(x,y))");
  // A mark without fields still prints its empty parentheses.
  EXPECT_EQ(DescendantsIncludeThisAnnotation().toString(), u"DescendantsIncludeThisAnnotation()");
}

TEST(Marks, NegationWrittenAsWordCarriesBothMarksInOrder) {
  utils::Arena arena;
  auto* node = arena.make<ast::NameIdentifier>(u"x");
  // annotate returns the node, which allows the chain; the marks keep the order of the calls, so
  // the deprecation mark is found at index 1.
  node->annotate(arena.make<BooleanNotTypeAnnotation>(NotType::Word))
      ->annotate(arena.make<DeprecatedAnnotation>(u"2.2.0"));
  ASSERT_EQ(node->annotations().size(), 2u);
  EXPECT_EQ(node->annotation<BooleanNotTypeAnnotation>()->notType, NotType::Word);
  EXPECT_EQ(node->annotations()[1]->kind(), MarkKind::DeprecatedAnnotation);
  // A missing class is an ordinary answer: null from the single lookup, an empty list from the
  // plural one.
  EXPECT_EQ(node->annotation<CustomInterpolationAnnotation>(), nullptr);
  EXPECT_TRUE(node->annotationsBy<InfixNotationFunctionCallAnnotation>().empty());
}

TEST(Marks, SinceVersionIsReassignedInPlace) {
  utils::Arena arena;
  auto* node = arena.make<ast::NameIdentifier>(u"f");
  node->annotate(arena.make<SinceAstNodeAnnotation>(versioncheck::SVersion(2, 5, 0)));
  const SinceAstNodeAnnotation* mark = node->annotation<SinceAstNodeAnnotation>();
  // The lookup gives a pointer to const, yet version can be assigned through it. The write goes to
  // the attached mark itself, so the next lookup sees 2.3.0 without another annotate call.
  mark->version = versioncheck::SVersion(2, 3, 0);
  EXPECT_EQ(node->annotation<SinceAstNodeAnnotation>()->version, versioncheck::SVersion(2, 3, 0));
  EXPECT_TRUE(mark->equals(SinceAstNodeAnnotation(versioncheck::SVersion(2, 3, 0))));
}

} // namespace
} // namespace korvane::parser::annotation

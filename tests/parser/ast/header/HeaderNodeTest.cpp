/*
 * Checks the header node that holds a program's directives: the two ready-made headers, the
 * location derived from the directives, and equality, hash and text form. The fixture builds
 * imports and locations in one arena over a filler input. A header's directive list can change
 * after construction, and the tests fix which answers follow the list and which stay as they were.
 */
#include "parser/ast/header/HeaderNode.h"

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "parser/ast/NameIdentifier.h"
#include "parser/ast/header/directives/ImportDirective.h"
#include "parser/ast/header/directives/VersionDirective.h"
#include "utils/Arena.h"

namespace korvane::parser::ast {
namespace {

using annotation::InjectedNodeAnnotation;

class Headers : public ::testing::Test {
 protected:
  const location::TarnelLocation* loc(int32_t s, int32_t e) {
    return arena.make<location::TarnelLocation>(location::Position::indexed(s, &input),
                                                location::Position::indexed(e, &input),
                                                NameIdentifier::ANONYMOUS_NAME());
  }
  // Each call builds new nodes, so two imports of one module are equal in content without being
  // the same object, which the equality test relies on.
  ImportDirective* import(const char16_t* module) {
    return arena.make<ImportDirective>(
        arena.make<ImportedElement>(arena.make<NameIdentifier>(module), nullptr),
        arena.make<ImportedElements>(std::vector<ImportedElement*>{}), CodeAnnotations{});
  }
  utils::Arena arena;
  SafeStringBasedParserInput input{utils::Text(100, u'x')};
};

TEST_F(Headers, EmptyHeaderIsMarkedInjectedAndHasNoChildren) {
  HeaderNode* header = HeaderNode::emptyHeader(arena);
  EXPECT_TRUE(header->children().empty());
  EXPECT_EQ(header->annotationsBy<InjectedNodeAnnotation>().size(), 1u);
  EXPECT_TRUE(header->location().isUnknownSingleton());
  // Directives can be added to a header later, so a shared empty header would pass one user's
  // additions on to the next.
  EXPECT_NE(HeaderNode::emptyHeader(arena), header);
}

TEST_F(Headers, DefaultHeaderHoldsOneInjectedVersionDirective) {
  HeaderNode* header = HeaderNode::withVersion(arena);
  EXPECT_TRUE(header->annotations().empty());
  ASSERT_EQ(header->children().size(), 1u);
  auto* version = dyn_cast<VersionDirective>(header->children().front());
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->major->v, u"2");
  EXPECT_EQ(version->minor->v, u"0");
  // The mark sits on the directive alone: neither the header nor the two version numbers carry it,
  // so code looking for injected nodes must ask the directive.
  EXPECT_TRUE(version->hasAnnotation<InjectedNodeAnnotation>());
  EXPECT_TRUE(version->major->annotations().empty());
  EXPECT_TRUE(version->minor->annotations().empty());
  EXPECT_TRUE(version->codeAnnotations.empty());
  // The injected directive has no place in the source, so the header has no span to take and
  // reports the shared unknown location.
  EXPECT_TRUE(header->location().isUnknownSingleton());
  EXPECT_TRUE(header->equals(
      arena.make<HeaderNode>(std::vector<DirectiveNode*>{VersionDirective::createDefault(arena)})));
}

TEST_F(Headers, LocationIsTheSpanOfTheDirectivesComputedOnce) {
  ImportDirective* a = import(u"a");
  ImportDirective* b = import(u"b");
  a->setLocation(loc(3, 10));
  b->setLocation(loc(12, 20));
  // The span runs from the start of the first directive to the end of the last, so 3 to 10 and 12
  // to 20 give 3 to 20, gap included. Both directives get their locations before the header is
  // made.
  auto* header = arena.make<HeaderNode>(std::vector<DirectiveNode*>{a, b});
  EXPECT_EQ(header->location().startPosition.index(), 3);
  EXPECT_EQ(header->location().endPosition.index(), 20);

  // Phases replace the list later (an import appended, inputs put in front): the span stays.
  ImportDirective* injected = import(u"zr::Core");
  injected->setLocation(loc(50, 60));
  header->directives.push_back(injected);
  // The new directive ends at 60, yet the header still ends at 20, while children() reads the
  // current list and shows the addition.
  EXPECT_EQ(header->location().endPosition.index(), 20);
  EXPECT_EQ(header->children().back(), injected);
}

TEST_F(Headers, EqualityFollowsTheDirectivesInOrder) {
  auto* ab = arena.make<HeaderNode>(std::vector<DirectiveNode*>{import(u"a"), import(u"b")});
  auto* ab2 = arena.make<HeaderNode>(std::vector<DirectiveNode*>{import(u"a"), import(u"b")});
  auto* ba = arena.make<HeaderNode>(std::vector<DirectiveNode*>{import(u"b"), import(u"a")});
  auto* a = arena.make<HeaderNode>(std::vector<DirectiveNode*>{import(u"a")});
  // Location and marks are made to differ here to show that equality and hash look only at the
  // directives.
  ab2->setLocation(loc(1, 2));
  ab2->annotate(arena.make<InjectedNodeAnnotation>());
  EXPECT_TRUE(ab->equals(ab2));
  EXPECT_EQ(ab->hash(), ab2->hash());
  EXPECT_FALSE(ab->equals(ba));
  // One list is the start of the other, so comparing just the common part would wrongly succeed;
  // asking from both sides catches a length check made in one direction only.
  EXPECT_FALSE(ab->equals(a));
  EXPECT_FALSE(a->equals(ab));
  // The null second part of the imported element prints as `None`, and empty lists print as
  // `List()`.
  EXPECT_EQ(a->toString(),
            u"HeaderNode(List(ImportDirective(ImportedElement(a,None),ImportedElements(List()),List())))");
}

} // namespace
} // namespace korvane::parser::ast

/*
 * Checks names made of segments joined by `::`, with an optional loader in front of a `!`:
 * splitting them, deriving parents and children, parsing written text, and keeping the texts after
 * their sources are gone. The fixture gives each test an arena of its own, so derived nodes such
 * as parents and clones stay valid until that test ends. The last test needs no arena and compares
 * qualified names by local name and namespace instead.
 */
#include "parser/ast/NameIdentifier.h"

#include "TestSupport.h"
#include "parser/SafeStringBasedParserInput.h"
#include "utils/Arena.h"

#include <memory>
#include <type_traits>

namespace korvane::parser::ast {
namespace {

class Names : public ::testing::Test {
 protected:
  utils::Arena arena;
};

TEST_F(Names, SegmentsAndLocalNames) {
  struct Case {
    const char16_t* name;
    size_t segments;
    const char16_t* local;
    bool isLocal;
  };
  // Empty pieces at the end are dropped, while those in front count: `a::b::` has two segments,
  // and `::a` also has two, the first of them empty. The empty name keeps its single empty
  // segment, but `::` has none, and its local name is then the empty text. A name with no segment
  // or one is a local reference.
  const Case cases[] = {
      {u"a::b::c", 3, u"c", false}, {u"a::b::", 2, u"b", false}, {u"::a", 2, u"a", false},
      {u"a", 1, u"a", true},        {u"", 1, u"", true},         {u"::", 0, u"", true},
      {u"::::", 0, u"", true},
  };
  for (const Case& c : cases) {
    NameIdentifier n(c.name);
    SCOPED_TRACE(test::u8(c.name));
    EXPECT_EQ(n.segments().size(), c.segments);
    EXPECT_EQ(n.localName(arena)->name, c.local);
    EXPECT_EQ(n.isLocalReference(), c.isLocal);
  }
  // With no segments there is nothing to cut off, so the result is null and not an empty name.
  EXPECT_EQ(NameIdentifier(u"::").parent(arena), nullptr);
}

TEST_F(Names, FullyQualifiedNamesAndLoaders) {
  NameIdentifier withLoader(u"a::b", u"l");
  EXPECT_EQ(withLoader.fullQualifiedName(), u"l!a::b");
  EXPECT_EQ(withLoader.toString(), u"a::b");
  // An empty loader still counts as present, so the `!` is written for it.
  EXPECT_EQ(NameIdentifier(u"a", u"").fullQualifiedName(), u"!a");
  EXPECT_FALSE(withLoader.localName(arena)->loader.has_value());

  // Extending a name drops the loader `l`, just as taking its local name does, whereas parent()
  // keeps it.
  NameIdentifier* extended = NameIdentifier(u"a", u"l").child(arena, u"b");
  EXPECT_EQ(extended->name, u"a::b");
  EXPECT_FALSE(extended->loader.has_value());
  EXPECT_EQ(NameIdentifier::fromElements(arena, {})->name, u"");
}

TEST_F(Names, ParsesWrittenNames) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    std::optional<utils::Text> loader;
  };
  // The first `!` piece is the loader and the second the name, so the `c` of `a!b!c` is ignored.
  // Empty pieces at the end go first: `a!` leaves one piece, which is the name, while `!a` keeps
  // its leading empty piece as an empty loader.
  const Case cases[] = {
      {u"l!a::b", u"a::b", u"l"},         {u"a!b!c", u"b", u"a"},
      {u"a!", u"a", std::nullopt},        {u"!a", u"a", u""},
      {u"a::b::", u"a::b", std::nullopt}, {u"", u"", std::nullopt},
      {u"!!!", u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    NameIdentifier* n = NameIdentifier::fromFQN(arena, c.text);
    EXPECT_EQ(n->name, c.name);
    EXPECT_EQ(n->loader, c.loader);
  }
}

TEST_F(Names, ParentIsLocatedFromTheNameStart) {
  // Ten spaces put the seven units of the name at 10 to 17. The loader is set on the node but is
  // not in this text, so the parent's end index is its start plus the length of its qualified
  // name, 10 + 6, and not 14, where `a::b` ends in the text.
  utils::Text text = utils::Text(10, u' ') + u"a::b::c";
  SafeStringBasedParserInput input(text);
  auto* n = arena.make<NameIdentifier>(u"a::b::c", u"l");
  n->setLocation(arena.make<location::TarnelLocation>(location::Position::indexed(10, &input),
                                                      location::Position::indexed(17, &input),
                                                      NameIdentifier::ANONYMOUS_NAME()));
  NameIdentifier* p = n->parent(arena);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, u"a::b");
  EXPECT_EQ(p->loader, std::optional<utils::Text>(u"l"));
  EXPECT_EQ(p->location().startPosition.index(), 10);
  EXPECT_EQ(p->location().endPosition.index(), 16);  // "l!a::b" is six units long
  EXPECT_EQ(p->location().endPosition.column(), 18); // keeps the end column of the whole name
  // The empty first segment of `::a` is a real parent with an empty name; a single segment has
  // none, so callers must be ready for null.
  EXPECT_EQ(NameIdentifier(u"::a").parent(arena)->name, u"");
  EXPECT_EQ(NameIdentifier(u"a").parent(arena), nullptr);
  // A name without location gives a parent located from the unknown position.
  EXPECT_EQ(NameIdentifier(u"x::y").parent(arena)->location().locationString(), u"Unknown location");
}

TEST_F(Names, ImplicitParameterNamesAreDistinctButEqual) {
  NameIdentifier* a = NameIdentifier::dollar(arena);
  NameIdentifier* b = NameIdentifier::dollar(arena);
  // Marks are kept on the node, so one node shared by both calls would carry a mark set for one
  // use over to the other.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->equals(b));
  EXPECT_EQ(a->annotationsBy<annotation::InjectedNodeAnnotation>().size(), 1u);
  EXPECT_EQ(NameIdentifier::dollarDollar(arena)->name, u"$$");
}

TEST_F(Names, CloneKeepsMarksCommentsAndLocation) {
  auto* n = arena.make<NameIdentifier>(u"x");
  auto* mark = arena.make<annotation::InjectedNodeAnnotation>();
  n->annotate(mark);
  n->setLocation(&location::TarnelLocation::unknown());
  NameIdentifier* copy = n->cloneAst(arena);
  EXPECT_NE(copy, n);
  EXPECT_TRUE(copy->equals(n));
  // The clone refers to the same mark object; marks are not copied along with the node.
  EXPECT_EQ(copy->annotations().front(), mark);
  EXPECT_EQ(copy->storedLocation(), n->storedLocation());
}

TEST_F(Names, KeepTheirTextsWhereverTheyAreMade) {
  static_assert(std::is_trivially_destructible_v<NameIdentifier>);
  const utils::Text longName = u"zr::module::WithAFairlyLongName";
  // Made by an arena: the texts are copied into it, so the caller's temporaries may go.
  const size_t before = arena.bytesAllocated();
  NameIdentifier* made = arena.make<NameIdentifier>(utils::Text(longName), utils::Text(u"loader"));
  EXPECT_EQ(made->name, longName);
  EXPECT_EQ(made->loader, u"loader");
  EXPECT_NE(made->name.data(), longName.data());
  // The 6 is the length of `loader`. The sum is exact, so a terminator, a second copy or a
  // destructor record in the arena would make this fail.
  EXPECT_EQ(arena.bytesAllocated() - before,
            sizeof(NameIdentifier) + (longName.size() + 6) * sizeof(char16_t));
  // Made outside an arena from a temporary: the name keeps a copy of its own.
  const NameIdentifier outside(longName + u"::x");
  EXPECT_EQ(outside.name, longName + u"::x");
  // Shared names, clones into another arena and replaced texts are independent of their sources.
  utils::Arena other;
  std::shared_ptr<const NameIdentifier> shared;
  const NameIdentifier* clone = nullptr;
  {
    utils::Text source = longName;
    shared = NameIdentifier::shared(source, utils::Text(u"l"));
    clone = made->doClone(other);
    // Overwriting the source before it goes out of scope makes a name that merely viewed it read
    // `x` units, instead of passing by luck on freed memory that still holds the old text.
    source.assign(source.size(), u'x');
  }
  EXPECT_EQ(shared->fullQualifiedName(), u"l!" + longName);
  EXPECT_EQ(clone->name, longName);
  // A clone made into another arena needs its own text, or it would depend on the lifetime of the
  // first arena.
  EXPECT_NE(clone->name.data(), made->name.data());
  {
    utils::Text replacement = u"a::b::ReplacedAfterConstruction";
    made->setName(replacement);
    made->setLoader(std::nullopt);
    replacement.assign(replacement.size(), u'x');
  }
  EXPECT_EQ(made->name, u"a::b::ReplacedAfterConstruction");
  EXPECT_FALSE(made->loader.has_value());
  EXPECT_EQ(clone->name, longName);
}

TEST(QNames, SelectionAndPatterns) {
  QName key(u"a", u"ns"), bare(u"a", std::nullopt), selectorNs(u"a", u"ns");
  // A selector without a namespace accepts a key in `ns`, but a selector with one is not met by a
  // key that has none, so the two sides cannot be swapped.
  EXPECT_TRUE(key.selectedBy(bare));
  EXPECT_TRUE(key.selectedBy(selectorNs));
  EXPECT_FALSE(bare.selectedBy(selectorNs));
  QName flagged(u"a", std::nullopt);
  flagged.matchesAllNs = true;
  EXPECT_TRUE(flagged.matchesPattern(key));
  EXPECT_FALSE(bare.matchesPattern(key));
  // The flag widens matchesPattern() but stays out of equality and hash, which must agree for
  // names used as hash keys.
  EXPECT_TRUE(flagged == bare);
  EXPECT_EQ(flagged.hash(), bare.hash());
}

} // namespace
} // namespace korvane::parser::ast

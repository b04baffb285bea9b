/*
 * Exercises a text value whose UTF-16 code units live in an arena or belong to someone else. Each
 * test but the last builds its values from a local arena, which has to outlive them because a
 * value refers to the units and does not own them. The expected results come mostly from the same
 * operation on a plain view or text, so the tests pin agreement with those types in reading,
 * ordering, hashing and joining.
 */
#include "utils/ArenaText.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <unordered_set>

namespace korvane::utils {
namespace {

TEST(ArenaText, CopiesItsTextIntoTheArenaAndStaysTrivial) {
  // Dropping a value runs no code, so an arena can release the units without visiting the values.
  // Sixteen bytes leave room for a pointer and a 64-bit length, which keeps passing by value
  // cheap.
  static_assert(std::is_trivially_destructible_v<ArenaText> && sizeof(ArenaText) <= 16);
  Arena arena;
  ArenaText kept;
  {
    // Outlived by kept on purpose: the comparison after this block also shows that the copy does
    // not need its source alive.
    Text source = u"a name well beyond the short-text buffer";
    kept = ArenaText(arena, source);
    source.assign(source.size(), u'x'); // the copy does not follow its source
  }
  EXPECT_EQ(kept, u"a name well beyond the short-text buffer");
  // The text has 40 units, so exactly 80 bytes are counted: no terminator and no header.
  EXPECT_EQ(arena.bytesAllocated(), kept.size() * sizeof(char16_t));
  // Copies of the value share the code units.
  const ArenaText copy = kept;
  EXPECT_EQ(copy.data(), kept.data());
  // An empty text takes nothing from the arena.
  const size_t before = arena.bytesAllocated();
  EXPECT_TRUE(ArenaText(arena, u"").empty());
  EXPECT_EQ(arena.bytesAllocated(), before);
  EXPECT_TRUE(ArenaText().empty());
  EXPECT_EQ(ArenaText().view(), TextView());
}

TEST(ArenaText, ReadsLikeAView) {
  Arena arena;
  const ArenaText t(arena, u"zr::Core::map");
  const TextView v = u"zr::Core::map";
  EXPECT_EQ(t.size(), v.size());
  EXPECT_EQ(t.front(), u'z');
  EXPECT_EQ(t.back(), u'p');
  EXPECT_EQ(t[2], u':');
  EXPECT_EQ(t.substr(4), v.substr(4));
  EXPECT_EQ(t.substr(4, 4), u"Core");
  EXPECT_EQ(t.find(u"::"), v.find(u"::"));
  // The separators stand at 2 and 8. From index 3 the search sees a colon followed by C, so it has
  // to go on to 8.
  EXPECT_EQ(t.find(u"::", 3), v.find(u"::", 3));
  EXPECT_EQ(t.find(u'!'), ArenaText::npos);
  EXPECT_EQ(t.rfind(u"::"), v.rfind(u"::"));
  EXPECT_TRUE(t.starts_with(u"zr::"));
  EXPECT_TRUE(t.starts_with(u'z'));
  EXPECT_FALSE(t.starts_with(u"Core"));
  EXPECT_TRUE(t.ends_with(u"map"));
  EXPECT_EQ(Text(t.begin(), t.end()), v);
  const TextView asView = t;
  // Equal addresses, not just equal content: converting to a view copies no units.
  EXPECT_EQ(asView.data(), t.data());
  const Text owned = t;
  EXPECT_EQ(owned, v);
  EXPECT_EQ(t.str(), v);
}

TEST(ArenaText, ComparesAndOrdersWithEveryTextForm) {
  Arena arena;
  struct Case {
    const char16_t* left;
    const char16_t* right;
  };
  // Equal, shorter, longer, differing in the last unit, empty.
  const Case cases[] = {{u"abc", u"abc"}, {u"ab", u"abc"}, {u"abc", u"ab"},
                        {u"abd", u"abc"}, {u"", u"a"},     {u"", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(Text(c.left) + u" vs " + Text(c.right)));
    const ArenaText a(arena, c.left);
    const ArenaText b(arena, c.right);
    const Text bText = c.right;
    const TextView bView = c.right;
    // The views decide what is expected, so a new row in the table needs no result written beside
    // it.
    const bool equal = TextView(c.left) == TextView(c.right);
    const bool less = TextView(c.left) < TextView(c.right);
    EXPECT_EQ(a == b, equal);
    EXPECT_EQ(a == bText, equal);
    EXPECT_EQ(bText == a, equal);
    EXPECT_EQ(a == bView, equal);
    EXPECT_EQ(a == c.right, equal);
    EXPECT_EQ(a != bText, !equal);
    EXPECT_EQ(a < b, less);
    EXPECT_EQ(a < bText, less);
    EXPECT_EQ(a < bView, less);
    // Checked in both directions: unequal pairs must also hash differently. That holds for these
    // rows, but an added pair could collide by chance.
    EXPECT_EQ(hashText(a) == hashText(b), equal);
    EXPECT_EQ(hashText(a), hashText(TextView(c.left)));
    EXPECT_EQ(std::hash<ArenaText>()(a), hashText(TextView(c.left)));
  }
}

TEST(ArenaText, ConcatenatesIntoANewText) {
  Arena arena;
  const ArenaText name(arena, u"Core");
  const Text zr = u"zr";
  EXPECT_EQ(zr + u"::" + name, u"zr::Core");
  EXPECT_EQ(name + u"::map", u"Core::map");
  EXPECT_EQ(name + zr, u"Corezr");
  EXPECT_EQ(name + u'!', u"Core!");
  EXPECT_EQ(u"!" + name, u"!Core");
  EXPECT_EQ(TextView(u"zr::") + name, u"zr::Core");
  EXPECT_EQ(name + name, u"CoreCore");
  EXPECT_EQ(name, u"Core"); // unchanged by any of it
}

TEST(ArenaText, KeysOrderedAndHashedContainers) {
  Arena arena;
  // Declared after the arena and so destroyed before it; the keys in both containers refer to
  // units that the arena holds.
  std::map<ArenaText, int, std::less<>> ordered;
  std::unordered_set<ArenaText> hashed;
  // The second a gets its own copy in the arena, at another address. Three entries at the end
  // therefore prove that keys are matched by content.
  for (const char16_t* t : {u"b", u"a", u"c", u"a"}) {
    ordered.emplace(ArenaText(arena, t), 0);
    hashed.insert(ArenaText(arena, t));
  }
  EXPECT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered.begin()->first, u"a");
  EXPECT_EQ(hashed.size(), 3u);
  EXPECT_EQ(hashed.count(ArenaText::borrowed(u"c")), 1u);
}

TEST(ArenaText, BorrowsWithoutCopying) {
  // Static storage gives the array a constant address, which the constexpr value below needs in
  // order to hold a pointer to it.
  static constexpr char16_t kName[] = u"anonymous";
  constexpr ArenaText borrowed = ArenaText::borrowed(kName);
  // The array has ten units; the terminator is not part of the text.
  static_assert(borrowed.size() == 9);
  EXPECT_EQ(borrowed.data(), kName);
  EXPECT_EQ(borrowed, u"anonymous");
}

} // namespace
} // namespace korvane::utils
